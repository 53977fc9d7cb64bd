/*
 * Paints the average processing time and CPU load read from a PerformanceStats. The processor's
 * stats are used when a processor is set, otherwise the standalone ones. A timer repaints the box
 * on a fixed interval, since nothing notifies it of new values, and a click resets whichever stats
 * are shown.
 */
#include "editor/PerformanceDisplay.h"

#include "engine/VornalisAudioProcessor.h"
#include "ui/MonoFonts.h"

const juce::Colour PerformanceDisplay::green{0xff90ee90};
const juce::Colour PerformanceDisplay::yellow{0xffffff00};
const juce::Colour PerformanceDisplay::red{0xffff0000};

namespace
{
    const juce::Colour boxFill{0xcc000000};
    const juce::Colour outline{0xff808080};
} // namespace

PerformanceDisplay::PerformanceDisplay()
    : font (makeMonoFont (fontHeightPx))
{
    // Values change without notice, so the display polls by repainting.
    startTimer (refreshIntervalMs);
}

PerformanceDisplay::~PerformanceDisplay()
{
    stopTimer();
}

juce::Colour PerformanceDisplay::colourForAverage (double averageMs) noexcept
{
    // A value below the green bound is green, below the yellow bound yellow, and anything else,
    // NaN included, red.
    return averageMs < averageGreenBelowMs ? green : averageMs < averageYellowBelowMs ? yellow : red;
}

juce::Colour PerformanceDisplay::colourForLoad (double loadPercent) noexcept
{
    return loadPercent < loadGreenBelowPercent ? green : loadPercent < loadYellowBelowPercent ? yellow : red;
}

void PerformanceDisplay::timerCallback()
{
    repaint();
}

PerformanceStats* PerformanceDisplay::shownStats() const noexcept
{
    // When both sources are null, paint shows "No processor" and a click does nothing.
    return processor != nullptr ? &processor->performanceStats : standaloneStats;
}

void PerformanceDisplay::paint (juce::Graphics& g)
{
    g.fillAll (boxFill);
    g.setColour (outline);
    g.drawRect (getLocalBounds(), 1);
    g.setFont (font);

    auto* stats = shownStats();

    if (stats == nullptr)
    {
        g.setColour (juce::Colours::white);
        g.drawText ("No processor", getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    // The two relaxed loads are independent, so the average and the load may come from different
    // updates.
    const auto average = stats->averageMs.load (std::memory_order_relaxed);
    const auto load = stats->cpuLoadPercent.load (std::memory_order_relaxed);
    // Clamped so a box narrower than both insets gets zero width instead of a negative one.
    const auto textWidth = juce::jmax (0, getWidth() - 2 * textInsetPx);

    g.setColour (colourForAverage (average));
    g.drawText (juce::String::formatted ("Avg: %.3f ms", average), textInsetPx, textInsetPx, textWidth, lineHeightPx,
                juce::Justification::centredLeft, true);

    g.setColour (colourForLoad (load));
    g.drawText (juce::String::formatted ("CPU: %.1f%%", load), textInsetPx, textInsetPx + lineHeightPx, textWidth,
                lineHeightPx, juce::Justification::centredLeft, true);
}

void PerformanceDisplay::mouseDown (const juce::MouseEvent&)
{
    if (auto* stats = shownStats())
    {
        stats->reset();
        repaint();
    }
}

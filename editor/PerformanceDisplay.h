#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VornalisAudioProcessor;
struct PerformanceStats;

/** The overlay box with the audio thread's smoothed block time and load, each in traffic-light
    colours; a click zeroes the figures. Reads the processor's statistics and writes nothing else.
    Message thread only.
*/
class PerformanceDisplay final : public juce::Component, private juce::Timer
{
public:
    static constexpr int refreshIntervalMs = 100;
    static constexpr float fontHeightPx = 12.0f;
    static constexpr int textInsetPx = 5;
    static constexpr int lineHeightPx = 14;

    static constexpr double averageGreenBelowMs = 1.0;
    static constexpr double averageYellowBelowMs = 3.0;
    static constexpr double loadGreenBelowPercent = 25.0;
    static constexpr double loadYellowBelowPercent = 75.0;

    static const juce::Colour green;
    static const juce::Colour yellow;
    static const juce::Colour red;

    PerformanceDisplay();
    ~PerformanceDisplay() override;

    /** Set once by the editor after construction; null shows "No processor". */
    VornalisAudioProcessor* processor = nullptr;
    /** Figures shown while no processor is set, for the gallery's pictures; null by default. */
    PerformanceStats* standaloneStats = nullptr;

    static juce::Colour colourForAverage (double averageMs) noexcept;
    static juce::Colour colourForLoad (double loadPercent) noexcept;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** What the timer does every refreshIntervalMs. */
    void timerCallback() override;

private:
    PerformanceStats* shownStats() const noexcept;

    juce::Font font;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceDisplay)
};

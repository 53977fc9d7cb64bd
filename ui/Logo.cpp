/*
 * Draws the header mark as five rounded bars, a thin rule and a two-colour wordmark, placed in
 * 60-unit design space and scaled by the component height. A press toggles a timer that advances a
 * phase; while it runs, paint shifts each bar vertically along a sine wave and tints the bars in
 * the trace colour.
 */
#include "ui/Logo.h"

#include "ui/MonoFonts.h"
#include "ui/ThemeColours.h"

#include <cmath>

namespace
{
    struct Bar
    {
        float x, y, height;
    };

    constexpr Bar bars[]{
        {0.0f, 14.0f, 35.0f}, {15.0f, 7.0f, 48.0f}, {30.0f, 36.0f, 19.0f}, {45.0f, 8.0f, 41.0f}, {60.0f, 36.0f, 19.0f}};
    constexpr float barWidth = 9.0f;
    constexpr float barCorner = 3.5f;
    constexpr float barPhaseOffsetRadians = 1.2f;
    constexpr float wordmarkFontHeightPx = 24.0f;
    constexpr float wordmarkX = 102.0f;
    constexpr const char* productName = "Vornalis";
} // namespace

Logo::~Logo()
{
    stopTimer();
}

void Logo::mouseDown (const juce::MouseEvent&)
{
    animating = !animating;

    // Starting resets the phase to 0, so every wave begins with the same shape; stopping repaints
    // once, because without the timer nothing else would redraw the bars flat and in the text
    // colour.
    if (animating)
    {
        phase = 0.0f;
        startTimer (frameIntervalMs);
    }
    else
    {
        stopTimer();
        repaint();
    }
}

bool Logo::hitTest (int x, int)
{
    // Only x is tested, against the scaled width: at height 30 the scale is 0.5, so columns 0 to
    // 110 take presses, whatever y is.
    return x >= 0 && (float) x <= hitWidthInDesignUnits * scale();
}

void Logo::timerCallback()
{
    advance();
}

void Logo::advance()
{
    phase += phaseStepRadians;

    // At 0.15 rad per step the wrap comes after about 4189 steps, roughly 67 s at 16 ms a frame.
    if (phase > phaseWrapRadians)
        phase -= phaseWrapRadians;

    repaint();
}

void Logo::paint (juce::Graphics& g)
{
    const auto s = scale();
    const auto height = (float) getHeight();

    g.setColour (animating ? ThemeColours::primaryTrace : ThemeColours::textStrong);

    for (int i = 0; i < (int) std::size (bars); ++i)
    {
        // Bar i moves by sin(1.2 i + phase) times 6 design units; the fixed offset per bar makes
        // the wave travel across them.
        const auto d =
            animating ? std::sin (barPhaseOffsetRadians * (float) i + phase) * waveAmplitudeInDesignUnits * s : 0.0f;
        const auto& bar = bars[i];
        g.fillRoundedRectangle (bar.x * s, bar.y * s + d, barWidth * s, bar.height * s, barCorner * s);
    }

    g.setColour (ThemeColours::textStrong.withAlpha ((juce::uint8) 0x26));
    g.fillRect (juce::Rectangle<float> (85.0f * s, 10.0f * s, 2.0f * s, 38.0f * s));

    // The wordmark keeps its pixel size whatever the scale, so it stays legible in a small header.
    const auto font = makeMonoBoldFont (wordmarkFontHeightPx);
    // Only the first letter of the name, lower-cased, is drawn in the trace colour; its measured
    // width b places the rest one pixel after it.
    const auto initial = juce::String (productName).substring (0, 1).toLowerCase();
    const auto b = font.getStringWidthFloat (initial);
    g.setFont (font);

    g.setColour (ThemeColours::primaryTrace);
    g.drawText (initial, juce::Rectangle<float> (wordmarkX * s, 0.0f, b + 2.0f, height),
                juce::Justification::centredLeft, false);

    g.setColour (ThemeColours::textStrong);
    g.drawText ("/Ornalis", juce::Rectangle<float> (wordmarkX * s + b + 1.0f, 0.0f, 150.0f, height),
                juce::Justification::centredLeft, false);
}

#pragma once

#include "ui/ReferenceLine.h"
#include "views/FrequencyAxis.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

/** Draws the analyser's reference tilt lines and their stacked legend. A line's level is
    anchor + (its slope + the display slope) x octaves from 1 kHz, so it tilts with the spectrum.
    The stroked outlines and the legend's glyphs are kept between paints and rebuilt only when an
    input changes, so a paint only fills paths. Message thread only.
*/
class ReferenceLineOverlay final
{
public:
    static constexpr int maxLines = 4;
    static constexpr int numSegments = 256; // 257 points across the plot
    static constexpr float anchorHz = 1000.0f;
    static constexpr float outsideMarginPx = 1.0f; // points this far beyond the plot still join the line
    static constexpr float glowWidthPx = 2.5f;
    static constexpr float coreWidthPx = 1.0f;
    static constexpr juce::uint8 glowAlpha = 0x40;
    static constexpr juce::uint8 coreAlpha = 0xd9;
    static constexpr juce::uint8 labelAlpha = 0xe6;
    static constexpr float labelFontPx = 14.0f;
    static constexpr float labelAtFraction = 0.03f; // legend order follows the lines at this x
    static constexpr float legendInsetPx = 4.0f;
    static constexpr float legendPitchPx = 17.0f;
    static constexpr float legendWidthPx = 44.0f;
    static constexpr float legendHeightPx = 16.0f;

    ReferenceLineOverlay() = default;

    // Draws the enabled lines of lines[0 .. numLines) (at most maxLines) over the plot, in
    // component coordinates; the caller clips to the plot.
    void draw (juce::Graphics& g, juce::Rectangle<float> plot, const FrequencyAxis& axis, float displaySlopeDbPerOctave,
               const ReferenceLine* lines, int numLines);

    // The cached geometry, for tests: the centre line of index i (empty when it is not drawn) and
    // the legend entries top to bottom.
    const juce::Path& getLinePath (int index) const { return cached[(size_t) index].line; }
    int getNumLabels() const noexcept { return numLabels; }
    juce::String getLabelText (int slot) const { return labels[(size_t) slot].text; }

private:
    struct CachedLine
    {
        juce::Path line, glow, core;
        juce::Colour colour;
        bool drawn = false;
    };
    struct Label
    {
        float y = 0.0f;
        juce::String text;
        juce::Colour colour;
        juce::GlyphArrangement glyphs;
    };
    struct Key
    {
        juce::Rectangle<float> plot;
        FrequencyAxis axis;
        float displaySlope = 0.0f;
        std::array<ReferenceLine, maxLines> lines;
        int numLines = -1;
    };

    bool keyMatches (juce::Rectangle<float> plot, const FrequencyAxis& axis, float displaySlope,
                     const ReferenceLine* lines, int count) const;
    void rebuild (juce::Rectangle<float> plot, const FrequencyAxis& axis, float displaySlope,
                  const ReferenceLine* lines, int count);

    Key key;
    std::array<CachedLine, maxLines> cached;
    std::array<Label, maxLines> labels;
    int numLabels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReferenceLineOverlay)
};

/*
 * Draws up to maxLines tilt lines and their legend over the spectrum plot, keeping the finished
 * geometry between paints. draw limits the line count, then asks keyMatches whether the plot, the
 * axis, the display slope and every line still match the stored key. Only when something differs
 * does rebuild run. rebuild stores the new key, samples each enabled line at numSegments + 1
 * points, and strokes a glow outline and a core outline. It then collects the labelled lines into
 * a legend ordered by their height near the left edge and lays out the glyphs. A paint that
 * matches the key only fills cached paths and draws cached glyphs.
 */
#include "views/ReferenceLineOverlay.h"

#include "ui/MonoFonts.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Exact float comparison of the axis fields that move a line's pixels; the scale is compared
    // only through isLinear(). Any difference at all forces a rebuild.
    bool sameAxis (const FrequencyAxis& a, const FrequencyAxis& b)
    {
        return a.minHz == b.minHz && a.maxHz == b.maxHz && a.octaves == b.octaves && a.minDb == b.minDb &&
               a.maxDb == b.maxDb && a.isLinear() == b.isLinear();
    }

    // Compares every ReferenceLine field that rebuild reads: enabled, slope, anchor, colour and
    // label.
    bool sameLine (const ReferenceLine& a, const ReferenceLine& b)
    {
        return a.enabled == b.enabled && a.slopeDbPerOct == b.slopeDbPerOct && a.anchorDb == b.anchorDb &&
               a.colour == b.colour && a.label == b.label;
    }
} // namespace

bool ReferenceLineOverlay::keyMatches (juce::Rectangle<float> plot, const FrequencyAxis& axis, float displaySlope,
                                       const ReferenceLine* lines, int count) const
{
    // The count is checked first, so the loop below reads only key.lines entries that rebuild
    // wrote. key.numLines starts at -1, so the first draw always rebuilds.
    if (count != key.numLines || plot != key.plot || displaySlope != key.displaySlope || !sameAxis (axis, key.axis))
        return false;
    for (int i = 0; i < count; ++i)
        if (!sameLine (lines[i], key.lines[(size_t) i]))
            return false;
    return true;
}

void ReferenceLineOverlay::rebuild (juce::Rectangle<float> plot, const FrequencyAxis& axis, float displaySlope,
                                    const ReferenceLine* lines, int count)
{
    // The key is written before the geometry is built. Entries of key.lines at or past count keep
    // old values, but keyMatches never reads them.
    key.plot = plot;
    key.axis = axis;
    key.displaySlope = displaySlope;
    key.numLines = count;
    for (int i = 0; i < count; ++i)
        key.lines[(size_t) i] = lines[i];

    // Level of a line at a fraction of the plot width, in dB. For example, with anchor 0 dB, line
    // slope -3, display slope 0 and f = 2 kHz: 0 + (-3 + 0) x log2(2000 / 1000) = -3 dB. With
    // display slope +3 the same line is flat at 0 dB.
    const auto levelAt = [&] (const ReferenceLine& line, float fraction)
    {
        const auto f = axis.toFrequency (fraction * plot.getWidth(), plot.getWidth());
        return line.anchorDb + (line.slopeDbPerOct + displaySlope) * std::log2 (f / anchorHz);
    };
    // A point counts as inside within 1 px above or below the plot, so a line lying exactly on an
    // edge still draws.
    const auto topLimit = plot.getY() - outsideMarginPx;
    const auto bottomLimit = plot.getBottom() + outsideMarginPx;

    numLabels = 0;
    // Loops over every slot, not only count, so unused and disabled slots are emptied and marked
    // not drawn. draw relies on drawn alone to skip them.
    for (int i = 0; i < maxLines; ++i)
    {
        auto& c = cached[(size_t) i];
        c.line.clear();
        c.glow.clear();
        c.core.clear();
        c.drawn = false;
        if (i >= count || !lines[i].enabled)
            continue;

        const auto& line = lines[i];
        c.colour = juce::Colour (line.colour);
        bool previousInside = false;
        // 257 evenly spaced points. A point outside the limits breaks the path, and the next
        // inside point starts a new sub-path, so a line that leaves the plot and comes back is
        // drawn as separate pieces with no segment across the gap.
        for (int p = 0; p <= numSegments; ++p)
        {
            const auto fraction = (float) p / (float) numSegments;
            const auto f = axis.toFrequency (fraction * plot.getWidth(), plot.getWidth());
            // x goes through toFrequency and back through toPosition, so each point lands where
            // the axis puts that frequency.
            const auto x = plot.getX() + axis.toPosition (f, plot.getWidth());
            const auto y = plot.getY() + axis.levelToY (levelAt (line, fraction), plot.getHeight());
            const auto inside = y >= topLimit && y <= bottomLimit;
            if (inside)
            {
                if (previousInside)
                    c.line.lineTo (x, y);
                else
                    c.line.startNewSubPath (x, y);
                c.drawn = true;
            }
            previousInside = inside;
        }
        // A line entirely outside the plot gets no outline and no legend entry.
        if (!c.drawn)
            continue;

        // Both outlines are stroked here, once per rebuild, so that a paint only fills them.
        juce::PathStrokeType (glowWidthPx).createStrokedPath (c.glow, c.line);
        juce::PathStrokeType (coreWidthPx).createStrokedPath (c.core, c.line);

        // An unlabelled line is drawn but takes no legend slot. There is at most one label per
        // line, so numLabels never exceeds maxLines.
        if (line.label.isNotEmpty())
        {
            auto& label = labels[(size_t) numLabels++];
            // The label's y is taken at labelAtFraction (3 % of the width) and is not limited to
            // the plot. It serves only as the sort key below.
            label.y = plot.getY() + axis.levelToY (levelAt (line, labelAtFraction), plot.getHeight());
            label.text = line.label;
            label.colour = c.colour.withAlpha (labelAlpha);
        }
    }

    // stable_sort keeps index order for lines at the same height, for example two lines with equal
    // anchor and slope.
    std::stable_sort (labels.begin(), labels.begin() + numLabels,
                      [] (const Label& a, const Label& b) { return a.y < b.y; });

    const auto font = makeMonoFont (labelFontPx);
    for (int slot = 0; slot < numLabels; ++slot)
    {
        auto& label = labels[(size_t) slot];
        // Slot n sits 4 + 17 x n px below the plot's top. For example, slot 2 gives a 44 x 16 px
        // box starting at plot.y + 38.
        const auto box = juce::Rectangle<float> (plot.getX() + legendInsetPx,
                                                 plot.getY() + legendInsetPx + legendPitchPx * (float) slot,
                                                 legendWidthPx, legendHeightPx);
        label.glyphs.clear();
        // Text wider than the 44 px box is curtailed. justifyGlyphs then moves the glyphs into the
        // box, centred vertically and left aligned.
        label.glyphs.addCurtailedLineOfText (font, label.text, 0.0f, 0.0f, box.getWidth(), false);
        label.glyphs.justifyGlyphs (0, label.glyphs.getNumGlyphs(), box.getX(), box.getY(), box.getWidth(),
                                    box.getHeight(), juce::Justification::centredLeft);
    }
}

void ReferenceLineOverlay::draw (juce::Graphics& g, juce::Rectangle<float> plot, const FrequencyAxis& axis,
                                 float displaySlopeDbPerOctave, const ReferenceLine* lines, int numLines)
{
    // The count is limited to 0 .. maxLines before the key comparison, so every index into
    // key.lines and cached stays in range.
    numLines = juce::jlimit (0, maxLines, numLines);
    if (!keyMatches (plot, axis, displaySlopeDbPerOctave, lines, numLines))
        rebuild (plot, axis, displaySlopeDbPerOctave, lines, numLines);

    // The glow (2.5 px, alpha 0x40) is filled under the core (1 px, alpha 0xd9) of the same
    // colour.
    for (const auto& c : cached)
    {
        if (!c.drawn)
            continue;
        g.setColour (c.colour.withAlpha (glowAlpha));
        g.fillPath (c.glow);
        g.setColour (c.colour.withAlpha (coreAlpha));
        g.fillPath (c.core);
    }
    for (int slot = 0; slot < numLabels; ++slot)
    {
        g.setColour (labels[(size_t) slot].colour);
        labels[(size_t) slot].glyphs.draw (g);
    }
}

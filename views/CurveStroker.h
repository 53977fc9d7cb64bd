#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Strokes and fills the analyser's curves straight into an ARGB or RGB image. The curves run
    left to right with at most one vertex per pixel column, so a stroke is, per column, one
    vertical run: the span the centre line crosses in that column, widened by the brush (a disc of
    the stroke's width, reaching into the neighbour columns) and anti-aliased at both ends; a fill
    is, per column, the run from the curve down. That costs a few microseconds where the general
    path stroker builds and sorts an edge table over thousands of noisy segments. Message thread
    only; allocates only when the image gets wider.
*/
class CurveStroker final
{
public:
    static constexpr int maxReach = 16; // columns a brush reaches to each side: strokes up to 33 px
    CurveStroker() = default;

    // Flattens path, transformed into image pixels, into the per-column spans of its centre line.
    // With skipBottomEdges, segments lying on or running down to bottomY are left out: they only
    // close a filled curve to the plot's bottom.
    void prepare (const juce::Path& path, const juce::AffineTransform& toImage, int imageWidth, bool skipBottomEdges,
                  float bottomY);

    // Blends the prepared curve as a stroke widthPx image pixels wide (source over, premultiplied),
    // inside clip (image pixels).
    void stroke (juce::Image& image, float widthPx, juce::Colour colour, juce::Rectangle<int> clip) const;

    // Fills below the prepared curve down to the clip's bottom, anti-aliased at the curve, in a
    // colour ramp running from topColour at rampTopY to bottomColour at rampBottomY (image pixels;
    // equal colours give a solid fill).
    void fillBelow (juce::Image& image, juce::Colour topColour, float rampTopY, juce::Colour bottomColour,
                    float rampBottomY, juce::Rectangle<int> clip);

private:
    void addSegment (float x1, float y1, float x2, float y2);
    template <typename Blend>
    void strokeColumns (juce::Image::BitmapData& data, Blend blend, float widthPx, juce::Colour colour,
                        juce::Rectangle<int> clip) const;
    template <typename Blend>
    void fillRows (juce::Image::BitmapData& data, Blend blend, juce::Colour topColour, float rampTopY,
                   juce::Colour bottomColour, float rampBottomY, juce::Rectangle<int> clip, float highest);

    std::vector<float> top, bottom; // per column; top > bottom where the curve does not pass
    // Scratch of fillBelow(): each column's edge, the columns sorted by the row from which they
    // are wholly covered (rowStarts indexes them per row), and the set of covered columns.
    std::vector<float> edges;
    std::vector<int> rowStarts, rowCursor, columnsByRow;
    std::vector<juce::uint64> coveredColumns;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveStroker)
};

/*
 * Tests CurveStroker by painting red over an opaque black image and reading the red channel of
 * chosen pixels, which over black gives coverage times 255. Each test first calls prepare with a
 * path and then calls stroke or fillBelow with a target image and a clip rectangle. One prepared
 * stroker can serve several fill calls in a row. Parameterised cases probe single pixels in both
 * ARGB and RGB images. The other tests cover a path closed down to the bottom, points far off or
 * not finite, and a fill compared byte for byte with a source-over blend computed here.
 */
#include "views/CurveStroker.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // Side in pixels of every test image; the horizontal paths span it, and all probe points lie
    // inside it.
    constexpr int size = 40;

    juce::Image blank (juce::Image::PixelFormat format)
    {
        juce::Image image (format, size, size, true);
        // Filling with opaque black makes the red channel of any later pixel equal coverage times
        // 255, in both pixel formats.
        image.clear (image.getBounds(), juce::Colours::black);
        return image;
    }

    // Red of a pixel over black: the coverage times the colour's alpha, times 255.
    int red (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y).getRed();
    }

    // With y 10.5 the line sits on the centre of row 10, so a 1 px stroke fills exactly that row.
    // With y 10.25 the stroke covers 9.75 to 10.75: a quarter of row 9 (64) and three quarters of
    // row 10 (191).
    juce::Path horizontal (float y)
    {
        juce::Path p;
        p.startNewSubPath (0.0f, y);
        p.lineTo ((float) size, y);
        return p;
    }

    struct StrokeCase
    {
        const char* name;
        juce::Path path;
        float widthPx;
        juce::Point<int> probe;
        // The probe passes when its red is within tolerance of expectedRed; a tolerance of 0
        // demands an exact value.
        int expectedRed, tolerance;
    };

    // Lets gtest print a case by its name rather than dumping the struct's bytes.
    void PrintTo (const StrokeCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class CurveStrokeCases : public testing::TestWithParam<StrokeCase>
    {
    };

    // The rise from (20, 30) to (21, 5) happens inside column 20, so that column holds one
    // vertical run from row 5 to row 30. The probe at row 17 lies halfway along it.
    juce::Path steep()
    {
        juce::Path p;
        p.startNewSubPath (0.0f, 30.0f);
        p.lineTo (20.0f, 30.0f);
        p.lineTo (21.0f, 5.0f); // one column up 25 px
        p.lineTo ((float) size, 5.0f);
        return p;
    }

    // Worked example: a 5 px stroke on 10.5 covers 8.0 to 13.0. Row 8 is therefore full (255), and
    // row 13 begins exactly at the stroke's edge, so it gets 0.
    const StrokeCase strokeCases[]{
        {"onePxCentredInRow", horizontal (10.5f), 1.0f, {20, 10}, 255, 1},
        {"onePxRowAbove", horizontal (10.5f), 1.0f, {20, 9}, 0, 0},
        {"onePxSplitQuarter", horizontal (10.25f), 1.0f, {20, 9}, 64, 2},
        {"onePxSplitThreeQuarters", horizontal (10.25f), 1.0f, {20, 10}, 191, 2},
        {"fivePxReachesTwoRows", horizontal (10.5f), 5.0f, {20, 8}, 255, 1},
        {"fivePxStopsAtItsEdge", horizontal (10.5f), 5.0f, {20, 13}, 0, 0},
        {"steepColumnFilled", steep(), 1.0f, {20, 17}, 255, 1},
        {"steepWideReachesNeighbourColumns", steep(), 5.0f, {18, 17}, 255, 1},
        {"steepThinStaysInItsColumn", steep(), 1.0f, {18, 17}, 0, 0},
    };
} // namespace

// Coverage of the column runs: centred, split between rows, widened by the brush into the
// neighbour columns of a steep step, and nothing outside.
TEST_P (CurveStrokeCases, CoverageMatchesTheStroke)
{
    const auto& c = GetParam();
    // Every case runs once per pixel format, and the failure message names the format.
    for (const auto format : {juce::Image::ARGB, juce::Image::RGB})
    {
        auto image = blank (format);
        CurveStroker stroker;
        // An open curve: the fourth argument is false and the fifth is 0, whereas the closed-curve
        // test below passes true and the image height.
        stroker.prepare (c.path, {}, size, false, 0.0f);
        stroker.stroke (image, c.widthPx, juce::Colours::red, image.getBounds());
        EXPECT_NEAR (red (image, c.probe.x, c.probe.y), c.expectedRed, c.tolerance)
            << c.name << (format == juce::Image::RGB ? " (RGB)" : " (ARGB)");
    }
}

// The generated test names come from each case's name, so those names must be unique and valid as
// gtest identifiers.
INSTANTIATE_TEST_SUITE_P (Shapes, CurveStrokeCases, testing::ValuesIn (strokeCases),
                          [] (const testing::TestParamInfo<StrokeCase>& info)
                          { return std::string (info.param.name); });

// A curve closed to the bottom for filling is stroked along the curve only: the closing edges at
// the bottom and the verticals down to it are not part of the trace.
TEST (CurveStroker, ClosedCurveStrokesOnlyTheCurveAndFillsBelowIt)
{
    // Left vertical up from the bottom edge, the curve along y 20.5, right vertical down, then the
    // close along y 40.
    juce::Path closed;
    closed.startNewSubPath (5.0f, (float) size);
    closed.lineTo (5.0f, 20.5f);
    closed.lineTo (35.0f, 20.5f);
    closed.lineTo (35.0f, (float) size);
    closed.closeSubPath();

    auto image = blank (juce::Image::ARGB);
    CurveStroker stroker;
    // Prepared as closed, with the bottom at the image height, matching the path's closing edge.
    stroker.prepare (closed, {}, size, true, (float) size);
    stroker.stroke (image, 1.0f, juce::Colours::red, image.getBounds());
    // The curve at 20.5 centres a 1 px stroke on row 20, which gives a full 255.
    EXPECT_EQ (red (image, 20, 20), 255) << "the curve";
    EXPECT_EQ (red (image, 20, size - 1), 0) << "no stroke along the bottom";
    EXPECT_EQ (red (image, 5, 30), 0) << "no stroke down the left end";

    auto filled = blank (juce::Image::RGB);
    // Equal top and bottom colours give a solid fill, so the ramp span from 0 to size has no
    // visible effect here.
    stroker.fillBelow (filled, juce::Colours::red, 0.0f, juce::Colours::red, (float) size, filled.getBounds());
    EXPECT_EQ (red (filled, 20, 19), 0) << "above the curve";
    // The area below the curve starts at 20.5, so row 20 is covered from 20.5 to 21: half a row,
    // about 128.
    EXPECT_NEAR (red (filled, 20, 20), 128, 2) << "half a row at the curve";
    EXPECT_EQ (red (filled, 20, 30), 255) << "below it";
    // Column 2 lies left of the curve's first point at x 5, so nothing is filled there.
    EXPECT_EQ (red (filled, 2, 30), 0) << "left of the curve";

    auto ramp = blank (juce::Image::ARGB);
    // The colour ramps from opaque red at y 20 to transparent at y 40, so row 22 gets more red
    // than row 36.
    stroker.fillBelow (ramp, juce::Colours::red, 20.0f, juce::Colours::red.withAlpha (0.0f), 40.0f, ramp.getBounds());
    EXPECT_GT (red (ramp, 20, 22), red (ramp, 20, 36)) << "the colour ramp fades downwards";

    auto clipped = blank (juce::Image::ARGB);
    // The clip spans x 0 to 10 and y 0 to 25. Column 20 lies outside it, while (8, 22) is inside
    // the clip and below the curve.
    stroker.fillBelow (clipped, juce::Colours::red, 0.0f, juce::Colours::red, 40.0f, {0, 0, 10, 25});
    EXPECT_EQ (red (clipped, 20, 22), 0) << "nothing outside the clip";
    EXPECT_EQ (red (clipped, 8, 22), 255);
}

// A level far above the plot puts a point at a huge negative y: the runs are cut at the image
// instead of reaching the integer conversions, and non-finite points are left out.
TEST (CurveStroker, FarOffAndBrokenPointsStayInsideTheImage)
{
    juce::Path path;
    // The far-off first point makes the segment to (20, 10.5) almost vertical.
    path.startNewSubPath (0.0f, -1.0e30f);
    path.lineTo (20.0f, 10.5f);
    path.lineTo (40.0f, 10.5f);

    auto image = blank (juce::Image::ARGB);
    CurveStroker stroker;
    stroker.prepare (path, {}, size, false, 0.0f);
    stroker.stroke (image, 1.0f, juce::Colours::red, image.getBounds());
    stroker.fillBelow (image, juce::Colours::red, 0.0f, juce::Colours::red, (float) size, image.getBounds());
    // Row 10 carries the stroke and row 30 the fill. Row 5 lies above the curve's right half,
    // where neither reaches.
    EXPECT_EQ (red (image, 30, 10), 255);
    EXPECT_EQ (red (image, 30, 30), 255);
    EXPECT_EQ (red (image, 30, 5), 0);

    juce::Path broken;
    // A NaN start point leaves a segment with no defined position from (0, NaN) to (40, 20.5).
    broken.startNewSubPath (0.0f, std::numeric_limits<float>::quiet_NaN());
    broken.lineTo (40.0f, 20.5f);
    auto untouched = blank (juce::Image::ARGB);
    stroker.prepare (broken, {}, size, false, 0.0f);
    stroker.stroke (untouched, 1.0f, juce::Colours::red, untouched.getBounds());
    // Had the segment been drawn, it would cross near (20, 20); the pixel staying black shows that
    // nothing was drawn.
    EXPECT_EQ (red (untouched, 20, 20), 0);
}

// The fill against a pixel-by-pixel source-over of the same coverage: a jagged curve wider than
// one bitset word and one blend pattern, with a gap, points above the clip and below it, over a
// background of every grey so the blend's sums are checked exactly in both pixel formats.
TEST (CurveStroker, FillEqualsPixelByPixelBlend)
{
    // The path is cut between x 70 and x 80, and the clip leaves a 3 px margin on the left and a 4
    // px margin at the top.
    constexpr int width = 150, height = 60, gapFrom = 70, gapTo = 80;
    const juce::Rectangle<int> clip (3, 4, 140, 50);
    std::vector<float> levels;
    // A fixed seed makes the random levels, and so the expected picture, the same on every run.
    juce::Random random (7);
    for (int x = 0; x <= width; ++x)
        levels.push_back (x % 37 == 0 ? -5.0f : x % 41 == 0 ? 70.0f : 4.0f + 45.0f * random.nextFloat());

    juce::Path path;
    for (int x = 0; x <= width; ++x)
    {
        // The first subpath runs from x 0 to x 70, and the second starts at x 80. Columns 71 to 79
        // add no points.
        if (x == 0 || x == gapTo)
            path.startNewSubPath ((float) x, levels[(size_t) x]);
        else if (x <= gapFrom || x > gapTo)
            path.lineTo ((float) x, levels[(size_t) x]);
    }

    struct Case
    {
        const char* name;
        juce::Image::PixelFormat format;
        juce::Colour top, bottom;
    };
    const Case cases[]{
        {"RGB solid", juce::Image::RGB, juce::Colour (0x80ff8020), juce::Colour (0x80ff8020)},
        {"RGB ramp", juce::Image::RGB, juce::Colour (0xc040a0ff), juce::Colour (0x0040a0ff)},
        {"ARGB solid", juce::Image::ARGB, juce::Colour (0x14a0ff40), juce::Colour (0x14a0ff40)},
        {"ARGB ramp", juce::Image::ARGB, juce::Colour (0xff2080ff), juce::Colour (0x102080ff)},
    };
    CurveStroker stroker;
    // Prepared once; every case below fills from the same prepared curve.
    stroker.prepare (path, {}, width, false, 0.0f);
    for (const auto& c : cases)
    {
        // Both images get the same background, so the only difference between them can come from
        // the fill.
        juce::Image image (c.format, width, height, true), expected (c.format, width, height, true);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // For example, pixel (1, 1) gets grey 20 and colour (20, 235, 20). The sums spread
                // over the whole 0 to 255 range.
                const auto grey = (juce::uint8) ((x * 7 + y * 13) % 256);
                const auto colour = juce::Colour (grey, (juce::uint8) (255 - grey), grey, (juce::uint8) 0xff);
                image.setPixelAt (x, y, colour);
                expected.setPixelAt (x, y, colour);
            }
        // The fill ramps from the top colour at y 10 to the bottom colour at y 50, drawn only
        // inside the clip.
        stroker.fillBelow (image, c.top, 10.0f, c.bottom, 50.0f, clip);

        {
            // The expected picture is built with JUCE's own PixelRGB and PixelARGB blend, pixel by
            // pixel.
            juce::Image::BitmapData data (expected, juce::Image::BitmapData::readWrite);
            for (int x = clip.getX(); x < clip.getRight(); ++x)
            {
                // Columns 71 to 79 lie in the gap and get no fill.
                if (x > gapFrom && x < gapTo)
                    continue;
                // The first subpath's end point still crosses its column.
                const auto a = levels[(size_t) x], b = x == gapFrom ? a : levels[(size_t) x + 1];
                // The edge is the mean of the column's two end levels; for example, levels 20 and
                // 30 give an edge at 25.
                const auto edge = 0.5f * (std::min (a, b) + std::max (a, b));
                for (int y = clip.getY(); y < clip.getBottom(); ++y)
                {
                    // For example, an edge at 25.5 gives row 25 a coverage of 0.5 and row 26 a
                    // full 1. An edge at 25.0 gives row 24 a coverage of 0.
                    const auto coverage = juce::jlimit (0.0f, 1.0f, (float) y + 1.0f - edge);
                    // The ramp position is taken at the pixel's centre; for example, row 29 gives
                    // (29.5 - 10) / 40 = 0.4875.
                    const auto t = juce::jlimit (0.0f, 1.0f, ((float) y + 0.5f - 10.0f) / 40.0f);
                    const auto colour = c.top.interpolatedWith (c.bottom, t).getPixelARGB();
                    if (coverage <= 0.0f || colour.getAlpha() == 0)
                        continue;
                    // Full coverage blends with 256; partial coverage is rounded onto the 0 to 256
                    // scale, so 0.5 gives 128.
                    const auto extra = coverage >= 1.0f ? 256u : (juce::uint32) (coverage * 256.0f + 0.5f);
                    if (c.format == juce::Image::RGB)
                        reinterpret_cast<juce::PixelRGB*> (data.getPixelPointer (x, y))->blend (colour, extra);
                    else
                        reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y))->blend (colour, extra);
                }
            }
        }

        // Every mismatch is counted, but only the first three are reported with their position.
        int mismatches = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (image.getPixelAt (x, y) != expected.getPixelAt (x, y) && ++mismatches <= 3)
                    ADD_FAILURE() << c.name << " differs at " << x << ", " << y;
        EXPECT_EQ (mismatches, 0) << c.name;
    }
}

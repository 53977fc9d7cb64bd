#include "views/CurveStroker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
    constexpr float none = std::numeric_limits<float>::max();
}

void CurveStroker::prepare (const juce::Path& path, const juce::AffineTransform& toImage, int imageWidth,
                            bool skipBottomEdges, float bottomY)
{
    const auto width = (size_t) std::max (0, imageWidth);
    top.assign (width, none);
    bottom.assign (width, -none);

    constexpr float onBottom = 1.0e-3f;
    juce::PathFlatteningIterator it (path, toImage);
    while (it.next())
    {
        if (skipBottomEdges)
        {
            const bool firstOnBottom = std::abs (it.y1 - bottomY) < onBottom;
            const bool secondOnBottom = std::abs (it.y2 - bottomY) < onBottom;
            if ((firstOnBottom && secondOnBottom) || ((firstOnBottom || secondOnBottom) && it.x1 == it.x2))
                continue;
        }
        addSegment (it.x1, it.y1, it.x2, it.y2);
    }
}

void CurveStroker::addSegment (float x1, float y1, float x2, float y2)
{
    // Far-off or broken points must not reach the integer casts below.
    if (!(std::isfinite (x1) && std::isfinite (y1) && std::isfinite (x2) && std::isfinite (y2)))
        return;
    if (x2 < x1)
    {
        std::swap (x1, x2);
        std::swap (y1, y2);
    }
    const auto numColumns = (int) top.size();
    const auto first = (int) std::floor (std::max (x1, 0.0f));
    const auto last = (int) std::floor (std::min (x2, (float) numColumns - 1.0f));
    const auto slope = x2 > x1 ? (y2 - y1) / (x2 - x1) : 0.0f;

    for (int c = first; c <= last; ++c)
    {
        // The part of the segment inside this column, as a vertical extent.
        const auto from = std::max (x1, (float) c), to = std::min (x2, (float) c + 1.0f);
        const auto ya = y1 + (from - x1) * slope, yb = y1 + (to - x1) * slope;
        auto& t = top[(size_t) c];
        auto& b = bottom[(size_t) c];
        t = std::min ({t, ya, yb});
        b = std::max ({b, ya, yb});
    }
}

namespace
{
    // Source-over of a premultiplied colour at coverage (0..1) onto an ARGB or RGB pixel.
    template <typename Pixel>
    inline void blendAt (juce::uint8* pixelAddress, const juce::PixelARGB& colour, float coverage) noexcept
    {
        auto* pixel = reinterpret_cast<Pixel*> (pixelAddress);
        if (coverage >= 1.0f)
            pixel->blend (colour);
        else
            pixel->blend (colour, (juce::uint32) (coverage * 256.0f + 0.5f));
    }

    // Calls body with blendAt for the image's pixel type, so the pixel loops inline it.
    template <typename Body> void withBlend (const juce::Image::BitmapData& data, Body&& body)
    {
        if (data.pixelFormat == juce::Image::ARGB)
            body ([] (juce::uint8* p, const juce::PixelARGB& c, float cover)
                  { blendAt<juce::PixelARGB> (p, c, cover); });
        else
            body ([] (juce::uint8* p, const juce::PixelARGB& c, float cover)
                  { blendAt<juce::PixelRGB> (p, c, cover); });
    }

    // Source-over of one colour at full coverage onto a run of pixels, byte by byte against a
    // pattern of that colour's pixels: the same sums as PixelARGB/PixelRGB::blend, in a form the
    // compiler turns into 16-bit vector lanes with saturating packs.
    constexpr int runPatternBytes = 48; // whole pixels of 3 and of 4 bytes

    struct RunColour
    {
        alignas (16) juce::uint8 pattern[runPatternBytes];
        juce::uint16 inverseAlpha;
    };

    RunColour makeRunColour (const juce::PixelARGB& premultiplied, int pixelStride) noexcept
    {
        RunColour run{};
        run.inverseAlpha = (juce::uint16) (256 - premultiplied.getAlpha());
        for (int i = 0; i < runPatternBytes; i += pixelStride)
        {
            if (pixelStride == 4)
                *reinterpret_cast<juce::PixelARGB*> (run.pattern + i) = premultiplied;
            else
                reinterpret_cast<juce::PixelRGB*> (run.pattern + i)->set (premultiplied);
        }
        return run;
    }

    inline void blendRun (juce::uint8* pixels, int numBytes, const RunColour& run) noexcept
    {
        const auto inverse = run.inverseAlpha;
        for (; numBytes >= runPatternBytes; numBytes -= runPatternBytes, pixels += runPatternBytes)
            for (int i = 0; i < runPatternBytes; ++i)
                pixels[i] = (juce::uint8) std::min (255, (int) run.pattern[i] +
                                                             (int) ((juce::uint16) (pixels[i] * inverse) >> 8));
        for (int i = 0; i < numBytes; ++i)
            pixels[i] =
                (juce::uint8) std::min (255, (int) run.pattern[i] + (int) ((juce::uint16) (pixels[i] * inverse) >> 8));
    }

    bool canDrawInto (const juce::Image& image)
    {
        return image.isValid() && (image.getFormat() == juce::Image::ARGB || image.getFormat() == juce::Image::RGB);
    }
} // namespace

void CurveStroker::stroke (juce::Image& image, float widthPx, juce::Colour colour, juce::Rectangle<int> clip) const
{
    clip = clip.getIntersection (image.getBounds());
    if (!canDrawInto (image) || clip.isEmpty() || colour.getAlpha() == 0 || widthPx <= 0.0f)
        return;

    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    withBlend (data, [&] (auto blend) { strokeColumns (data, blend, widthPx, colour, clip); });
}

template <typename Blend>
void CurveStroker::strokeColumns (juce::Image::BitmapData& data, Blend blend, float widthPx, juce::Colour colour,
                                  juce::Rectangle<int> clip) const
{
    const auto firstColumn = clip.getX();
    const auto endColumn = std::min ((int) top.size(), clip.getRight());
    const auto clipTop = (float) clip.getY(), clipBottom = (float) clip.getBottom();
    const auto radius = 0.5f * widthPx;
    const auto reach = std::min ((int) std::floor (radius), maxReach);
    const auto premultiplied = colour.getPixelARGB();

    // The brush's half height at each column distance, the same for every column.
    std::array<float, 2 * maxReach + 1> halfHeights{};
    for (int d = -reach; d <= reach; ++d)
        halfHeights[(size_t) (d + reach)] = std::sqrt (std::max (0.0f, radius * radius - (float) (d * d)));

    for (int c = firstColumn; c < endColumn; ++c)
    {
        // The brush's disc centred anywhere on the neighbours' spans, as seen in this column.
        auto runStart = none, runEnd = -none;
        for (int d = -reach; d <= reach; ++d)
        {
            const auto n = c + d;
            if (n < 0 || n >= (int) top.size() || top[(size_t) n] > bottom[(size_t) n])
                continue;
            const auto halfHeight = halfHeights[(size_t) (d + reach)];
            runStart = std::min (runStart, top[(size_t) n] - halfHeight);
            runEnd = std::max (runEnd, bottom[(size_t) n] + halfHeight);
        }
        runStart = std::max (runStart, clipTop);
        runEnd = std::min (runEnd, clipBottom);
        if (!(runStart < runEnd)) // no curve near, or wholly above or below the clip, however far
            continue;
        const auto firstRow = (int) std::floor (runStart);
        const auto lastRow = std::min (clip.getBottom() - 1, (int) std::ceil (runEnd) - 1);
        // Only the run's two end pixels are partly covered; the rows between take the colour whole.
        const auto coverageOf = [runStart, runEnd] (int row)
        { return std::min ((float) row + 1.0f, runEnd) - std::max ((float) row, runStart); };
        auto* pixel = data.getPixelPointer (c, firstRow);
        if (const auto coverage = coverageOf (firstRow); coverage > 0.0f)
            blend (pixel, premultiplied, coverage);
        if (lastRow <= firstRow)
            continue;
        pixel += data.lineStride;
        for (int row = firstRow + 1; row < lastRow; ++row, pixel += data.lineStride)
            blend (pixel, premultiplied, 1.0f);
        if (const auto coverage = coverageOf (lastRow); coverage > 0.0f)
            blend (pixel, premultiplied, coverage);
    }
}

void CurveStroker::fillBelow (juce::Image& image, juce::Colour topColour, float rampTopY, juce::Colour bottomColour,
                              float rampBottomY, juce::Rectangle<int> clip)
{
    clip = clip.getIntersection (image.getBounds());
    if (!canDrawInto (image) || clip.isEmpty())
        return;

    // The area under a straight piece of curve across a column starts at its mean height.
    const auto endColumn = std::min ((int) top.size(), clip.getRight());
    edges.resize ((size_t) std::max (0, endColumn - clip.getX()));
    auto highest = none;
    for (int c = clip.getX(); c < endColumn; ++c)
    {
        const auto t = top[(size_t) c], b = bottom[(size_t) c];
        const auto edge = t > b ? none : 0.5f * (t + b);
        edges[(size_t) (c - clip.getX())] = edge;
        highest = std::min (highest, edge);
    }
    if (!(highest < (float) clip.getBottom()))
        return;

    // Row by row, so the image is walked in memory order.
    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    withBlend (data, [&] (auto blend)
               { fillRows (data, blend, topColour, rampTopY, bottomColour, rampBottomY, clip, highest); });
}

namespace
{
    inline int lowestBit (juce::uint64 word) noexcept
    {
#if defined(_MSC_VER)
        unsigned long index;
        _BitScanForward64 (&index, word);
        return (int) index;
#else
        return __builtin_ctzll (word);
#endif
    }

    // First column at or after from whose bit equals wanted; numBits when none.
    int nextColumn (const std::vector<juce::uint64>& bits, int numBits, int from, bool wanted) noexcept
    {
        if (from >= numBits)
            return numBits;
        auto k = (size_t) (from >> 6);
        auto word = (wanted ? bits[k] : ~bits[k]) & (~juce::uint64{0} << (from & 63));
        while (word == 0)
        {
            if (++k == bits.size())
                return numBits;
            word = wanted ? bits[k] : ~bits[k];
        }
        return std::min (numBits, (int) (k << 6) + lowestBit (word));
    }
} // namespace

template <typename Blend>
void CurveStroker::fillRows (juce::Image::BitmapData& data, Blend blend, juce::Colour topColour, float rampTopY,
                             juce::Colour bottomColour, float rampBottomY, juce::Rectangle<int> clip, float highest)
{
    const auto span = rampBottomY - rampTopY;
    const auto firstRow = (int) std::floor (std::max ((float) clip.getY(), highest));
    const auto endRow = clip.getBottom();
    const auto numRows = endRow - firstRow;
    const auto numEdges = (int) edges.size();
    if (numRows <= 0 || numEdges == 0)
        return;

    // A column is wholly covered from the row its edge reaches (ceil) down, and partly covered in
    // the row above when the edge falls inside it. Sorting the columns by that row lets each row
    // add the columns that start there to a set that only grows, and blend the set's runs whole:
    // the rows cost their covered runs rather than a test of every column.
    // Clamped before the cast: a far-off curve's edge does not fit an int.
    const auto bucketOf = [firstRow, endRow] (float edge)
    { return (size_t) ((int) juce::jlimit ((float) firstRow, (float) endRow, std::ceil (edge)) - firstRow); };
    rowStarts.reserve ((size_t) clip.getHeight() + 2); // grows once per size, not as the curve rises
    rowStarts.assign ((size_t) numRows + 2, 0);
    for (const auto edge : edges)
        if (edge != none)
            ++rowStarts[bucketOf (edge) + 1];
    for (size_t b = 1; b < rowStarts.size(); ++b)
        rowStarts[b] += rowStarts[b - 1];
    rowCursor.assign (rowStarts.begin(), rowStarts.end());
    columnsByRow.resize ((size_t) numEdges);
    for (int i = 0; i < numEdges; ++i)
        if (const auto edge = edges[(size_t) i]; edge != none)
            columnsByRow[(size_t) rowCursor[bucketOf (edge)]++] = i;
    coveredColumns.assign ((size_t) (numEdges + 63) / 64, 0);

    const auto stride = data.pixelStride;
    for (int row = firstRow; row < endRow; ++row)
    {
        const auto bucket = (size_t) (row - firstRow);
        for (auto k = rowStarts[bucket]; k < rowStarts[bucket + 1]; ++k)
        {
            const auto column = columnsByRow[(size_t) k];
            coveredColumns[(size_t) column >> 6] |= juce::uint64{1} << (column & 63);
        }

        const auto t = span != 0.0f ? juce::jlimit (0.0f, 1.0f, ((float) row + 0.5f - rampTopY) / span) : 0.0f;
        const auto colour = topColour.interpolatedWith (bottomColour, t).getPixelARGB();
        if (colour.getAlpha() == 0)
            continue;
        const auto run = makeRunColour (colour, stride);

        auto* line = data.getPixelPointer (clip.getX(), row);
        for (int from = nextColumn (coveredColumns, numEdges, 0, true); from < numEdges;)
        {
            const auto to = nextColumn (coveredColumns, numEdges, from, false);
            blendRun (line + from * stride, (to - from) * stride, run);
            from = nextColumn (coveredColumns, numEdges, to, true);
        }

        const auto rowTop = (float) row, rowBottom = (float) row + 1.0f;
        for (auto k = rowStarts[bucket + 1]; k < rowStarts[bucket + 2]; ++k)
        {
            const auto column = columnsByRow[(size_t) k];
            const auto edge = edges[(size_t) column];
            if (edge > rowTop && edge < rowBottom)
                blend (line + column * stride, colour, rowBottom - edge);
        }
    }
}

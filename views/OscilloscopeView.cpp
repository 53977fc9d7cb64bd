#include "views/OscilloscopeView.h"

#include "ui/ColourOps.h"
#include "ui/MonoFonts.h"
#include "ui/ThemeColours.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    constexpr float plotLeftPx = 40.0f;
    constexpr float plotTopPx = 24.0f;
    constexpr int plotRightMarginPx = 22;  // with the left margin, width - 62
    constexpr int plotBottomMarginPx = 26; // with the top margin, height - 50
    constexpr float labelFontPx = 12.0f;
    constexpr float levelLabelHeightPx = 12.0f;
    constexpr float middleLabelClearancePx = 3.0f; // split view: labels' boxes off the middle line
    constexpr float modeLabelFontPx = 32.0f;
    constexpr float modeLabelHeightPx = 36.0f;
    constexpr float cursorFadeFraction = 0.02f;
    constexpr float secondaryOpacity = 0.7f;
    constexpr float primaryOpacity = 1.0f;
    constexpr float spectralSaturation = 0.85f;
    constexpr float spectralValue = 0.95f;
    constexpr float fastEnvelopeCoeff = 0.02f;
    constexpr float slowEnvelopeCoeff = 0.0003f;
    constexpr float envelopeFloor = 1.0e-6f;
    constexpr int periodSlackSamples = 4;

    int wrapIndex (long long index, int size) noexcept
    {
        const auto r = index % size;
        return (int) (r < 0 ? r + size : r);
    }

    float finiteOrZero (float x) noexcept
    {
        return std::isfinite (x) ? x : 0.0f;
    }

    // Integral over s in [0, 1] of max(L(s) - c, 0) for the line L from l0 to l1: the area of a
    // column between a straight edge and a level, from which row coverage follows exactly.
    float areaAbove (float l0, float l1, float c) noexcept
    {
        const float lo = std::min (l0, l1), hi = std::max (l0, l1);

        if (c >= hi)
            return 0.0f;
        if (c <= lo)
            return 0.5f * (l0 + l1) - c;

        return (hi - c) * (hi - c) / (2.0f * (hi - lo));
    }

    // Source-over of a premultiplied colour at a fractional coverage.
    void blendPixel (juce::Image::BitmapData& pixels, int x, int y, juce::PixelARGB colour, float coverage) noexcept
    {
        const int level = juce::roundToInt (coverage * 255.0f);

        if (level <= 0)
            return;

        if (level < 255)
            colour.multiplyAlpha (level);

        reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y))->blend (colour);
    }

    // Image::clear goes through a graphics context, which allocates; ticks must not.
    void clearColumns (juce::Image::BitmapData& pixels, int first, int last) noexcept
    {
        if (first >= last)
            return;

        for (int y = 0; y < pixels.height; ++y)
            std::fill_n (reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (first, y)), last - first,
                         juce::PixelARGB (0, 0, 0, 0));
    }

    // Fills pixel column x between a top and a bottom edge that run straight from the left to the
    // right side of the column (t0/b0 at x, t1/b1 at x + 1), with exact area coverage per row.
    void fillColumnBetween (juce::Image::BitmapData& pixels, int x, float t0, float t1, float b0, float b1,
                            juce::PixelARGB colour) noexcept
    {
        const int rowStart = std::max (0, (int) std::floor (std::min (t0, t1)));
        const int rowEnd = std::min (pixels.height, (int) std::ceil (std::max (b0, b1)));

        for (int y = rowStart; y < rowEnd; ++y)
        {
            const auto fy = (float) y;
            const float inside = (areaAbove (b0, b1, fy) - areaAbove (b0, b1, fy + 1.0f)) -
                                 (areaAbove (t0, t1, fy) - areaAbove (t0, t1, fy + 1.0f));
            blendPixel (pixels, x, y, colour, juce::jlimit (0.0f, 1.0f, inside));
        }
    }

    // A closed hand drawn here: on Linux JUCE builds its dragging-hand cursor from an embedded GIF
    // whose decoder (JUCE 7.0.5) reads before its buffer, which sanitized builds abort on.
    juce::MouseCursor makeGrabbingCursor()
    {
        constexpr int sizePx = 16;
        juce::Image image (juce::Image::ARGB, sizePx, sizePx, true);
        juce::Graphics g (image);
        juce::Path hand;
        hand.addRoundedRectangle (3.0f, 6.5f, 10.0f, 7.5f, 2.5f);
        for (int finger = 0; finger < 4; ++finger)
            hand.addRoundedRectangle (3.0f + 2.5f * (float) finger, 4.0f, 2.5f, 5.0f, 1.2f);
        hand.setUsingNonZeroWinding (true);
        g.setColour (juce::Colours::white);
        g.fillPath (hand);
        g.setColour (juce::Colours::black);
        g.strokePath (hand, juce::PathStrokeType (1.0f));
        return {image, sizePx / 2, sizePx / 2};
    }
} // namespace

OscilloscopeView::OscilloscopeView()
    : AudioVisualizerBase (fifoCapacitySamples, ringSizeSamples)
    , primaryColour (ThemeColours::primaryTrace)
    , secondaryColour (ThemeColours::secondaryTrace)
    , refPrimaryColour (ThemeColours::refPrimaryTrace)
    , refSecondaryColour (ThemeColours::refSecondaryTrace)
    , primaryHistory ((size_t) hueHistorySamples)
    , secondaryHistory ((size_t) hueHistorySamples)
    , hueWindow ((size_t) SpectralColourAnalyzer::fftSize)
{
    refreshColours();
    setOpaque (true);
}

OscilloscopeView::~OscilloscopeView()
{
    stopTimer();
    hoverHint.reset();
}

//==============================================================================
void OscilloscopeView::setTransportInfo (double ppqAtBlockEnd, bool isPlaying)
{
    transport.publish (ppqAtBlockEnd, isPlaying);
}

void OscilloscopeView::markTracesDirty()
{
    traceImageDirty = true;
    repaint();
}

void OscilloscopeView::setPrimaryVisible (bool visible)
{
    primaryVisible = visible;
    markTracesDirty();
}

void OscilloscopeView::setSecondaryVisible (bool visible)
{
    secondaryVisible = visible;
    markTracesDirty();
}

void OscilloscopeView::setGhostVisible (bool visible)
{
    ghostVisible = visible;
    repaint();
}

void OscilloscopeView::setReferenceActive (bool active)
{
    referenceActive = active;
    markTracesDirty();
}

void OscilloscopeView::setChannelMode (int mode)
{
    channelMode = (mode == 1 || mode == 2) ? mode : 0;
    fastEnvelope = slowEnvelope = 0.0f;
    syncCaptureValid = false;
    historyLength = 0; // the components change meaning
    markTracesDirty();
}

void OscilloscopeView::setVerticalScale (float scale)
{
    traceImageDirty = true;
    verticalScale = juce::jlimit (0.1f, 5.0f, std::isnan (scale) ? 0.75f : scale);
    rebuildBackground();
    repaint();
}

void OscilloscopeView::setTimeDivision (int index)
{
    timeDivision = juce::jlimit (0, numDivisions - 1, index);
    updateWindowLength();
    clearTraces();
}

void OscilloscopeView::setBpm (double newBpm)
{
    if (!std::isfinite (newBpm))
        return;

    newBpm = std::max (newBpm, minBpm);

    if (std::abs (newBpm - bpm) >= 0.01)
    {
        bpm = newBpm;
        updateWindowLength();
    }
}

void OscilloscopeView::setSpectralColouring (bool enabled)
{
    // A free-running sweep colours what it writes from now on; its waiting positions were not counted.
    if (enabled && !spectralColouring && !hasPlayed)
    {
        hueProgress = writePos;
        huesPending = 0;
    }

    spectralColouring = enabled;
    markTracesDirty();
}

void OscilloscopeView::setSplitView (bool split)
{
    traceImageDirty = true;
    splitView = split;
    rebuildBackground();
    repaint();
}

void OscilloscopeView::setBrightness (float newBrightness)
{
    brightness = juce::jlimit (0.0f, 2.0f, std::isnan (newBrightness) ? 1.0f : newBrightness);
    markTracesDirty();
}

void OscilloscopeView::setPrimaryColour (juce::Colour c)
{
    primaryColour = c;
    markTracesDirty();
}

void OscilloscopeView::setSecondaryColour (juce::Colour c)
{
    secondaryColour = c;
    markTracesDirty();
}

void OscilloscopeView::setRefPrimaryColour (juce::Colour c)
{
    refPrimaryColour = c;
    markTracesDirty();
}

void OscilloscopeView::setRefSecondaryColour (juce::Colour c)
{
    refSecondaryColour = c;
    markTracesDirty();
}

void OscilloscopeView::refreshColours()
{
    backgroundColour = ThemeColours::background;
    gridColour = ColourOps::withAlpha (ThemeColours::grid, 0x80);
    traceImageDirty = true;
    rebuildBackground();
    repaint();
}

//==============================================================================
void OscilloscopeView::processNewData (int numNewSamples)
{
    if (frozen || !isVisible() || numNewSamples <= 0)
        return;

    if (!(sampleRate > 0.0))
        return;

    // Computed in double and limited before any conversion: an absurd rate or tempo must not
    // overflow an int or size a capture beyond the ring.
    const double target = (double) windowLengthMs * sampleRate / 1000.0;

    if (!(target > 0.0))
        return;

    const int ringSize = fifo.getWindowSize();
    const int ringWritePos = fifo.getWindowWritePos();

    if (ringSize < 1)
        return;

    if (samplesSinceClear < ringSize)
        samplesSinceClear += std::min (numNewSamples, ringSize);

    const int length = (int) std::min (std::floor (target), (double) ringSize);

    if (length != captureLength)
    {
        captureLength = length;
        for (auto* v : {&primaryCapture, &secondaryCapture, &primaryHue, &secondaryHue})
            v->assign ((size_t) std::max (0, length), 0.0f);
        hueProgress = 0;
        huesPending = 0;
        writePos = 0;
        traceImageDirty = true;
        syncCaptureValid = false;
        hueStaleFrom = INT_MAX;
    }

    if (captureLength < 1)
        return;

    const auto now = transport.read();

    if (!now.playing)
    {
        if (!hasPlayed)
            freeRunCapture (numNewSamples, ringSize, ringWritePos);
        return;
    }

    if (!hasPlayed)
    {
        // Free-run hue bookkeeping counts differently; the first period starts uncoloured.
        hueProgress = 0;
        huesPending = 0;
        hasPlayed = true;
    }

    synchronisedCapture (ringSize, ringWritePos, now);
}

void OscilloscopeView::computeComponents (int fromPos, int toPos, int ringIndex)
{
    if (fromPos >= toPos)
        return;

    const auto& left = fifo.getWindowLeft();
    const auto& right = fifo.getWindowRight();
    const int ringSize = fifo.getWindowSize();
    const int firstRingIndex = ringIndex;
    float* primary = primaryCapture.data();
    float* secondary = secondaryCapture.data();
    constexpr int historyMask = hueHistorySamples - 1;

    for (int pos = fromPos; pos < toPos; ++pos)
    {
        // A host can send NaN or infinity; one would stick in the trace and in every hue around it.
        const float l = finiteOrZero (left[(size_t) ringIndex]);
        const float r = finiteOrZero (right[(size_t) ringIndex]);
        float p = 0.0f, s = 0.0f;

        if (channelMode == 1)
        {
            p = l;
            s = r;
        }
        else if (channelMode == 2)
        {
            const float x = (l + r) * 0.5f;
            fastEnvelope += fastEnvelopeCoeff * (std::abs (x) - fastEnvelope);
            slowEnvelope += slowEnvelopeCoeff * (std::abs (x) - slowEnvelope);
            const float t = fastEnvelope > envelopeFloor
                                ? juce::jlimit (0.0f, 1.0f, (fastEnvelope - slowEnvelope) / fastEnvelope)
                                : 0.0f;
            p = t * x;
            s = (1.0f - t) * x;
        }
        else
        {
            p = (l + r) * 0.5f;
            s = (l - r) * 0.5f;
        }

        if (pos < captureLength)
        {
            primary[pos] = p;
            secondary[pos] = s;
        }

        primaryHistory[(size_t) (ringIndex & historyMask)] = p;
        secondaryHistory[(size_t) (ringIndex & historyMask)] = s;

        if (++ringIndex == ringSize)
            ringIndex = 0;
    }

    // The history stays one run of consecutive samples: a write that continues or overlaps it
    // extends it, anything else (a gap, the host jumping) starts a new run.
    const int count = toPos - fromPos;
    const int behind = wrapIndex ((long long) historyEnd - firstRingIndex, ringSize);

    if (historyLength > 0 && behind <= historyLength)
    {
        if (count >= behind)
        {
            historyLength = std::min (hueHistorySamples, historyLength + count - behind);
            historyEnd = ringIndex;
        }
    }
    else
    {
        historyLength = std::min (hueHistorySamples, count);
        historyEnd = ringIndex;
    }
}

std::pair<float, float> OscilloscopeView::huesAt (int back)
{
    constexpr int size = SpectralColourAnalyzer::fftSize;
    constexpr int historyMask = hueHistorySamples - 1;

    // The window centred on the sample, moved to end at the newest sample while its right half has
    // not arrived, and to start at the oldest one kept where the history is shorter.
    const int startBack = std::min (std::max (back + size / 2, size), historyLength);

    const auto hueOf = [&] (const std::vector<float>& history)
    {
        for (int k = 0; k < size; ++k)
        {
            const int d = startBack - k;
            hueWindow[(size_t) k] = d > 0 ? history[(size_t) ((historyEnd - d) & historyMask)] : 0.0f;
        }
        return spectralAnalyzer.hueAt (hueWindow.data(), size, size / 2, sampleRate);
    };

    const float p = hueOf (primaryHistory);
    const float s = hueOf (secondaryHistory);
    return {p, s};
}

void OscilloscopeView::freeRunCapture (int numNew, int ringSize, int ringWritePos)
{
    syncCaptureValid = false;

    const int taken = std::min (captureLength, numNew);
    const int ringStart = wrapIndex ((long long) ringWritePos - taken, ringSize);
    const int old = writePos;

    const int firstPart = std::min (taken, captureLength - old);
    computeComponents (old, old + firstPart, ringStart);
    computeComponents (0, taken - firstPart, wrapIndex ((long long) ringStart + firstPart, ringSize));

    writePos = (old + taken) % captureLength;

    // Hues first, so the columns drawn now show them; columns whose hue changed are drawn again.
    int from = old;
    if (spectralColouring)
        freeRunHues (taken, from);

    if (taken == captureLength)
        renderRange (0, captureLength);
    else
        renderCircular (from, writePos);
}

void OscilloscopeView::freeRunHues (int taken, int& recolouredFrom)
{
    const int n = captureLength;
    huesPending += taken;

    if (huesPending >= n)
    {
        huesPending = n;
        hueProgress = writePos;
    }

    // A block is coloured once the samples after its centre have arrived (and a whole window's worth
    // exists), from the real samples on both sides: the previous sweep's before position 0, the next
    // sweep's after the end. A capture too short to wait colours a block before the sweep returns.
    bool coloured = false;
    while (huesPending > 0)
    {
        const int k = std::min ({hueBlockSamples, n - hueProgress, huesPending});
        const int centre = hueProgress + k / 2;
        const int back = n - wrapIndex ((long long) centre - writePos, n); // 1 .. n, the newest is 1

        if (back < std::min (SpectralColourAnalyzer::fftSize / 2, n - k) ||
            (historyLength < SpectralColourAnalyzer::fftSize && back < n - k))
            break;

        const auto [hp, hs] = huesAt (back);
        std::fill_n (primaryHue.begin() + hueProgress, k, hp);
        std::fill_n (secondaryHue.begin() + hueProgress, k, hs);

        if (!coloured)
            recolouredFrom = hueProgress;

        coloured = true;
        hueProgress = (hueProgress + k) % n;
        huesPending -= k;
    }

    // Positions still waiting show the newest hue meanwhile.
    const auto newest = (size_t) ((hueProgress + n - 1) % n);
    const int firstRun = std::min (huesPending, n - hueProgress);
    std::fill_n (primaryHue.begin() + hueProgress, firstRun, primaryHue[newest]);
    std::fill_n (secondaryHue.begin() + hueProgress, firstRun, secondaryHue[newest]);
    std::fill_n (primaryHue.begin(), huesPending - firstRun, primaryHue[newest]);
    std::fill_n (secondaryHue.begin(), huesPending - firstRun, secondaryHue[newest]);
}

void OscilloscopeView::renderCircular (int from, int to)
{
    if (from < to)
    {
        renderRange (from, to, true);
    }
    else if (from == to)
    {
        renderRange (0, captureLength);
    }
    else
    {
        renderRange (from, captureLength, true);
        renderRange (0, to, true);
    }
}

int OscilloscopeView::completePeriod (int old, int ringSize, int newRingStart)
{
    // The samples between the newest computed one and the new period's start end the previous
    // period: with them its picture reaches its end and its last hue windows their real neighbours.
    if (historyLength == 0)
        return old;

    const int gap = wrapIndex ((long long) newRingStart - historyEnd, ringSize);

    if (gap == 0 || gap > ringSize / 2) // nothing missing, or the new period starts before it
        return old;

    // A period measured from the host position can be a sample longer than the capture; what does
    // not fit goes to the hue history only.
    if (old + gap <= captureLength + periodSlackSamples)
    {
        computeComponents (old, old + gap, historyEnd);
        return std::min (old + gap, captureLength);
    }

    // More than the period's rest (the host moved on): only the neighbours of the new period.
    const int kept = std::min (gap, hueHistorySamples);
    computeComponents (captureLength, captureLength + kept, wrapIndex ((long long) newRingStart - kept, ringSize));
    return old;
}

int OscilloscopeView::finishPeriodHues (int periodRingStart, int ringSize, int periodEnd)
{
    // At the wrap the playhead has passed the period's last blocks: they take their hues now, from
    // windows that reach into the new period where it has arrived.
    const int from = hueProgress;

    while (hueProgress < periodEnd)
    {
        const int end = std::min (hueProgress + hueBlockSamples, periodEnd);
        const int centre = (hueProgress + end) / 2;
        const int back = wrapIndex ((long long) historyEnd - periodRingStart - centre, ringSize);

        if (back > historyLength) // not among the computed samples: the host jumped
            break;

        const auto [hp, hs] = huesAt (back);
        std::fill (primaryHue.begin() + hueProgress, primaryHue.begin() + end, hp);
        std::fill (secondaryHue.begin() + hueProgress, secondaryHue.begin() + end, hs);
        hueProgress = end;
    }

    return from;
}

void OscilloscopeView::synchronisedCapture (int ringSize, int ringWritePos, const TransportPair::Snapshot& now)
{
    // A position the host cannot mean (NaN, infinity) holds the picture rather than index with it.
    if (!std::isfinite (now.ppqPosition))
        return;

    const double beats = beatsPerDivision[(size_t) juce::jlimit (0, numDivisions - 1, timeDivision)];
    double pos = std::fmod (now.ppqPosition, beats);
    if (pos < 0.0)
        pos += beats;

    const double sync = std::floor (pos * 60.0 * sampleRate / std::max (bpm, minBpm));
    int u = sync < 0.0 ? 0 : (int) std::min (sync, (double) captureLength);
    u = std::min (u, samplesSinceClear);

    const int old = writePos;
    writePos = u;
    const int ringStart = wrapIndex ((long long) ringWritePos - u, ringSize);
    const bool newPeriod = old - u > captureLength / 4;
    const int previousRingStart = wrapIndex ((long long) historyEnd - old, ringSize);
    const int periodEnd = newPeriod ? completePeriod (old, ringSize, ringStart) : old;

    if (spectralColouring)
        carryHue (std::max (old, hueProgress), u);

    enum class Drawing
    {
        nothing,
        newPositions,
        elapsedPeriod,
        freshPeriod
    };
    auto drawing = Drawing::elapsedPeriod;
    int drawFrom = 0;

    if (channelMode == 2)
    {
        // The envelopes carry on from sample to sample, so only new positions are computed.
        if (old < u)
        {
            computeComponents (old, u, wrapIndex ((long long) ringStart + old, ringSize));
            drawing = Drawing::newPositions;
            drawFrom = old;
        }
        else if (newPeriod)
        {
            computeComponents (0, u, ringStart);
            drawing = Drawing::freshPeriod;
        }
        else
        {
            writePos = old;
            drawing = Drawing::nothing;
        }
    }
    else if (incrementalSync && syncCaptureValid && ringStart == syncRingStart && u >= old)
    {
        // Positions below the old cursor map to the same ring samples as before: their values and
        // columns stand, except those drawn before their hue was computed.
        computeComponents (old, u, wrapIndex ((long long) ringStart + old, ringSize));
        drawing = Drawing::newPositions;
        drawFrom = std::min (old, hueStaleFrom);
        hueStaleFrom = INT_MAX;
    }
    else
    {
        computeComponents (0, u, ringStart);
        syncCaptureValid = true;
        syncRingStart = ringStart;
        hueStaleFrom = INT_MAX;
    }

    if (newPeriod)
    {
        // The previous period's end, now complete and coloured, stays in view right of the cursor
        // (the transient/tonal split starts each period on a cleared picture).
        int tailFrom = old;
        if (spectralColouring)
            tailFrom = std::min (tailFrom, finishPeriodHues (previousRingStart, ringSize, periodEnd));

        if (channelMode != 2)
            renderRange (std::max (tailFrom, u), periodEnd, true);
    }

    switch (drawing)
    {
    case Drawing::newPositions:
        renderRange (drawFrom, u, true);
        break;
    case Drawing::elapsedPeriod:
        renderRange (0, u);
        break;
    case Drawing::freshPeriod:
        clearTraceImage();
        renderRange (0, u);
        break;
    case Drawing::nothing:
        break;
    }

    if (spectralColouring && u >= 1)
        updateHues (u, ringStart);
}

void OscilloscopeView::updateHues (int upTo, int periodRingStart)
{
    if (upTo < hueProgress)
        hueProgress = 0;
    else if (upTo <= hueProgress)
        return;

    // Columns up to the cursor were drawn with the hues held before this update.
    hueStaleFrom = std::min (hueStaleFrom, hueProgress);

    // A block is coloured only once the samples its analysis window reaches have arrived (or the
    // capture ends there): coloured earlier, its window would stand off-centre. Its left half
    // reaches into the previous period where the block lies near the start.
    while (hueProgress < upTo)
    {
        const int end = std::min (hueProgress + hueBlockSamples, captureLength);
        const int centre = (hueProgress + end) / 2;

        if (upTo < std::min (centre + SpectralColourAnalyzer::fftSize / 2, captureLength) ||
            historyLength < SpectralColourAnalyzer::fftSize)
            break;

        const int back = wrapIndex ((long long) historyEnd - periodRingStart - centre, fifo.getWindowSize());
        const auto [hp, hs] = huesAt (std::min (back, historyLength));
        std::fill (primaryHue.begin() + hueProgress, primaryHue.begin() + end, hp);
        std::fill (secondaryHue.begin() + hueProgress, secondaryHue.begin() + end, hs);
        hueProgress = end;
    }

    carryHue (hueProgress, upTo);
}

void OscilloscopeView::carryHue (int from, int to)
{
    // Positions still waiting for the samples of their analysis window show the newest hue meanwhile.
    if (hueProgress <= 0 || from >= to)
        return;

    const auto last = (size_t) hueProgress - 1;
    std::fill (primaryHue.begin() + from, primaryHue.begin() + to, primaryHue[last]);
    std::fill (secondaryHue.begin() + from, secondaryHue.begin() + to, secondaryHue[last]);
}

void OscilloscopeView::sampleRateChanged()
{
    historyLength = 0; // hue windows must not mix rates
    rebuildBackground();
}

//==============================================================================
void OscilloscopeView::updateWindowLength()
{
    const double beats = beatsPerDivision[(size_t) juce::jlimit (0, numDivisions - 1, timeDivision)];
    windowLengthMs = (float) (60000.0 / std::max (bpm, minBpm)) * (float) beats;
    rebuildBackground();
    repaint();
}

void OscilloscopeView::clearTraces()
{
    for (auto* v : {&primaryCapture, &secondaryCapture, &primaryHue, &secondaryHue})
        std::fill (v->begin(), v->end(), 0.0f);

    writePos = 0;
    samplesSinceClear = 0;
    hueProgress = 0;
    huesPending = 0;
    syncCaptureValid = false;
    hueStaleFrom = INT_MAX;
    clearTraceImage();
    repaint();
}

void OscilloscopeView::clearTraceImage()
{
    if (!traceImage.isValid())
        return;

    {
        juce::Image::BitmapData pixels (traceImage, juce::Image::BitmapData::writeOnly);
        clearColumns (pixels, 0, pixels.width);
    }
    composeColumns (0, traceImage.getWidth());
}

OscilloscopeView::VisibleRange OscilloscopeView::visibleRange() const noexcept
{
    const float p = limitedPan (pan, zoom);
    const auto n = (double) captureLength;
    return {(int) (n * p), (int) std::min (n * (p + 1.0 / zoom), n)};
}

float OscilloscopeView::limitedPan (float value, float forZoom) const noexcept
{
    return juce::jlimit (0.0f, 1.0f - 1.0f / forZoom, value);
}

juce::Colour OscilloscopeView::traceColour (bool primary) const noexcept
{
    if (primary)
        return referenceActive ? refPrimaryColour : primaryColour;

    return referenceActive ? refSecondaryColour : secondaryColour;
}

juce::Colour OscilloscopeView::withBrightness (juce::Colour c, float opacityFactor) const noexcept
{
    if (brightness > 1.0f)
        c = c.withMultipliedBrightness (brightness);

    return c.withAlpha (std::min (opacityFactor * brightness, 1.0f));
}

bool OscilloscopeView::ColumnGrid::window (int x, int& start, int& end) const noexcept
{
    const int s = range.start + (int) (x * samplesPerColumn);
    const int e = std::min ({range.start + (int) ((x + 1) * samplesPerColumn), range.end, to});

    // A column without samples of its own stays empty: the band runs straight across it.
    if (s >= e || s < 0)
        return false;

    start = std::max (0, s - reach);
    end = std::min (e + reach, to);
    return true;
}

void OscilloscopeView::renderRange (int from, int to, bool seamless)
{
    if (!traceImage.isValid() || captureLength <= 0 || from >= to)
        return;

    const int width = traceImage.getWidth();
    const int height = traceImage.getHeight();

    if (width <= 0 || height <= 0)
        return;

    const auto range = visibleRange();

    if (range.end - range.start <= 1)
        return;

    const double q = (double) (range.end - range.start) / width;

    if (q <= 0.0)
        return;

    // Image columns per logical pixel, so the band spans the same time at every render scale.
    const int plotWidth = roundedPlot().getWidth();
    const double columnsPerPx = plotWidth > 0 ? (double) width / plotWidth : 1.0;
    const ColumnGrid grid{range, q, std::max (0, (int) ((bandSpanPx * columnsPerPx - 1.0) * q / 2.0)),
                          std::min (to, captureLength)};

    int first = juce::jlimit (0, width, (int) ((from - range.start) / q));
    const int last = juce::jlimit (0, width, (int) std::ceil ((to - range.start) / q));

    if (first >= last)
        return;

    if (seamless)
    {
        // Columns whose ranges reach the new positions change, and the column left of them leans on
        // them (envelope edges run from one column to the next), so drawing restarts at the last
        // column before them that holds samples.
        first = juce::jlimit (0, width, (int) ((from - range.start - grid.reach) / q));
        while (first > 0 && range.start + (int) (first * q) + grid.reach > from)
            --first;

        int s = 0, e = 0;
        first = std::max (0, first - 1);
        while (first > 0 && !grid.window (first, s, e))
            --first;
    }

    juce::Image::BitmapData pixels (traceImage, juce::Image::BitmapData::readWrite);
    clearColumns (pixels, first, last);
    const auto h = (float) height;
    const TraceArea single{0.5f * h, 0.5f * h};
    const TraceArea primaryArea = splitView ? TraceArea{0.25f * h, 0.25f * h} : single;
    const TraceArea secondaryArea = splitView ? TraceArea{0.75f * h, 0.25f * h} : single;

    if (spectralColouring && !primaryHue.empty())
    {
        if (secondaryVisible)
            drawSpectralColumns (pixels, secondaryCapture, secondaryHue, secondaryOpacity, secondaryArea, first, last,
                                 grid, seamless);
        if (primaryVisible)
            drawSpectralColumns (pixels, primaryCapture, primaryHue, primaryOpacity, primaryArea, first, last, grid,
                                 seamless);
    }
    else
    {
        if (secondaryVisible)
            drawEnvelope (pixels, secondaryCapture, withBrightness (traceColour (false), secondaryOpacity),
                          secondaryArea, first, last, grid);
        if (primaryVisible)
            drawEnvelope (pixels, primaryCapture, withBrightness (traceColour (true), primaryOpacity), primaryArea,
                          first, last, grid);
    }

    composeColumns (first, last);
}

void OscilloscopeView::composeColumns (int first, int last)
{
    if (composedStale || !composedImage.isValid() || !traceImage.isValid() || first >= last)
        return;

    const int offsetX = juce::roundToInt (plotBounds.getX() * renderScale);
    const int offsetY = juce::roundToInt (plotBounds.getY() * renderScale);
    const int columnEnd = std::min (last, composedImage.getWidth() - offsetX);
    const int rows = std::min (traceImage.getHeight(), composedImage.getHeight() - offsetY);

    if (first >= columnEnd || rows <= 0)
        return;

    const juce::Image::BitmapData background (backgroundImage, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData traces (traceImage, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData composed (composedImage, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < rows; ++y)
        for (int x = first; x < columnEnd; ++x)
        {
            auto* out = reinterpret_cast<juce::PixelRGB*> (composed.getPixelPointer (offsetX + x, offsetY + y));
            *out = *reinterpret_cast<const juce::PixelRGB*> (background.getPixelPointer (offsetX + x, offsetY + y));
            out->blend (*reinterpret_cast<const juce::PixelARGB*> (traces.getPixelPointer (x, y)));
        }
}

void OscilloscopeView::recomposeAll()
{
    if (!backgroundImage.isValid())
        return;

    if (!composedImage.isValid() || composedImage.getBounds() != backgroundImage.getBounds())
        composedImage = juce::Image (juce::Image::RGB, backgroundImage.getWidth(), backgroundImage.getHeight(), false,
                                     juce::NativeImageType());

    {
        const juce::Image::BitmapData from (backgroundImage, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to (composedImage, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < from.height; ++y)
            std::memcpy (to.getLinePointer (y), from.getLinePointer (y),
                         (size_t) from.width * (size_t) from.pixelStride);
    }

    composedStale = false;

    if (traceImage.isValid())
        composeColumns (0, traceImage.getWidth());
}

void OscilloscopeView::drawEnvelope (juce::Image::BitmapData& pixels, const std::vector<float>& capture,
                                     juce::Colour colour, TraceArea area, int firstColumn, int lastColumn,
                                     const ColumnGrid& grid)
{
    const auto argb = colour.getPixelARGB();
    const float top = area.centre - area.halfHeight, bottom = area.centre + area.halfHeight;
    const float gain = area.halfHeight * verticalScale;
    bool havePrevious = false;
    int previousX = 0;
    float previousTop = 0.0f, previousBottom = 0.0f;

    // The filled band runs straight from each column's min/max to the next column's, so a pixel
    // column depends only on the two columns that bracket it.
    for (int x = firstColumn; x < lastColumn; ++x)
    {
        int s = 0, e = 0;
        if (!grid.window (x, s, e))
            continue;

        const auto extremes = juce::FloatVectorOperations::findMinAndMax (capture.data() + s, e - s);
        const float yHi = juce::jlimit (top, bottom, area.centre - extremes.getEnd() * gain);
        const float yLo = juce::jlimit (top, bottom, area.centre - extremes.getStart() * gain);
        const float columnTop = std::min (yHi, yLo);
        const float columnBottom = std::max (columnTop + 1.0f, std::max (yHi, yLo));

        if (havePrevious)
        {
            const auto span = (float) (x - previousX);
            for (int c = previousX; c < x; ++c)
            {
                const float f0 = (float) (c - previousX) / span, f1 = (float) (c + 1 - previousX) / span;
                fillColumnBetween (pixels, c, previousTop + (columnTop - previousTop) * f0,
                                   previousTop + (columnTop - previousTop) * f1,
                                   previousBottom + (columnBottom - previousBottom) * f0,
                                   previousBottom + (columnBottom - previousBottom) * f1, argb);
            }
        }

        havePrevious = true;
        previousX = x;
        previousTop = columnTop;
        previousBottom = columnBottom;
    }
}

void OscilloscopeView::drawSpectralColumns (juce::Image::BitmapData& pixels, const std::vector<float>& capture,
                                            const std::vector<float>& hues, float opacityFactor, TraceArea area,
                                            int firstColumn, int lastColumn, const ColumnGrid& grid, bool seamless)
{
    if (capture.empty() || hues.empty())
        return;

    const float top = area.centre - area.halfHeight, bottom = area.centre + area.halfHeight;
    const float gain = area.halfHeight * verticalScale;
    const int lastHue = (int) hues.size() - 1;

    const auto extent = [&] (int s, int e)
    {
        const auto extremes = juce::FloatVectorOperations::findMinAndMax (capture.data() + s, e - s);
        const float yHi = juce::jlimit (top, bottom, area.centre - extremes.getEnd() * gain);
        const float yLo = juce::jlimit (top, bottom, area.centre - extremes.getStart() * gain);
        return std::pair<float, float> (std::min (yHi, yLo), std::max (yHi, yLo));
    };

    bool havePrevious = false;
    float previousTop = 0.0f, previousBottom = 0.0f;

    if (seamless)
    {
        // Continue from the column painted before the first, as a drawing from the left edge would.
        for (int x = firstColumn - 1; x >= 0 && !havePrevious; --x)
        {
            int s = 0, e = 0;
            if (grid.window (x, s, e))
            {
                std::tie (previousTop, previousBottom) = extent (s, e);
                havePrevious = true;
            }
        }
    }

    for (int x = firstColumn; x < lastColumn; ++x)
    {
        int s = 0, e = 0;
        if (!grid.window (x, s, e))
            continue;

        const auto [columnTop, columnBottom] = extent (s, e);
        // The hue of the column's own samples, not of the neighbours its range takes in.
        const int ownStart = grid.range.start + (int) (x * grid.samplesPerColumn);
        const int ownEnd =
            std::min ({grid.range.start + (int) ((x + 1) * grid.samplesPerColumn), grid.range.end, grid.to});
        const float hue = hues[(size_t) juce::jlimit (0, lastHue, (ownStart + ownEnd) / 2)];
        const auto colour =
            withBrightness (juce::Colour::fromHSV (hue, spectralSaturation, spectralValue, 1.0f), opacityFactor);

        float y0 = columnTop, y1 = columnBottom;
        if (havePrevious)
        {
            y0 = std::min (columnTop, previousBottom);
            y1 = std::max (columnBottom, previousTop);
        }
        y1 = std::max (y1, y0 + 1.0f);

        fillColumnBetween (pixels, x, y0, y0, y1, y1, colour.getPixelARGB());

        havePrevious = true;
        previousTop = columnTop;
        previousBottom = columnBottom;
    }
}

void OscilloscopeView::redrawAllTraces()
{
    const auto plot = roundedPlot();

    if (plot.getWidth() < 1 || plot.getHeight() < 1)
        return;

    const float scale = getRenderScale();
    const int pixelWidth = std::max (1, juce::roundToInt ((float) plot.getWidth() * scale));
    const int pixelHeight = std::max (1, juce::roundToInt ((float) plot.getHeight() * scale));

    if (traceImage.isValid() && traceImage.getWidth() == pixelWidth && traceImage.getHeight() == pixelHeight)
        clearTraceImage();
    else
        traceImage = makeScaledImage (plot.getWidth(), plot.getHeight(), scale);

    composedStale = true;
    renderRange (0, writePos);
    traceImageDirty = false;
}

//==============================================================================
void OscilloscopeView::rebuildBackground()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    renderScale = getRenderScale();
    composedStale = true;

    // Opaque, with the background fill baked in: paint copies it instead of blending.
    backgroundImage = juce::Image (juce::Image::RGB, std::max (1, juce::roundToInt ((float) getWidth() * renderScale)),
                                   std::max (1, juce::roundToInt ((float) getHeight() * renderScale)), false,
                                   juce::NativeImageType());
    juce::Graphics g (backgroundImage);
    g.fillAll (backgroundColour);

    if (plotBounds.isEmpty())
        return;

    g.addTransform (juce::AffineTransform::scale (renderScale));

    const auto plot = plotBounds;
    const auto strongGrid = ColourOps::withAlpha (gridColour, 0xcc);
    const auto bandLabel = ThemeColours::bandLabel;

    const auto levelLine = [&] (float y, juce::Colour c)
    {
        g.setColour (c);
        g.fillRect (plot.getX(), y, plot.getWidth(), 1.0f);
    };

    struct LevelLabel
    {
        float y;
        float value;
        float shiftPx = 0.0f; // off the line, where two halves' labels would share it
    };
    LevelLabel labels[6];
    int numLabels = 0;

    if (!splitView)
    {
        const float centre = plot.getCentreY(), half = plot.getHeight() * 0.5f;
        levelLine (centre, strongGrid);
        for (const float f : {0.25f, 0.5f, 0.75f, 1.0f})
        {
            levelLine (centre - f * half, gridColour);
            levelLine (centre + f * half, gridColour);
        }

        if (verticalScale < 1.0f)
        {
            const auto fullScale = ColourOps::withAlpha (bandLabel, 0xbf);
            levelLine (centre - half * verticalScale, fullScale);
            levelLine (centre + half * verticalScale, fullScale);
        }

        for (const auto& [f, v] : {std::pair{0.0f, 1.0f}, {0.25f, 0.5f}, {0.5f, 0.0f}, {0.75f, -0.5f}, {1.0f, -1.0f}})
            labels[numLabels++] = {plot.getY() + f * plot.getHeight(), v};
    }
    else
    {
        for (const float centreFraction : {0.25f, 0.75f})
        {
            const float centre = plot.getY() + centreFraction * plot.getHeight();
            const float half = 0.25f * plot.getHeight();
            levelLine (centre, strongGrid);
            levelLine (centre - half, gridColour);
            levelLine (centre + half, gridColour);
        }
        levelLine (plot.getCentreY(), strongGrid);

        for (const float centreFraction : {0.25f, 0.75f})
        {
            const float centre = plot.getY() + centreFraction * plot.getHeight();
            const float half = 0.25f * plot.getHeight();
            // The upper half's bottom and the lower half's top meet on the middle line: their
            // labels stand above and below it, far enough apart to read as two.
            const bool upper = centreFraction < 0.5f;
            const float offMiddle = levelLabelHeightPx / 2.0f + middleLabelClearancePx;
            if (numLabels + 3 <= 6)
            {
                labels[numLabels++] = {centre - half, 1.0f, upper ? 0.0f : offMiddle};
                labels[numLabels++] = {centre, 0.0f};
                labels[numLabels++] = {centre + half, -1.0f, upper ? -offMiddle : 0.0f};
            }
        }
    }

    // Time grid over the visible part of the window.
    const float p = limitedPan (pan, zoom);
    const double startMs = (double) p * windowLengthMs;
    const double endMs = (double) (p + 1.0f / zoom) * windowLengthMs;
    const double stepMs = windowLengthMs / 8.0;

    g.setFont (makeMonoLightFont (labelFontPx));
    g.setColour (bandLabel);

    for (int i = 0; i < numLabels; ++i)
    {
        const auto& label = labels[i];
        const auto text = label.value == 0.0f ? juce::String ("0") : juce::String (label.value / verticalScale, 2);
        g.drawText (text,
                    juce::Rectangle<float> (plot.getX() - 40.0f, label.y + label.shiftPx - levelLabelHeightPx / 2.0f,
                                            36.0f, levelLabelHeightPx),
                    juce::Justification::centredRight, false);
    }

    if (stepMs > 0.0 && endMs > startMs)
    {
        const int firstLine = (int) std::ceil (startMs / stepMs);
        const int lastLine = (int) std::floor (endMs / stepMs);
        const int labelEvery = std::max (1, juce::roundToInt (2.0f / zoom));
        const auto gridLineColour = ColourOps::withAlpha (bandLabel, 0x80);

        for (int i = firstLine; i <= lastLine; ++i)
        {
            const double t = i * stepMs;
            const auto x = (float) ((t - startMs) / (endMs - startMs) * plot.getWidth() + plot.getX());
            g.setColour (gridLineColour);
            g.fillRect (x, plot.getY(), 1.0f, plot.getHeight());

            if ((i - firstLine) % labelEvery == 0)
            {
                const auto text = t < 1000.0 ? juce::String ((int) t) + "ms" : juce::String (t / 1000.0, 1) + "s";
                g.setColour (bandLabel);
                g.drawText (text, juce::Rectangle<float> (x - 24.0f, plot.getBottom() + 2.0f, 48.0f, 14.0f),
                            juce::Justification::centred, false);
            }
        }
    }
}

void OscilloscopeView::paint (juce::Graphics& g)
{
    if (!backgroundImage.isValid() || std::abs (getRenderScale() - renderScale) > 0.01f)
    {
        rebuildBackground();
        traceImageDirty = true;
    }

    if (!backgroundImage.isValid())
    {
        g.fillAll (backgroundColour);
        return;
    }

    if (primaryCapture.empty())
    {
        g.drawImage (backgroundImage, getLocalBounds().toFloat());
        return;
    }

    if (traceImageDirty)
        redrawAllTraces();

    // Background and traces are kept composed, column by column as the traces change, so a paint
    // is one opaque copy plus the cursor and the label.
    if (composedStale)
        recomposeAll();

    g.drawImage (composedImage, getLocalBounds().toFloat());

    const auto plot = roundedPlot();
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (plot);
        g.setOrigin (plot.getTopLeft());

        const auto range = visibleRange();
        const auto n = (double) captureLength;
        const double cursor = writePos / n, a = range.start / n, b = range.end / n;

        if (writePos > 0 && writePos < captureLength && cursor >= a && cursor <= b && b > a)
        {
            const auto width = (float) plot.getWidth(), height = (float) plot.getHeight();
            const auto x = (float) (int) ((cursor - a) / (b - a) * width);
            g.setColour (ColourOps::withAlpha (ThemeColours::textStrong, 0xcc)); // white vanished on light
            g.fillRect (x, 0.0f, 1.0f, height);

            const float fadeWidth = cursorFadeFraction * width;
            g.setGradientFill (juce::ColourGradient (ColourOps::withAlpha (backgroundColour, 0xb2), x + 1.0f, 0.0f,
                                                     ColourOps::withAlpha (backgroundColour, 0x00), x + fadeWidth, 0.0f,
                                                     false));
            g.fillRect (x + 1.0f, 0.0f, fadeWidth, height);
        }
    }

    const char* modeLabel = channelMode == 1 ? "L/R" : (channelMode == 2 ? "TRN" : "M/S");
    // A faint watermark in the theme's strongest text colour: white vanished on the light theme.
    g.setColour (ColourOps::withAlpha (ThemeColours::textStrong, 0x2e));
    g.setFont (juce::Font (modeLabelFontPx, juce::Font::bold));
    g.drawText (modeLabel,
                juce::Rectangle<float> (plotBounds.getX(), plotBounds.getY(), plotBounds.getWidth(), modeLabelHeightPx),
                juce::Justification::centredTop, false);
}

void OscilloscopeView::resized()
{
    plotBounds = {plotLeftPx, plotTopPx, (float) std::max (0, getWidth() - (int) plotLeftPx - plotRightMarginPx),
                  (float) std::max (0, getHeight() - (int) plotTopPx - plotBottomMarginPx)};
    writePos = 0;
    if (!hasPlayed)
    {
        hueProgress = 0;
        huesPending = 0;
    }
    syncCaptureValid = false;
    traceImageDirty = true;
    rebuildBackground();
}

//==============================================================================
bool OscilloscopeView::plotContains (juce::Point<float> p) const noexcept
{
    return p.x >= plotBounds.getX() && p.y >= plotBounds.getY() && p.x < plotBounds.getRight() &&
           p.y < plotBounds.getBottom();
}

void OscilloscopeView::mouseEnter (const juce::MouseEvent&)
{
    if (hintManager == nullptr)
        return;

    const auto key = splitViewKeyName ? splitViewKeyName() : juce::String ("X");

    if (key.isEmpty())
        hoverHint = hintManager->pushHint ("SCROLL", "Wheel: Zoom");
    else
        hoverHint = hintManager->pushHint ("KEY | SCROLL", key + ": Split  |  Wheel: Zoom");
}

void OscilloscopeView::mouseExit (const juce::MouseEvent&)
{
    hoverHint.reset();
}

void OscilloscopeView::mouseDown (const juce::MouseEvent& e)
{
    if (zoom > 1.0f && plotContains (e.position))
    {
        dragging = true;
        dragStartPan = pan;
        dragStartX = e.x;
        setMouseCursor (makeGrabbingCursor());
    }
}

void OscilloscopeView::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging || plotBounds.getWidth() <= 0.0f)
        return;

    pan = limitedPan (dragStartPan - (float) (e.x - dragStartX) / plotBounds.getWidth() / zoom, zoom);
    traceImageDirty = true;
    rebuildBackground();
    repaint();
}

void OscilloscopeView::mouseUp (const juce::MouseEvent&)
{
    if (dragging)
    {
        dragging = false;
        setMouseCursor (juce::MouseCursor::NormalCursor);
    }
}

void OscilloscopeView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (!plotContains (e.position) || plotBounds.getWidth() <= 0.0f)
        return;

    if (zoom > 1.0f && std::abs (wheel.deltaX) > 0.001f)
    {
        pan = limitedPan (pan - 2.0f * wheel.deltaX / zoom, zoom);
        traceImageDirty = true;
        rebuildBackground();
        repaint();
    }

    if (std::abs (wheel.deltaY) >= 0.001f)
    {
        const float oldZoom = zoom;
        const float newZoom = juce::jlimit (minZoom, maxZoom, (1.0f + 2.0f * wheel.deltaY) * zoom);
        const float f = (e.position.x - plotBounds.getX()) / plotBounds.getWidth();
        zoom = newZoom;
        pan = limitedPan (pan + f / oldZoom - f / newZoom, newZoom);
        traceImageDirty = true;
        rebuildBackground();
        repaint();
    }
}

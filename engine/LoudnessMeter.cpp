#include "engine/LoudnessMeter.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double loudnessOffsetDb = -0.691;  // BS.1770: makes a 997 Hz sine read its RMS level
    constexpr double silentMeanSquare = 1.0e-12; // at or below: no loudness
    constexpr double silentPeak = 1.0e-12;       // at or below: no peak
    constexpr double tinyState = 1.0e-20;        // filter states below this are flushed to zero

    // -70 LUFS as a mean square: the absolute gate of BS.1770 and EBU Tech 3342.
    const double absoluteGate = std::pow (10.0, -6.9309);

    float toLufs (double meanSquare)
    {
        if (!(meanSquare > silentMeanSquare))
            return LoudnessMeter::floorDb;
        return (float) std::max (10.0 * std::log10 (meanSquare) + loudnessOffsetDb, (double) LoudnessMeter::floorDb);
    }

    float toDb (double peak)
    {
        return (float) std::max (20.0 * std::log10 (peak), (double) LoudnessMeter::floorDb);
    }

    bool isMeasured (float figure)
    {
        return figure > LoudnessMeter::floorDb;
    }

    double toFloatPrecision (double x)
    {
        return (double) (float) x;
    }

    void sanitiseState (double& z)
    {
        if (!std::isfinite (z) || std::abs (z) < tinyState)
            z = 0.0;
    }
} // namespace

LoudnessMeter::LoudnessMeter()
    : integratedRing ((size_t) integratedCapacity, 0.0f)
    , rangeRing ((size_t) rangeCapacity, 0.0f)
    , rangeScratch ((size_t) rangeCapacity, 0.0f)
{
    designKWeighting();
}

void LoudnessMeter::prepare (double newSampleRate)
{
    // A host that reports no usable rate keeps the meter on a stable default design.
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? newSampleRate : 48000.0;
    blockSize = std::max (1, juce::roundToInt (sampleRate / blocksPerSecond));
    designKWeighting();

    channels = {};
    samplesInBlock = 0;
    blockSumSquares = 0.0;
    blockPeak = 0.0f;

    window.fill (0.0f);
    windowIndex = windowCount = 0;

    peakRing.fill (0.0f);
    peakIndex = peakCount = 0;

    std::fill (integratedRing.begin(), integratedRing.end(), 0.0f);
    std::fill (rangeRing.begin(), rangeRing.end(), 0.0f);
    std::fill (rangeScratch.begin(), rangeScratch.end(), 0.0f);
    integratedIndex = integratedCount = blocksSinceIntegrated = 0;
    rangeIndex = rangeCount = blocksSinceRange = 0;

    resetRequested.store (false, std::memory_order_relaxed);
    figures = {};
    publish();
}

void LoudnessMeter::designKWeighting()
{
    // Stage 1: the head's high-frequency shelf, about +4 dB above 1.68 kHz.
    {
        const double k = std::tan (5284.078578647628 / sampleRate);
        const double vh = std::pow (10.0, 0.19999219269865);
        const double vb = std::pow (vh, 0.4996667741545416);
        const double q = 0.7071752369554196;
        const double d = 1.0 + k / q + k * k;
        shelf.b0 = (vh + vb * k / q + k * k) / d;
        shelf.b1 = 2.0 * (k * k - vh) / d;
        shelf.b2 = (vh - vb * k / q + k * k) / d;
        shelf.a1 = 2.0 * (k * k - 1.0) / d;
        shelf.a2 = (1.0 - k / q + k * k) / d;
    }

    // Stage 2: the RLB high-pass at about 38 Hz. BS.1770 gives its numerator as 1, -2, 1;
    // scaling it by 1/d would read every signal about 0.04 LU low.
    {
        const double k = std::tan (119.8061151453059 / sampleRate);
        const double q = 0.5003270373238773;
        const double d = 1.0 + k / q + k * k;
        highPass.b0 = 1.0;
        highPass.b1 = -2.0;
        highPass.b2 = 1.0;
        highPass.a1 = 2.0 * (k * k - 1.0) / d;
        highPass.a2 = (1.0 - k / q + k * k) / d;
    }
}

void LoudnessMeter::process (const juce::AudioBuffer<float>& buffer)
{
    if (resetRequested.load (std::memory_order_relaxed) && resetRequested.exchange (false, std::memory_order_relaxed))
        restartLongTerm();

    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    if (numChannels == 0 || numSamples == 0)
        return;

    const float* left = buffer.getReadPointer (0);
    const float* right = numChannels > 1 ? buffer.getReadPointer (1) : left;

    // Run the filters in stretches up to the next block end, so the inner loop has no branch.
    for (int done = 0; done < numSamples;)
    {
        const int count = std::min (numSamples - done, blockSize - samplesInBlock);
        accumulate (left + done, right + done, count);
        done += count;
        samplesInBlock += count;

        if (samplesInBlock == blockSize)
            endBlock();
    }
}

void LoudnessMeter::accumulate (const float* left, const float* right, int numSamples)
{
    // Both channels in one pass: their filter recursions are independent and overlap in the CPU.
    const Biquad s = shelf;
    const Biquad h = highPass;
    ChannelState l = channels[0];
    ChannelState r = channels[1];
    double sumSquares = 0.0;
    float peak = blockPeak;

    for (int i = 0; i < numSamples; ++i)
    {
        const double xl = left[i];
        const double xr = right[i];

        const double sl = s.b0 * xl + l.z1Shelf;
        const double sr = s.b0 * xr + r.z1Shelf;
        l.z1Shelf = s.b1 * xl - s.a1 * sl + l.z2Shelf;
        r.z1Shelf = s.b1 * xr - s.a1 * sr + r.z2Shelf;
        l.z2Shelf = s.b2 * xl - s.a2 * sl;
        r.z2Shelf = s.b2 * xr - s.a2 * sr;

        const double ml = toFloatPrecision (sl);
        const double mr = toFloatPrecision (sr);

        const double hl = h.b0 * ml + l.z1HighPass;
        const double hr = h.b0 * mr + r.z1HighPass;
        l.z1HighPass = h.b1 * ml - h.a1 * hl + l.z2HighPass;
        r.z1HighPass = h.b1 * mr - h.a1 * hr + r.z2HighPass;
        l.z2HighPass = h.b2 * ml - h.a2 * hl;
        r.z2HighPass = h.b2 * mr - h.a2 * hr;

        const double yl = toFloatPrecision (hl);
        const double yr = toFloatPrecision (hr);
        sumSquares += yl * yl + yr * yr;
        peak = std::max (peak, std::max (std::abs (left[i]), std::abs (right[i])));
    }

    channels[0] = l;
    channels[1] = r;
    blockSumSquares += sumSquares;
    blockPeak = peak;
}

void LoudnessMeter::endBlock()
{
    auto meanSquare = (float) (blockSumSquares / blockSize);

    // A NaN or infinite input sample would otherwise stick in the recursions and the running sums
    // for good; such a block counts as silent and the filters start afresh.
    if (!std::isfinite (meanSquare))
    {
        meanSquare = 0.0f;
        blockPeak = 0.0f;
        channels = {};
    }
    for (auto& c : channels)
        for (auto* z : {&c.z1Shelf, &c.z2Shelf, &c.z1HighPass, &c.z2HighPass})
            sanitiseState (*z);

    // Sliding 3 s window. The 400 ms and 3 s sums are added up afresh at each block end (34
    // additions): sums kept by adding and subtracting would lose every small entry for good to
    // the rounding of one huge one, such as an upstream plug-in blowing up for a moment.
    window[(size_t) windowIndex] = meanSquare;
    windowIndex = (windowIndex + 1) % shortTermBlocks;
    windowCount = std::min (windowCount + 1, shortTermBlocks);

    double momentarySum = 0.0, shortTermSum = 0.0;
    for (int age = 0; age < windowCount; ++age)
    {
        const double entry = window[(size_t) ((windowIndex + shortTermBlocks - 1 - age) % shortTermBlocks)];
        shortTermSum += entry;
        if (age < momentaryBlocks)
            momentarySum += entry;
    }

    const double momentaryMeanSquare = momentarySum / std::min (windowCount, momentaryBlocks);
    const double shortTermMeanSquare = shortTermSum / windowCount;
    figures.momentaryLufs = toLufs (momentaryMeanSquare);
    figures.shortTermLufs = toLufs (shortTermMeanSquare);

    if (isMeasured (figures.momentaryLufs) &&
        (!isMeasured (figures.momentaryMax) || figures.momentaryLufs > figures.momentaryMax))
        figures.momentaryMax = figures.momentaryLufs;
    if (isMeasured (figures.shortTermLufs) &&
        (!isMeasured (figures.shortTermMax) || figures.shortTermLufs > figures.shortTermMax))
        figures.shortTermMax = figures.shortTermLufs;

    peakRing[(size_t) peakIndex] = blockPeak;
    peakIndex = (peakIndex + 1) % shortTermBlocks;
    peakCount = std::min (peakCount + 1, shortTermBlocks);
    const float recentPeak = *std::max_element (peakRing.begin(), peakRing.begin() + peakCount);
    figures.peakDb = recentPeak > silentPeak ? toDb (recentPeak) : floorDb;

    if (blockPeak > silentPeak)
    {
        const float blockPeakDb = toDb (blockPeak);
        if (!isMeasured (figures.peakMax) || blockPeakDb > figures.peakMax)
            figures.peakMax = blockPeakDb;
    }

    figures.psr = isMeasured (figures.peakDb) && isMeasured (figures.shortTermLufs)
                      ? figures.peakDb - figures.shortTermLufs
                      : 0.0f;

    if (windowCount >= momentaryBlocks)
    {
        integratedRing[(size_t) integratedIndex] = (float) momentaryMeanSquare;
        integratedIndex = (integratedIndex + 1) % integratedCapacity;
        integratedCount = std::min (integratedCount + 1, integratedCapacity);
        if (++blocksSinceIntegrated == blocksPerRecompute)
        {
            blocksSinceIntegrated = 0;
            recomputeIntegrated();
            figures.plr = isMeasured (figures.peakMax) && isMeasured (figures.integratedLufs)
                              ? figures.peakMax - figures.integratedLufs
                              : 0.0f;
        }
    }

    if (windowCount >= shortTermBlocks)
    {
        rangeRing[(size_t) rangeIndex] = (float) shortTermMeanSquare;
        rangeIndex = (rangeIndex + 1) % rangeCapacity;
        rangeCount = std::min (rangeCount + 1, rangeCapacity);
        if (++blocksSinceRange == blocksPerRecompute)
        {
            blocksSinceRange = 0;
            recomputeRange();
        }
    }

    blockSumSquares = 0.0;
    samplesInBlock = 0;
    blockPeak = 0.0f;
    publish();
}

void LoudnessMeter::recomputeIntegrated()
{
    // Two-stage gating of BS.1770: absolute at -70 LUFS, then relative at 10 LU below.
    const auto gatedMean = [this] (double gate, double& mean)
    {
        double sum = 0.0;
        int count = 0;
        for (int i = 0; i < integratedCount; ++i)
        {
            const double value = integratedRing[(size_t) i];
            if (value >= gate)
            {
                sum += value;
                ++count;
            }
        }
        if (count > 0)
            mean = sum / count;
        return count > 0;
    };

    double absoluteMean = 0.0;
    if (!gatedMean (absoluteGate, absoluteMean))
    {
        figures.integratedLufs = floorDb;
        return;
    }

    const double ungatedLufs = 10.0 * std::log10 (absoluteMean) + loudnessOffsetDb;
    const double relativeGate =
        std::max (std::pow (10.0, (ungatedLufs - 10.0 - loudnessOffsetDb) / 10.0), absoluteGate);

    double relativeMean = 0.0;
    figures.integratedLufs = gatedMean (relativeGate, relativeMean)
                                 ? (float) (10.0 * std::log10 (relativeMean) + loudnessOffsetDb)
                                 : (float) ungatedLufs;
}

void LoudnessMeter::recomputeRange()
{
    // EBU Tech 3342: short-term values gated at -70 LUFS and 20 LU below their mean, then the
    // spread between the 10th and 95th percentiles.
    if (rangeCount < shortTermBlocks)
    {
        figures.loudnessRange = floorDb;
        return;
    }

    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < rangeCount; ++i)
    {
        if (rangeRing[(size_t) i] >= absoluteGate)
        {
            sum += rangeRing[(size_t) i];
            ++count;
        }
    }
    if (count == 0)
    {
        figures.loudnessRange = floorDb;
        return;
    }

    const double gate = std::max ((sum / count) / 100.0, absoluteGate);
    int kept = 0;
    for (int i = 0; i < rangeCount; ++i)
        if (rangeRing[(size_t) i] >= gate)
            rangeScratch[(size_t) kept++] = rangeRing[(size_t) i];

    if (kept <= 1)
    {
        figures.loudnessRange = 0.0f;
        return;
    }

    const int last = kept - 1;
    const int i10 = juce::jlimit (0, last, (int) std::floor (last * 0.1));
    const int i95 = juce::jlimit (0, last, (int) std::floor (last * 0.95));
    const auto begin = rangeScratch.begin();
    std::nth_element (begin, begin + i10, begin + kept);
    const double low = begin[i10];
    // Everything after position i10 is at least `low`, so the 95th percentile lies there.
    std::nth_element (begin + i10, begin + i95, begin + kept);
    const double high = begin[i95];

    figures.loudnessRange = (low > 0.0 && low < high) ? (float) std::max (0.0, 10.0 * std::log10 (high / low)) : 0.0f;
}

void LoudnessMeter::restartLongTerm()
{
    integratedIndex = integratedCount = blocksSinceIntegrated = 0;
    rangeIndex = rangeCount = blocksSinceRange = 0;
    figures.integratedLufs = floorDb;
    figures.loudnessRange = floorDb;
    figures.momentaryMax = figures.shortTermMax = figures.peakMax = floorDb;
    figures.plr = 0.0f;
    publish();
}

void LoudnessMeter::publish()
{
    constexpr auto order = std::memory_order_relaxed;
    published.momentaryLufs.store (figures.momentaryLufs, order);
    published.shortTermLufs.store (figures.shortTermLufs, order);
    published.integratedLufs.store (figures.integratedLufs, order);
    published.peakDb.store (figures.peakDb, order);
    published.psr.store (figures.psr, order);
    published.loudnessRange.store (figures.loudnessRange, order);
    published.momentaryMax.store (figures.momentaryMax, order);
    published.shortTermMax.store (figures.shortTermMax, order);
    published.peakMax.store (figures.peakMax, order);
    published.plr.store (figures.plr, order);
}

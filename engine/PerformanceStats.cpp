/*
 * Folds each block's processing time into smoothed figures, with the newest block weighted 1%,
 * raises the peak when needed and counts the block; reset zeroes all four.
 */
#include "engine/PerformanceStats.h"

#include <algorithm>

void PerformanceStats::update (double elapsedMs, double sampleRate, int numSamples) noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    constexpr double keep = 0.99, take = 0.01;

    // Only the audio thread writes the peak, so a load and a store are enough.
    peakMs.store (std::max (elapsedMs, peakMs.load (relaxed)), relaxed);
    averageMs.store (keep * averageMs.load (relaxed) + take * elapsedMs, relaxed);

    if (sampleRate > 0.0 && numSamples > 0)
    {
        const double blockMs = numSamples * 1000.0 / sampleRate;
        // A 480-sample block at 48000 Hz lasts 10 ms, so 2.5 ms of work feeds 25% into the
        // smoothed load. A rate of 0 skips this step.
        cpuLoadPercent.store (keep * cpuLoadPercent.load (relaxed) + take * (elapsedMs / blockMs * 100.0), relaxed);
    }

    blockCount.fetch_add (1, relaxed);
}

void PerformanceStats::reset() noexcept
{
    averageMs.store (0.0);
    peakMs.store (0.0);
    cpuLoadPercent.store (0.0);
    blockCount.store (0);
}

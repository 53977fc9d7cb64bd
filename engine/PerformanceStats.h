#pragma once

#include <atomic>
#include <cstdint>

// Processing-time figures: written by the audio thread at the end of every block, read and
// reset by the message thread. Each field is atomic on its own; a reset racing an update may
// mix old and new values for one block, which the display tolerates.
struct PerformanceStats final
{
    std::atomic<double> averageMs{0.0};      // smoothed block processing time, ms
    std::atomic<double> peakMs{0.0};         // longest block since the last reset, ms
    std::atomic<double> cpuLoadPercent{0.0}; // smoothed time as a share of the block's duration
    std::atomic<int64_t> blockCount{0};      // 64 bits: 32 would wrap within days at small blocks

    // Audio thread. elapsedMs: time spent on the block; numSamples > 0.
    void update (double elapsedMs, double sampleRate, int numSamples) noexcept;

    // Message thread.
    void reset() noexcept;
};

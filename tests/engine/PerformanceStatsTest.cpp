/*
 * Checks PerformanceStats::update: the load moves one hundredth of the way toward the block's
 * share of real time, the average likewise in ms, the peak keeps the maximum, and blockCount is
 * wider than 32 bits.
 */
#include "engine/PerformanceStats.h"

#include <gtest/gtest.h>

TEST (PerformanceStats, LoadMovesOneHundredthTowardTheBlockShare)
{
    PerformanceStats stats;
    // 480 samples at 48 kHz last 10 ms; 1 ms of work is 10 % of that.
    stats.update (1.0, 48000.0, 480);
    // 1 ms of 10 ms is 10 %, and one hundredth of that is 0.1.
    EXPECT_NEAR (stats.cpuLoadPercent.load(), 0.1, 1e-12);
    EXPECT_NEAR (stats.averageMs.load(), 0.01, 1e-12);
    EXPECT_DOUBLE_EQ (stats.peakMs.load(), 1.0);
    EXPECT_EQ (stats.blockCount.load(), 1);

    stats.update (0.5, 48000.0, 480);
    EXPECT_DOUBLE_EQ (stats.peakMs.load(), 1.0) << "peak keeps the longest block";

    stats.reset();
    EXPECT_EQ (stats.blockCount.load(), 0);
    EXPECT_EQ (stats.peakMs.load(), 0.0);
}

TEST (PerformanceStats, BlockCountDoesNotWrapAt32Bits)
{
    PerformanceStats stats;
    stats.blockCount.store (std::numeric_limits<int32_t>::max());
    stats.update (0.1, 48000.0, 64);
    EXPECT_GT (stats.blockCount.load(), (int64_t) std::numeric_limits<int32_t>::max());
}

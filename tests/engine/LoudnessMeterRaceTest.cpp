#include "engine/LoudnessMeter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// The audio thread measures while the message thread reads every figure and asks for resets, as
// the loudness panel does on its timer. Under ThreadSanitizer any unsynchronised figure is a fault.
TEST (LoudnessMeterRace, FiguresAndResetCrossThreadsSafely)
{
    constexpr double rate = 48000.0;
    constexpr int hostBlock = 512;
    constexpr int blocks = 20 * 48000 / hostBlock; // 20 s of audio

    LoudnessMeter meter;
    meter.prepare (rate);

    juce::AudioBuffer<float> noise (2, hostBlock);
    juce::Random random (99);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < hostBlock; ++i)
            noise.setSample (ch, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));

    std::atomic<bool> finished{false};
    std::thread audio (
        [&]
        {
            for (int b = 0; b < blocks; ++b)
                meter.process (noise);
            finished.store (true, std::memory_order_release);
        });

    const auto inRange = [] (float v) { return std::isfinite (v) && v >= LoudnessMeter::floorDb && v < 100.0f; };
    int reads = 0;
    bool allInRange = true;
    while (!finished.load (std::memory_order_acquire))
    {
        for (float v : {meter.getShortTermLufs(), meter.getIntegratedLufs(), meter.getPsr(), meter.getLoudnessRange(),
                        meter.getMomentaryMax(), meter.getShortTermMax(), meter.getPeakMax(), meter.getPlr(),
                        meter.getMomentaryLufs(), meter.getPeakDb()})
            allInRange = allInRange && inRange (v);
        if (++reads % 64 == 0)
            meter.requestReset();
    }
    audio.join();

    EXPECT_TRUE (allInRange);
    EXPECT_GT (meter.getShortTermLufs(), -20.0f) << "the meter kept measuring";
}

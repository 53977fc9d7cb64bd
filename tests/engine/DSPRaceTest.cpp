#include "engine/VornalisDSP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// One thread changes every setting the editor and the host can change while another runs blocks;
// the thread sanitizer build reports any unsynchronised access, the address sanitizer build any
// strategy lost or deleted twice.
TEST (DSPRace, SettingsChangeWhileBlocksRun)
{
    constexpr int blockSize = 256;
    constexpr int minimumRounds = 3000;
    constexpr int minimumBlocks = 2000;

    VornalisDSP dsp;
    dsp.prepare ({48000.0, (juce::uint32) blockSize, 2});

    std::atomic<bool> done{false};
    std::atomic<int> blocksRun{0};
    std::atomic<bool> allFinite{true};

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::Random random (5);
            while (!done.load (std::memory_order_acquire))
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

                dsp.process (buffer);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        if (!std::isfinite (buffer.getSample (ch, i)))
                            allFinite.store (false, std::memory_order_relaxed);
                blocksRun.fetch_add (1, std::memory_order_release);
            }
        });

    juce::Random random (9);
    // Both sides keep going until each has done enough work to overlap the other many times.
    for (int round = 0; round < minimumRounds || blocksRun.load (std::memory_order_acquire) < minimumBlocks; ++round)
    {
        dsp.setChannelMode (round % 3);
        dsp.setGain (random.nextFloat() * 72.0f - 60.0f);
        dsp.setDryWet (random.nextFloat());
        dsp.setPrimaryEnable (random.nextBool());
        dsp.setSecondaryEnable (random.nextBool());
        dsp.setTransientLength (0.1f + random.nextFloat() * 9.9f);
        dsp.bandAudition.set (random.nextBool(), 20.0f + random.nextFloat() * 30000.0f,
                              0.1f + random.nextFloat() * 10.0f);
        dsp.freeAudition.set (random.nextBool(), 20.0f + random.nextFloat() * 20000.0f, 1.0f);
        dsp.setBypass (round % 97 == 0);
    }

    // Let the audio side adopt the last strategy before stopping it.
    dsp.setBypass (false);
    const int seen = blocksRun.load (std::memory_order_acquire);
    while (blocksRun.load (std::memory_order_acquire) < seen + 2)
        std::this_thread::yield();

    done.store (true, std::memory_order_release);
    audio.join();

    EXPECT_TRUE (allFinite.load());
    EXPECT_GE (blocksRun.load(), minimumBlocks);
}

#include "engine/VornalisAudioProcessor.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    // Copies into fixed storage, as the views do; counts blocks atomically for the check below.
    struct CountingSink final : IAudioDataSink, IGhostDataSink
    {
        CountingSink()
            : storage (2, 2048)
        {
        }
        void pushSamples (const juce::AudioBuffer<float>& b) override
        {
            storage.copyFrom (0, 0, b, 0, 0, juce::jmin (b.getNumSamples(), 2048));
            blocks.fetch_add (1, std::memory_order_relaxed);
        }
        void pushGhostSamples (const juce::AudioBuffer<float>& b) override { pushSamples (b); }
        void setSampleRate (double) override {}
        juce::AudioBuffer<float> storage;
        std::atomic<int> blocks{0};
    };
} // namespace

// The audio thread runs blocks while the message thread registers and removes sinks, flips
// reference listen, moves parameters and reads the statistics. Run under ThreadSanitizer.
TEST (ProcessorRace, SinkRegistrationAndParameterChangesWhileProcessing)
{
    VornalisAudioProcessor processor;
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    CountingSink sinks[4];
    std::atomic<bool> running{true};
    std::atomic<int> blocksRun{0}; // unlike the statistics, never reset

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (4, 256);
            juce::MidiBuffer midi;
            juce::Random random (7);
            while (running.load())
            {
                for (int ch = 0; ch < 4; ++ch)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (ch, i, random.nextFloat() - 0.5f);
                processor.processBlock (buffer, midi);
                blocksRun.fetch_add (1);
            }
        });

    auto setRaw = [&] (const char* id, float value)
    {
        auto* p = processor.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    };

    auto waitForBlocks = [&] (int atLeast)
    {
        for (int spins = 0; spins < 50'000'000 && blocksRun.load() < atLeast; ++spins)
            std::this_thread::yield();
    };

    double statsSeen = 0.0;
    for (int round = 0; round < 1000; ++round)
    {
        auto& sink = sinks[round % 4];
        processor.addDataSink (&sink);
        processor.setGhostDataSink (round % 3 == 0 ? &sinks[(round + 1) % 4] : nullptr);
        processor.referenceListen = (round % 2) == 0;
        setRaw ("gain", (float) (round % 70) - 60.0f);
        setRaw ("dryWet", (float) (round % 101));
        setRaw ("bypass", (float) (round % 5 == 0));
        setRaw ("outputPrimaryEnable", (float) (round % 2));
        setRaw ("transientLength", 0.1f + (float) (round % 10));
        setRaw ("testSignalEnable", (float) (round % 4 == 1));
        setRaw ("testSignalType", (float) (round % 5));
        statsSeen += processor.performanceStats.averageMs.load() + processor.getIntegratedLufs();
        if (round % 50 == 0)
            processor.performanceStats.reset();
        std::this_thread::yield();
        processor.removeDataSink (&sink);
        if (round % 100 == 0)
            waitForBlocks (blocksRun.load() + 1); // make sure both sides really overlap
    }

    waitForBlocks (blocksRun.load() + 2);
    running = false;
    audio.join();
    processor.setGhostDataSink (nullptr);
    EXPECT_TRUE (std::isfinite (statsSeen));
    EXPECT_GT (blocksRun.load(), 10);
}

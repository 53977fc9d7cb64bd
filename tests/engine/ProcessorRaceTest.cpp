#include "engine/VornalisAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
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

    // Holds the thread that hands it a rate, once armed, until released: a prepare stopped half way
    // through telling the sinks its rate.
    struct GateSink final : IAudioDataSink
    {
        void pushSamples (const juce::AudioBuffer<float>&) override {}
        void setSampleRate (double) override
        {
            if (!armed.load())
                return;

            entered = true;
            while (!released.load())
                std::this_thread::yield();
        }
        std::atomic<bool> armed{false}, entered{false}, released{false};
    };

    // A view's side of the rate: the last one handed to it wins.
    struct RateSink final : IAudioDataSink
    {
        void pushSamples (const juce::AudioBuffer<float>&) override {}
        void setSampleRate (double rate) override { lastRate.store (rate); }
        std::atomic<double> lastRate{0.0};
    };
} // namespace

// A view that registers while the host prepares on another thread ends at the rate of that
// prepare, not the one before: registering hands it the rate in the same step, so a prepare
// cannot fall between the rate a view starts with and its registration.
TEST (ProcessorRace, AViewRegisteredDuringAPrepareEndsAtThatPreparesRate)
{
    VornalisAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    GateSink gate;
    processor.addDataSink (&gate);
    gate.armed = true;

    std::thread host ([&] { processor.prepareToPlay (44100.0, 256); });
    while (!gate.entered.load())
        std::this_thread::yield();

    // The prepare is under way: it has stored its rate and holds the sinks while it hands it out.
    RateSink view;
    std::thread editor ([&] { processor.addDataSink (&view); });
    gate.released = true;
    host.join();
    editor.join();

    EXPECT_EQ (view.lastRate.load(), 44100.0);
    processor.removeDataSink (&view);
    processor.removeDataSink (&gate);
}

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

#include "engine/VornalisAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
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

    // A view that, when its registration hands it its first rate, has the host start a prepare at
    // another rate and gives that prepare ample time to run before taking the rate in: the prepare
    // falls between the registration and the rate the view starts with, unless both are one step.
    struct ViewRacedByAPrepare final : IAudioDataSink
    {
        static constexpr juce::uint32 prepareAllowanceMs = 1000;

        ViewRacedByAPrepare (std::function<void()> startPrepareOnHost, const std::atomic<bool>& prepareDone)
            : startPrepare (std::move (startPrepareOnHost))
            , prepared (prepareDone)
        {
        }
        void pushSamples (const juce::AudioBuffer<float>&) override {}
        void setSampleRate (double rate) override
        {
            if (!handedOver.exchange (true))
            {
                startPrepare();
                // Registering in one step holds the prepare back for good; otherwise it ends well within this.
                const auto end = juce::Time::getMillisecondCounter() + prepareAllowanceMs;
                while (!prepared.load() && juce::Time::getMillisecondCounter() < end)
                    std::this_thread::yield();
            }
            lastRate.store (rate);
        }
        std::function<void()> startPrepare;
        const std::atomic<bool>& prepared;
        std::atomic<bool> handedOver{false};
        std::atomic<double> lastRate{0.0};
    };
} // namespace

// A view that registers while the host prepares on another thread ends at the rate of that
// prepare, not the one before: registering hands it the rate in the same step, so a prepare
// cannot fall between its registration and the rate it starts with.
TEST (ProcessorRace, AViewRegisteredDuringAPrepareEndsAtThatPreparesRate)
{
    VornalisAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    std::thread host;
    std::atomic<bool> prepared{false};
    auto startPrepare = [&]
    {
        host = std::thread (
            [&]
            {
                processor.prepareToPlay (44100.0, 256);
                prepared = true;
            });
    };
    ViewRacedByAPrepare view (startPrepare, prepared);
    processor.addDataSink (&view);
    ASSERT_TRUE (view.handedOver.load()) << "registering after a prepare hands the view its rate";
    host.join();

    EXPECT_EQ (view.lastRate.load(), 44100.0) << "the view kept the rate of the prepare before";
    processor.removeDataSink (&view);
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

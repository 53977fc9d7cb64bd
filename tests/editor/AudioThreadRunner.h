#pragma once

#include "engine/VornalisAudioProcessor.h"

#include <atomic>
#include <thread>

// Plays the role of the host's audio thread: processBlock in a loop on a stereo sine with a
// stereo sidechain, until destroyed. Blocks run counts what has been processed so far.
class AudioThreadRunner final
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 256;

    explicit AudioThreadRunner (VornalisAudioProcessor& p)
        : processor (p)
    {
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
        processor.setBusesLayout (layout);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }

    ~AudioThreadRunner()
    {
        running.store (false);
        thread.join();
        processor.releaseResources();
    }

    /** Waits (yielding) until at least n more blocks have run. */
    void waitForBlocks (int n) const
    {
        const int target = blocks.load() + n;

        while (blocks.load() < target)
            std::this_thread::yield();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (4, blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;

        while (running.load())
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto s = (float) (0.5 * std::sin (phase));
                phase = std::fmod (phase + juce::MathConstants<double>::twoPi * 1000.0 / sampleRate,
                                   juce::MathConstants<double>::twoPi);

                for (int ch = 0; ch < 4; ++ch)
                    buffer.setSample (ch, i, ch < 2 ? s : 0.5f * s);
            }

            processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
    }

    VornalisAudioProcessor& processor;
    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::thread thread;
};

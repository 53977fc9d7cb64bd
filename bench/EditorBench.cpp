// vornalis-bench editor: the message thread's cost of the whole editor against the 60 Hz frame
// budget. The editor sits at 1100 x 600 (content units) on the real processor, which another thread
// feeds 48 kHz stereo material in real time; both side panels are open. Each frame runs every timer
// callback due in it (the views every frame, the footer's poll every other frame, the editor every
// twelfth; the hidden performance display's only does a repaint) and paints the whole editor into
// an image; the frame then waits for the next 16.7 ms boundary so the audio keeps its pace. The median over 300
// frames of the spectrum view and 300 of the oscilloscope view, divided by 16.7 ms, is the ratio of
// each view; the line of a UI scale is the larger one. The last line is UI scale 1.

#include "BenchRegistry.h"

#include "editor/VornalisAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace editorbench
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr double frameSeconds = 1.0 / 60.0;
    constexpr int warmUpFrames = 60;
    constexpr int timedFrames = 300;
    constexpr int footerPollEveryFrames = 2;
    constexpr int editorTickEveryFrames = 12;

    using Clock = std::chrono::steady_clock;

    // Plays a 220 Hz tone with a drifting stereo offset over noise, block by block at the pace of
    // the sample clock, as a host's audio thread would.
    class AudioFeeder
    {
    public:
        explicit AudioFeeder (VornalisAudioProcessor& p)
            : processor (p)
            , thread ([this] { run(); })
        {
        }

        ~AudioFeeder()
        {
            running.store (false);
            thread.join();
        }

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (juce::jmax (2, processor.getTotalNumInputChannels()), blockSize);
            juce::MidiBuffer midi;
            juce::Random random (20240611);
            const auto blockDuration = std::chrono::duration<double> (blockSize / sampleRate);
            auto next = Clock::now();
            long long sample = 0;

            while (running.load())
            {
                buffer.clear();

                for (int i = 0; i < blockSize; ++i, ++sample)
                {
                    const double t = (double) sample / sampleRate;
                    const double phase = juce::MathConstants<double>::twoPi * 220.0 * t;
                    const double drift = 0.6 * std::sin (juce::MathConstants<double>::twoPi * 0.25 * t);
                    buffer.setSample (0, i, (float) (0.5 * std::sin (phase) + 0.03 * (random.nextFloat() - 0.5f)));
                    buffer.setSample (1, i,
                                      (float) (0.4 * std::sin (phase + drift) + 0.03 * (random.nextFloat() - 0.5f)));
                }

                processor.processBlock (buffer, midi);
                next += std::chrono::duration_cast<Clock::duration> (blockDuration);
                std::this_thread::sleep_until (next);
            }
        }

        VornalisAudioProcessor& processor;
        std::atomic<bool> running{true};
        std::thread thread;
    };

    struct Editor
    {
        Editor()
        {
            processor.analytics.reset();
            processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
            editor = std::make_unique<VornalisAudioProcessorEditor> (processor);
            editor->showSidePanels (true, true);
        }

        ~Editor()
        {
            editor.reset();
            processor.releaseResources();
        }

        VornalisAudioProcessor processor;
        std::unique_ptr<VornalisAudioProcessorEditor> editor;
    };

    // Median share of a frame that the message thread spends on one view of the editor.
    double frameVsBudget (VornalisAudioProcessorEditor& editor, int viewMode)
    {
        editor.setViewMode (viewMode);
        editor.footerBar.setViewMode (viewMode);

        juce::Timer* everyFrame[]{&editor.spectrum, &editor.oscilloscope, &editor.stereoPanel, &editor.lufsPanel};
        for (auto* t : everyFrame)
            t->stopTimer();

        juce::Image target (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        std::vector<double> costs;
        costs.reserve ((size_t) timedFrames);
        auto frameStart = Clock::now();

        for (int frame = 0; frame < warmUpFrames + timedFrames; ++frame)
        {
            const auto start = Clock::now();

            for (auto* t : everyFrame)
                t->timerCallback();
            if (frame % footerPollEveryFrames == 0)
                editor.footerBar.applyPendingOutputEnables(); // the footer's poll
            if (frame % editorTickEveryFrames == 0)
                editor.runTimerTick();

            {
                juce::Graphics g (target);
                editor.paintEntireComponent (g, true);
            }

            const double cost = std::chrono::duration<double> (Clock::now() - start).count();

            if (frame >= warmUpFrames)
                costs.push_back (cost);

            frameStart += std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (frameSeconds));
            std::this_thread::sleep_until (frameStart);
        }

        std::nth_element (costs.begin(), costs.begin() + (long) costs.size() / 2, costs.end());
        return costs[costs.size() / 2] / frameSeconds;
    }

    double scaleVsBudget (float uiScale)
    {
        Editor e;
        e.editor->setUiScale (uiScale);
        AudioFeeder feeder (e.processor);

        const double spectrum = frameVsBudget (*e.editor, 0);
        const double scope = frameVsBudget (*e.editor, 1);
        std::printf ("editor_spectrum_frame_vs_budget_scale_%.2g: %.4f\n", (double) uiScale, spectrum);
        std::printf ("editor_scope_frame_vs_budget_scale_%.2g: %.4f\n", (double) uiScale, scope);
        return juce::jmax (spectrum, scope);
    }

    int run()
    {
        juce::ScopedJuceInitialiser_GUI gui;
        const double atScale15 = scaleVsBudget (1.5f);
        std::printf ("editor_frame_vs_budget_scale_1.5: %.4f (target <= 0.5)\n", atScale15);
        const double atScale1 = scaleVsBudget (1.0f);
        std::printf ("editor_frame_vs_budget: %.4f\n", atScale1);
        return 0;
    }

    const bench::Registrar registrar ("editor", run);
} // namespace editorbench

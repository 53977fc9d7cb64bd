#include "BenchRegistry.h"

#include "tools/SpectrumFeed.h"
#include "views/SpectrumAnalyzer.h"
#include "views/TargetCurve.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

// vornalis-bench spectrum-view: the analyser as the editor shows it at 1076 x 484 (FFT 8192,
// overlap 4, ghost on, peak hold on, a target curve and the four reference lines, solid fill,
// pointer hovering), fed 48 kHz stereo noise + sine through its FIFOs. One repetition is one
// 16 ms tick plus one full paint into an image, timed against the 60 Hz frame budget. The audio
// thread's pushes lie outside the timed span.
namespace
{
    constexpr int width = 1076, height = 484;
    constexpr double sampleRate = 48000.0;
    constexpr int samplesPerTick = 768; // 16 ms at 48 kHz
    constexpr double frameBudgetSeconds = 1.0 / 60.0;

    double threadCpuSeconds()
    {
        timespec t{};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    void tick (SpectrumAnalyzer& a)
    {
        static_cast<juce::Timer&> (a).timerCallback();
    }

    void feed (SpectrumAnalyzer& a, SpectrumFeed& main, SpectrumFeed& ghost, juce::AudioBuffer<float>& buffer)
    {
        main.fill (buffer, samplesPerTick);
        a.pushSamples (buffer);
        ghost.fill (buffer, samplesPerTick);
        a.pushGhostSamples (buffer);
    }

    juce::File writeTarget (const SpectrumAnalyzer& a)
    {
        auto primary = a.getPeakHold().primaryDb, secondary = a.getPeakHold().secondaryDb;
        for (auto* v : {&primary, &secondary})
            for (auto& db : *v)
                db -= 4.0f;
        auto file = juce::File::createTempFile ("json");
        file.replaceWithText (
            TargetCurve::toJson (primary, secondary, a.getFftSize(), a.getNumBins(), sampleRate, a.getAxis(), "M/S"));
        return file;
    }

    double viewVersusFrame (float scale, int repetitions)
    {
        SpectrumAnalyzer analyser;
        analyser.stopTimer();
        analyser.setFixedRenderScale (scale);
        analyser.setSize (width, height);
        analyser.setSampleRate (sampleRate);
        analyser.setFftOrder (13);
        analyser.setOverlap (4);
        analyser.setGhostVisible (true);
        analyser.setHoldEnabled (true);
        analyser.setSolidFill (true);
        for (int i = 0; i < SpectrumAnalyzer::numReferenceLines; ++i)
            analyser.setLineEnabled (i, true);

        SpectrumFeed main (1), ghost (2);
        ghost.sineHz = 180.0;
        ghost.noiseGain = 0.1f;
        juce::AudioBuffer<float> buffer (2, samplesPerTick);
        for (int i = 0; i < 120; ++i) // past the warm-up, hold and target filled
        {
            feed (analyser, main, ghost, buffer);
            tick (analyser);
        }
        const auto target = writeTarget (analyser);
        analyser.loadTargetCurveFile (target);
        target.deleteFile();

        const auto hoverAt = analyser.getPlotBounds().getCentre();
        analyser.mouseMove (juce::MouseEvent (
            juce::Desktop::getInstance().getMainMouseSource(), hoverAt, {}, juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation, 0.0f, 0.0f, 0.0f, &analyser, &analyser,
            juce::Time::getCurrentTime(), hoverAt, juce::Time::getCurrentTime(), 1, false));

        // RGB, as the backing image of an opaque window on Linux is.
        juce::Image image (juce::Image::RGB, juce::roundToInt (width * scale), juce::roundToInt (height * scale), true);
        const auto paintOnce = [&]
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            analyser.paintEntireComponent (g, true);
        };
        paintOnce(); // builds the grid image and caches at this scale

        // Wall time is what a frame costs; the thread's CPU time leaves out the waits a loaded machine adds.
        std::vector<double> times, cpuTimes, quietTimes, frameTimes; // all ticks; ticks without and with a frame
        cpuTimes.reserve ((size_t) repetitions);
        times.reserve ((size_t) repetitions);
        quietTimes.reserve ((size_t) repetitions);
        frameTimes.reserve ((size_t) repetitions);
        for (int rep = 0; rep < repetitions; ++rep)
        {
            feed (analyser, main, ghost, buffer);
            const auto framesBefore = analyser.getMainFrameCount() + analyser.getGhostFrameCount();
            const auto cpuStart = threadCpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            tick (analyser);
            paintOnce();
            const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            cpuTimes.push_back (threadCpuSeconds() - cpuStart);
            times.push_back (seconds);
            (analyser.getMainFrameCount() + analyser.getGhostFrameCount() > framesBefore ? frameTimes : quietTimes)
                .push_back (seconds);
        }
        const auto median = [] (std::vector<double>& v)
        {
            if (v.empty())
                return 0.0;
            std::nth_element (v.begin(), v.begin() + (long) v.size() / 2, v.end());
            return v[v.size() / 2];
        };
        const auto all = median (times);
        std::printf ("  scale %.0f: tick + paint %.3f ms (median of %d; CPU %.3f ms); with a frame %.3f ms (%d ticks), "
                     "without %.3f ms (%d ticks)\n",
                     scale, all * 1e3, repetitions, median (cpuTimes) * 1e3, median (frameTimes) * 1e3,
                     (int) frameTimes.size(), median (quietTimes) * 1e3, (int) quietTimes.size());

        return all / frameBudgetSeconds;
    }
} // namespace

static bench::Registrar reg ("spectrum-view",
                             []
                             {
                                 juce::ScopedJuceInitialiser_GUI juce;
                                 const auto scale2 = viewVersusFrame (2.0f, 300);
                                 const auto scale1 = viewVersusFrame (1.0f, 400);
                                 std::printf ("spectrum_view_vs_frame_scale2: %.3f\n", scale2);
                                 std::printf ("spectrum_view_vs_frame: %.3f\n", scale1);
                                 return 0;
                             });

#include "BenchRegistry.h"

#include "tools/SpectrumFeed.h"
#include "views/SpectrumAnalyzer.h"
#include "views/TargetCurve.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

        juce::Image image (juce::Image::ARGB, juce::roundToInt (width * scale), juce::roundToInt (height * scale),
                           true);
        const auto paintOnce = [&]
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            analyser.paintEntireComponent (g, true);
        };
        paintOnce(); // builds the grid image and caches at this scale

        std::vector<double> times;
        times.reserve ((size_t) repetitions);
        for (int rep = 0; rep < repetitions; ++rep)
        {
            feed (analyser, main, ghost, buffer);
            const auto start = std::chrono::steady_clock::now();
            tick (analyser);
            paintOnce();
            times.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        }
        std::nth_element (times.begin(), times.begin() + (long) times.size() / 2, times.end());
        const auto median = times[times.size() / 2];
        std::printf ("  scale %.0f: tick + paint %.3f ms (median of %d), frames analysed %d main, %d ghost\n", scale,
                     median * 1e3, repetitions, analyser.getMainFrameCount(), analyser.getGhostFrameCount());
        return median / frameBudgetSeconds;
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

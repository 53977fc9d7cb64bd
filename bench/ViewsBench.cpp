// vornalis-bench views: the message-thread cost of the analysis views against the 60 Hz frame
// budget. Each line is the median over many frames of one 16 ms tick (768 new samples of 48 kHz
// stereo pushed through the view's FIFO, then its timer callback) plus the paint that the tick
// asked for (the areas it repainted, as a window would paint them; the whole view for the views
// that repaint it all) into an image at the view's render scale, divided by 16.7 ms. The last line
// is the sum of the lines above it: the share of a frame that the views shown together take.

#include "BenchRegistry.h"

#include "engine/LoudnessMeter.h"
#include "views/AudioVisualizerBase.h"
#include "views/LufsMeterPanel.h"
#include "views/OscilloscopeView.h"
#include "views/StereoMeteringPanel.h"

#include "engine/ILufsSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace viewsbench
{
    constexpr double sampleRate = 48000.0;
    constexpr double frameBudgetSeconds = 1.0 / 60.0;
    constexpr int samplesPerTick = 768; // 16 ms at 48 kHz
    constexpr int materialSeconds = 4;
    constexpr int warmUpFrames = 60;
    constexpr int timedFrames = 600;

    // A 220 Hz tone panned a little left with a slowly drifting phase between the channels, over
    // uncorrelated noise 30 dB down: a goniometer figure with some width, every band busy.
    inline juce::AudioBuffer<float> makeMaterial()
    {
        const int length = (int) sampleRate * materialSeconds;
        juce::AudioBuffer<float> material (2, length);
        juce::Random random (20240611);
        for (int i = 0; i < length; ++i)
        {
            const double t = i / sampleRate;
            const double phase = 2.0 * juce::MathConstants<double>::pi * 220.0 * t;
            const double drift = 0.6 * std::sin (2.0 * juce::MathConstants<double>::pi * 0.25 * t);
            material.setSample (0, i, (float) (0.5 * std::sin (phase) + 0.03 * (random.nextFloat() - 0.5f)));
            material.setSample (1, i, (float) (0.4 * std::sin (phase + drift) + 0.03 * (random.nextFloat() - 0.5f)));
        }
        return material;
    }

    // What a visible view asks to repaint; a window would paint just that (JUCE tells the cached
    // image of a component on every repaint).
    struct DirtyRecorder final : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return all = true; }
        bool invalidate (const juce::Rectangle<int>& area) override { return dirty.add (area), true; }
        void releaseResources() override {}
        juce::RectangleList<int> dirty;
        bool all = false;
    };

    // Times tick + paint of a view that is also an IAudioDataSink, at the given size and render
    // scale. The scale comes from a transform on the view, which is what getRenderScale reads.
    // beforeBlock, when set, gets each block's first material index before the block is pushed
    // (to play a host transport along). paintWhole paints the whole view whatever the tick asked.
    // framesPerSample > 1 times runs of that many frames and takes the median of their means: for
    // a view whose ticks mostly repaint nothing, the median single frame would read 0.
    template <typename View>
    double tickAndPaintVsFrame (const char* what, View& view, const juce::AudioBuffer<float>& material, int width,
                                int height, float scale, const std::function<void (long long)>& beforeBlock = {},
                                bool paintWhole = false, int framesPerSample = 1)
    {
        view.stopTimer(); // ticks are driven by hand
        view.setSize (width, height);
        view.setTransform (juce::AffineTransform::scale (scale));
        view.setSampleRate (sampleRate);
        view.setVisible (true);
        auto* recorder = new DirtyRecorder(); // owned by the view
        view.setCachedComponentImage (recorder);

        juce::Image target (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                            juce::roundToInt ((float) height * scale), true);
        int position = 0;
        long long blocksPushed = 0;

        const auto frame = [&]
        {
            if (position + samplesPerTick > material.getNumSamples())
                position = 0;

            if (beforeBlock)
                beforeBlock (blocksPushed * samplesPerTick);
            ++blocksPushed;

            const float* channels[]{material.getReadPointer (0, position), material.getReadPointer (1, position)};
            const juce::AudioBuffer<float> block (const_cast<float* const*> (channels), 2, samplesPerTick);
            position += samplesPerTick;

            recorder->dirty.clear();
            recorder->all = paintWhole;
            view.pushSamples (block);
            static_cast<juce::Timer&> (view).timerCallback();

            if (!recorder->all && recorder->dirty.isEmpty())
                return;

            juce::Graphics g (target);
            g.addTransform (juce::AffineTransform::scale (scale));
            if (!recorder->all)
                g.reduceClipRegion (recorder->dirty);
            view.paintEntireComponent (g, false);
        };

        for (int i = 0; i < warmUpFrames; ++i)
            frame();

        const auto run = [&]
        {
            for (int i = 0; i < framesPerSample; ++i)
                frame();
        };
        const double seconds =
            bench::medianSeconds (run, std::max (1, timedFrames / framesPerSample)) / framesPerSample;
        view.setCachedComponentImage (nullptr);
        std::printf ("  %s %d x %d at scale %.0f: %.3f ms per tick + paint\n", what, width, height, (double) scale,
                     seconds * 1000.0);
        return seconds / frameBudgetSeconds;
    }

    // 120 bpm, eight bars per window (768000 samples), the host playing from a quarter of the way
    // into the period so that the timed frames pass its middle, spectral colouring on.
    inline double oscilloscopeSyncVsFrame (const juce::AudioBuffer<float>& material)
    {
        constexpr double bpm = 120.0, periodStartPpq = 64.0, startPpq = periodStartPpq + 8.0;
        const auto run = [&] (bool incremental, const char* what)
        {
            OscilloscopeView scope;
            scope.setVisible (true);
            scope.setBpm (bpm);
            scope.setTimeDivision (7);
            scope.setSpectralColouring (true);
            scope.setIncrementalSync (incremental);
            return tickAndPaintVsFrame (what, scope, material, 1076, 484, 2.0f,
                                        [&] (long long samplesBefore)
                                        {
                                            const auto samplesAfter = samplesBefore + samplesPerTick;
                                            scope.setTransportInfo (startPpq + samplesAfter / sampleRate * bpm / 60.0,
                                                                    true);
                                        });
        };

        const double fullRecompute = run (false, "oscilloscope, whole period every tick");
        std::printf ("  (%.4f of a frame when the whole elapsed period is recomputed and redrawn)\n", fullRecompute);
        return run (true, "oscilloscope");
    }

    inline double goniometerVsFrame (const juce::AudioBuffer<float>& material)
    {
        StereoMeteringPanel panel;
        return tickAndPaintVsFrame ("stereo panel", panel, material, 300, 600, 2.0f);
    }

    // The figures a real meter published after each block of the material, replayed tick by tick
    // as the panel would read them live, without timing the meter itself.
    struct ReplayedLufs final : ILufsSource
    {
        struct Figures
        {
            float shortTerm, integrated, psr, range, momentaryMax, shortTermMax, peakMax, plr;
        };

        explicit ReplayedLufs (const juce::AudioBuffer<float>& material)
        {
            LoudnessMeter meter;
            meter.prepare (sampleRate);
            for (int start = 0; start + samplesPerTick <= material.getNumSamples(); start += samplesPerTick)
            {
                const float* channels[]{material.getReadPointer (0, start), material.getReadPointer (1, start)};
                meter.process (juce::AudioBuffer<float> (const_cast<float* const*> (channels), 2, samplesPerTick));
                ticks.push_back ({meter.getShortTermLufs(), meter.getIntegratedLufs(), meter.getPsr(),
                                  meter.getLoudnessRange(), meter.getMomentaryMax(), meter.getShortTermMax(),
                                  meter.getPeakMax(), meter.getPlr()});
            }
        }

        void moveTo (long long sampleIndex) { now = (size_t) (sampleIndex / samplesPerTick) % ticks.size(); }

        float getShortTermLufs() const override { return ticks[now].shortTerm; }
        float getIntegratedLufs() const override { return ticks[now].integrated; }
        float getPsr() const override { return ticks[now].psr; }
        float getLoudnessRange() const override { return ticks[now].range; }
        float getMomentaryMax() const override { return ticks[now].momentaryMax; }
        float getShortTermMax() const override { return ticks[now].shortTermMax; }
        float getPeakMax() const override { return ticks[now].peakMax; }
        float getPlr() const override { return ticks[now].plr; }
        void requestReset() override {}

        std::vector<Figures> ticks;
        size_t now = 0;
    };

    inline double lufsPanelVsFrame (const juce::AudioBuffer<float>& material)
    {
        // The meter publishes every 100 ms: a run of 25 ticks spans four of its blocks.
        constexpr int ticksPerRun = 25;
        const auto run = [&] (bool paintWhole, const char* what)
        {
            ReplayedLufs source (material);
            LufsMeterPanel panel (&source);
            return tickAndPaintVsFrame (
                what, panel, material, 300, 600, 2.0f, [&] (long long samplesBefore) { source.moveTo (samplesBefore); },
                paintWhole, ticksPerRun);
        };

        const double whole = run (true, "loudness panel, painted whole every tick");
        std::printf ("  (%.4f of a frame when the whole panel is painted on every tick)\n", whole);
        return run (false, "loudness panel");
    }
} // namespace viewsbench

static bench::Registrar
    viewsMode ("views",
               []
               {
                   juce::ScopedJuceInitialiser_GUI juceRuntime;
                   const auto material = viewsbench::makeMaterial();
                   std::vector<std::pair<std::string, double>> lines;

                   // One line per view.
                   lines.push_back ({"oscilloscope_sync_vs_frame", viewsbench::oscilloscopeSyncVsFrame (material)});
                   lines.push_back ({"goniometer_vs_frame", viewsbench::goniometerVsFrame (material)});
                   lines.push_back ({"lufs_panel_vs_frame", viewsbench::lufsPanelVsFrame (material)});

                   double total = 0.0;
                   for (const auto& [name, ratio] : lines)
                   {
                       std::printf ("%s: %.4f\n", name.c_str(), ratio);
                       total += ratio;
                   }
                   std::printf ("views_vs_frame: %.4f\n", total);
                   return 0;
               });

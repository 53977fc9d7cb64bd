// The side panels on the views sheet: the stereo metering panel fed a wide tone over noise, and the
// loudness panel with the figures of a typical master and with no measurement yet.

#include "views/LufsMeterPanel.h"
#include "views/StereoMeteringPanel.h"

#include "GalleryRegistry.h"

#include <cmath>
#include <memory>

namespace
{
    // Feeds the loudness panel constant figures through ILufsSource. requestReset does nothing, so
    // the panel always reads the same eight values that the constructor stored.
    struct FixedLufsSource final : ILufsSource
    {
        FixedLufsSource (float st, float i, float p, float lra, float mMax, float stMax, float pkMax, float pl)
            : shortTerm (st)
            , integrated (i)
            , psr (p)
            , range (lra)
            , momentaryMax (mMax)
            , shortTermMax (stMax)
            , peakMax (pkMax)
            , plr (pl)
        {
        }

        float shortTerm, integrated, psr, range, momentaryMax, shortTermMax, peakMax, plr;

        float getShortTermLufs() const override { return shortTerm; }
        float getIntegratedLufs() const override { return integrated; }
        float getPsr() const override { return psr; }
        float getLoudnessRange() const override { return range; }
        float getMomentaryMax() const override { return momentaryMax; }
        float getShortTermMax() const override { return shortTermMax; }
        float getPeakMax() const override { return peakMax; }
        float getPlr() const override { return plr; }
        void requestReset() override {}
    };

    // The panel keeps a pointer to its source; the gallery keeps the sources for the whole run.
    FixedLufsSource masterFigures{-9.8f, -10.6f, 7.1f, 5.4f, -6.2f, -8.1f, -0.4f, 10.2f};
    // The figures for the "no measurement" entry.
    FixedLufsSource noFigures{-100.0f, -100.0f, 0.0f, -100.0f, -100.0f, -100.0f, -100.0f, 0.0f};

    constexpr int panelWidth = 300, panelHeight = 600;

    // The cast calls timerCallback through juce::Timer, where it is public, so this works even
    // when a panel declares its override private.
    template <typename Panel> void tick (Panel& panel)
    {
        static_cast<juce::Timer&> (panel).timerCallback();
    }

    // Scales the panel's cached images as the sheet is rendered; getRenderScale reads the transform.
    template <typename Panel> void setRenderScale (Panel& panel, float scale)
    {
        panel.setTransform (juce::AffineTransform::scale (scale));
    }

    std::unique_ptr<juce::Component> lufsPanel (ILufsSource& source, float scale, int width = panelWidth,
                                                int height = panelHeight)
    {
        auto panel = std::make_unique<LufsMeterPanel> (&source);
        // With the timer stopped, the panel only changes when tick is called, so each picture
        // depends only on the ticks given to it here.
        panel->stopTimer();
        // The transform is set before setSize, so when the panel is laid out it already sizes its
        // cached images for the render scale.
        setRenderScale (*panel, scale);
        panel->setSize (width, height);
        // A single tick pulls the fixed figures from the source into the panel before the
        // snapshot.
        tick (*panel);
        return panel;
    }

    // 440 Hz, the right channel lagging by 40 degrees and a little quieter, over uncorrelated
    // noise 26 dB down: an ellipse leaning slightly left with a haze around it.
    void feedWideTone (StereoMeteringPanel& panel)
    {
        constexpr double rate = 48000.0;
        // 40 blocks of 768 samples make 30720 samples, which is 0.64 s of audio at 48 kHz.
        constexpr int blockSize = 768, blocks = 40;
        juce::AudioBuffer<float> block (2, blockSize);
        // The fixed seed gives the same noise, and so the same picture, on every run.
        juce::Random random (7);
        panel.setSampleRate (rate);
        // One tick after the rate is set and before any samples arrive.
        tick (panel);

        for (int b = 0, n = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i, ++n)
            {
                // n keeps counting across blocks, so the sine continues without a jump at each
                // block boundary.
                const double phase = 2.0 * juce::MathConstants<double>::pi * 440.0 * n / rate;
                // nextFloat lies in [0, 1), so the noise on each channel stays within ±0.025
                // around the tone.
                block.setSample (0, i, (float) (0.55 * std::sin (phase) + 0.05 * (random.nextFloat() - 0.5f)));
                block.setSample (1, i, (float) (0.45 * std::sin (phase - 0.7) + 0.05 * (random.nextFloat() - 0.5f)));
            }
            panel.pushSamples (block);
            // A tick after each pushed block, as the panel's timer would fire between blocks while
            // audio plays.
            tick (panel);
        }
    }

    gallery::Registrar
        metersSection ("views", 40,
                       [] (std::vector<gallery::Entry>& entries)
                       {
                           entries.push_back ({"stereo panel wide tone", panelWidth, panelHeight,
                                               [] (float scale)
                                               {
                                                   auto panel = std::make_unique<StereoMeteringPanel>();
                                                   panel->stopTimer();
                                                   setRenderScale (*panel, scale);
                                                   panel->setSize (panelWidth, panelHeight);
                                                   feedWideTone (*panel);
                                                   return std::unique_ptr<juce::Component> (std::move (panel));
                                               }});
                           // The same feed as the entry above, in a panel only 200 px tall.
                           entries.push_back ({"stereo panel low", panelWidth, 200,
                                               [] (float scale)
                                               {
                                                   auto panel = std::make_unique<StereoMeteringPanel>();
                                                   panel->stopTimer();
                                                   setRenderScale (*panel, scale);
                                                   panel->setSize (panelWidth, 200);
                                                   feedWideTone (*panel);
                                                   return std::unique_ptr<juce::Component> (std::move (panel));
                                               }});
                           entries.push_back ({"loudness panel master", panelWidth, panelHeight,
                                               [] (float scale) { return lufsPanel (masterFigures, scale); }});
                           entries.push_back ({"loudness panel no measurement", panelWidth, panelHeight,
                                               [] (float scale) { return lufsPanel (noFigures, scale); }});
                           // Above the stereo panel in the editor's side column: the compact form.
                           entries.push_back ({"loudness panel compact", 180, 240, [] (float scale) {
                                                   // The size passed here matches the entry's 180 by
                                                   // 240, which the gallery sets again after make, so
                                                   // the panel keeps the layout it received under the
                                                   // render scale.
                                                   return lufsPanel (masterFigures, scale, 180, 240);
                                               }});
                       });
} // namespace

// The spectrum analyser on the views sheet, as a user meets it in the editor: sine over pink noise
// on the main input, a quieter sidechain as the ghost, peak hold, a saved target curve loaded back,
// the reference lines, and either the pointer over the plot or the two auditions.

#include "tools/SpectrumFeed.h"
#include "views/SpectrumAnalyzer.h"
#include "views/TargetCurve.h"

#include "GalleryRegistry.h"

namespace
{
    constexpr int width = 1076, height = 484;
    constexpr double sampleRate = 48000.0;
    constexpr int samplesPerTick = 768;

    void tick (SpectrumAnalyzer& a)
    {
        static_cast<juce::Timer&> (a).timerCallback();
    }

    juce::MouseEvent mouseAt (SpectrumAnalyzer& a, juce::Point<float> p, juce::ModifierKeys buttons = {})
    {
        const auto now = juce::Time::getCurrentTime();
        return {juce::Desktop::getInstance().getMainMouseSource(),
                p,
                buttons,
                juce::MouseInputSource::defaultPressure,
                juce::MouseInputSource::defaultOrientation,
                0.0f,
                0.0f,
                0.0f,
                &a,
                &a,
                now,
                p,
                now,
                1,
                false};
    }

    // Feeds a few seconds and loads, as the target, what the hold shows lowered by 6 dB with a
    // presence lift: a curve to match against that visibly differs from the traces.
    std::unique_ptr<SpectrumAnalyzer> makeAnalyser (float scale)
    {
        auto a = std::make_unique<SpectrumAnalyzer>();
        a->stopTimer();
        a->setFixedRenderScale (scale);
        a->setSize (width, height);
        a->setSampleRate (sampleRate);
        a->setGhostVisible (true);
        a->setHoldEnabled (true);
        a->setLineEnabled (0, true);
        a->setLineAnchorDb (0, -30.0f);
        a->setLineEnabled (1, true);
        a->setLineAnchorDb (1, -24.0f);
        a->setLineEnabled (3, true);
        a->setLineAnchorDb (3, -36.0f);

        SpectrumFeed main (7), ghost (8);
        main.sineHz = 440.0;
        ghost.sineHz = 2500.0;
        ghost.sineGain = 0.1f;
        ghost.noiseGain = 0.08f;
        juce::AudioBuffer<float> buffer;
        for (int i = 0; i < 200; ++i)
        {
            main.fill (buffer, samplesPerTick);
            a->pushSamples (buffer);
            ghost.fill (buffer, samplesPerTick);
            a->pushGhostSamples (buffer);
            tick (*a);
        }

        auto primary = a->getPeakHold().primaryDb, secondary = a->getPeakHold().secondaryDb;
        const auto binHz = sampleRate / a->getFftSize();
        for (size_t i = 0; i < primary.size(); ++i)
        {
            const auto octavesFrom3k = std::log2 (std::max (1.0, (double) i * binHz) / 3000.0);
            const auto lift = (float) (5.0 * std::exp (-octavesFrom3k * octavesFrom3k));
            primary[i] += lift - 6.0f;
            secondary[i] += lift - 6.0f;
        }
        const auto file = juce::File::createTempFile ("json");
        file.replaceWithText (TargetCurve::toJson (primary, secondary, a->getFftSize(), a->getNumBins(), sampleRate,
                                                   a->getAxis(), "M/S"));
        a->loadTargetCurveFile (file);
        file.deleteFile();
        return a;
    }

    const gallery::Registrar spectrumSection (
        "views", 10,
        [] (std::vector<gallery::Entry>& entries)
        {
            entries.push_back ({"SpectrumAnalyzer", width, height,
                                [] (float scale) -> std::unique_ptr<juce::Component> { return makeAnalyser (scale); },
                                [] (juce::Component& c)
                                {
                                    auto& a = static_cast<SpectrumAnalyzer&> (c);
                                    const auto plot = a.getPlotBounds();
                                    a.mouseMove (mouseAt (a, {plot.getX() + plot.getWidth() * 0.62f,
                                                              plot.getY() + plot.getHeight() * 0.45f}));
                                    // A few more ticks while hovering, so the readout's history bars show.
                                    SpectrumFeed main (9);
                                    main.sineHz = 440.0;
                                    juce::AudioBuffer<float> buffer;
                                    for (int i = 0; i < 12; ++i)
                                    {
                                        main.fill (buffer, samplesPerTick);
                                        a.pushSamples (buffer);
                                        tick (a);
                                    }
                                }});
            // Both auditions at once, which one mouse cannot hold, so that one picture shows the two
            // overlays and their order: "Low-Mid" pressed in the band strip, and a right press at
            // 5 kHz a third of the way down the plot (Q 6.8).
            entries.push_back (
                {"SpectrumAnalyzer auditions", width, height,
                 [] (float scale) -> std::unique_ptr<juce::Component> { return makeAnalyser (scale); },
                 [] (juce::Component& c)
                 {
                     auto& a = static_cast<SpectrumAnalyzer&> (c);
                     const auto plot = a.getPlotBounds();
                     const auto xOf = [&] (float hz)
                     { return plot.getX() + a.getAxis().toPosition (hz, plot.getWidth()); };
                     a.mouseDown (mouseAt (a, {xOf (420.0f), 11.0f}, juce::ModifierKeys::leftButtonModifier));
                     a.mouseDown (mouseAt (a, {xOf (5000.0f), plot.getY() + plot.getHeight() / 3.0f},
                                           juce::ModifierKeys::rightButtonModifier));
                 }});
            // The linear scale, where the low bands are too narrow for their names: only their
            // separators show; "Hi-Mid" is auditioned.
            entries.push_back (
                {"SpectrumAnalyzer linear", width, height,
                 [] (float scale) -> std::unique_ptr<juce::Component> { return makeAnalyser (scale); },
                 [] (juce::Component& c)
                 {
                     auto& a = static_cast<SpectrumAnalyzer&> (c);
                     a.setFrequencyScale (FrequencyAxis::linearScale);
                     const auto plot = a.getPlotBounds();
                     a.mouseDown (mouseAt (a, {plot.getX() + a.getAxis().toPosition (4000.0f, plot.getWidth()), 11.0f},
                                           juce::ModifierKeys::leftButtonModifier));
                 }});
        });
} // namespace

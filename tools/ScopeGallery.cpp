// The oscilloscope on the views sheet, fed real signals: a free-running sweep, host-synchronised
// capture, split view, spectral colouring, a steady sine with and without it, the transient/tonal
// split zoomed in, and the reference colours at raised brightness.

#include "views/OscilloscopeView.h"

#include "GalleryRegistry.h"

#include <cmath>
#include <functional>
#include <memory>

namespace
{
    // Logical size of every scope picture; makeScope sizes the view to it and paintOnce renders it
    // times the scale, so scale 2 gives a 1520 by 680 image.
    constexpr int scopeWidth = 760, scopeHeight = 340;
    constexpr double rate = 48000.0;
    constexpr double bpm = 120.0; // a quarter note is 24000 samples
    constexpr int maxBlock = 768; // one 16 ms tick at 48 kHz, as on screen
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    using Signal = std::function<std::pair<float, float> (long long)>;

    // A 110 Hz bass in both channels and a 1.76 kHz lead mostly on the left.
    std::pair<float, float> twoVoices (long long i)
    {
        // Sample index to seconds, so at 48 kHz index 24000 is t = 0.5.
        const double t = (double) i / rate;
        const auto bass = (float) (0.45 * std::sin (twoPi * 110.0 * t));
        // The lead's gain swings at 3 Hz between 0.25 × 0.2 = 0.05 and 0.25 × 1.0 = 0.25.
        const auto lead = (float) (0.25 * std::sin (twoPi * 1760.0 * t) * (0.6 + 0.4 * std::sin (twoPi * 3.0 * t)));
        // The bass is identical in both channels while the lead is added on the left and
        // subtracted at 0.3 on the right, so the channels differ by 1.3 times the lead; the left
        // peaks near 0.45 + 0.25 = 0.7.
        return {bass + lead, bass - 0.3f * lead};
    }

    // A low tone with noise bursts on every eighth note, decaying in 20 ms: low and high content
    // alternate along the window.
    std::pair<float, float> toneAndBursts (long long i)
    {
        const double t = (double) i / rate;
        const auto tone = (float) (0.35 * std::sin (twoPi * 82.0 * t));
        // Bursts restart every 0.25 s, an eighth note at 120 bpm.
        const double sinceBurst = std::fmod (t, 0.25);
        // A fresh generator seeded from the index makes each sample's noise depend on i alone, so
        // the signal is the same whatever order or block sizes it is read in.
        const auto noise = (float) (juce::Random ((juce::int64) i * 7919).nextFloat() * 2.0f - 1.0f);
        // Gated to the first 0.12 s of each period with a 20 ms decay: by 0.12 s the envelope is
        // 0.6 × e^-6, about 0.0015, so the gate cuts an already faint tail.
        const auto burst = sinceBurst < 0.12 ? (float) (0.6 * std::exp (-sinceBurst / 0.02)) * noise : 0.0f;
        return {tone + burst, tone + 0.8f * burst};
    }

    // The test-signal panel's sine: on screen it must be a solid band of one colour.
    std::pair<float, float> steadySine (long long i)
    {
        // 1 kHz at 48 kHz is exactly 48 samples per cycle.
        const auto v = (float) (0.5 * std::sin (twoPi * 1000.0 * (double) i / rate));
        return {v, v};
    }

    // Kick-like thumps (pitch falling from 150 to 50 Hz) over a sustained pad.
    std::pair<float, float> kicksOverPad (long long i)
    {
        const double t = (double) i / rate;
        // A kick every 0.125 s, a sixteenth note at 120 bpm.
        const double sinceKick = std::fmod (t, 0.125);
        // 150 Hz at the kick's start, falling towards 50 Hz with a 30 ms time constant: at 30 ms
        // it is 50 + 100 × e^-1, about 86.8 Hz.
        const double kickFreq = 50.0 + 100.0 * std::exp (-sinceKick / 0.03);
        // Amplitude starts at 0.8 and decays with a 50 ms time constant.
        const auto kick = (float) (0.8 * std::exp (-sinceKick / 0.05) * std::sin (twoPi * kickFreq * sinceKick));
        const auto pad = (float) (0.15 * std::sin (twoPi * 220.0 * t) + 0.1 * std::sin (twoPi * 330.0 * t));
        return {kick + pad, kick + pad};
    }

    // Pushes total samples in blocks of at most maxBlock with one timer tick after each, the
    // cadence of live playback; position carries over, so makeScope's second call continues the
    // signal. Total 30000 gives 39 blocks of 768 and one of 48. A negative hostStartPpq sends no
    // transport info.
    void feed (OscilloscopeView& view, const Signal& signal, long long& position, int total, double hostStartPpq = -1.0)
    {
        for (int done = 0; done < total;)
        {
            const int n = std::min (maxBlock, total - done);
            juce::AudioBuffer<float> block (2, n);
            for (int k = 0; k < n; ++k)
            {
                const auto [l, r] = signal (position + k);
                block.setSample (0, k, l);
                block.setSample (1, k, r);
            }
            // Advanced before the transport call, so the reported ppq is the position at the end
            // of this block.
            position += n;
            done += n;

            if (hostStartPpq >= 0.0)
                view.setTransportInfo (hostStartPpq + (double) position / rate * bpm / 60.0, true);

            view.pushSamples (block);
            // The view's timer is stopped in makeScope, so these calls are the only ticks it gets.
            static_cast<juce::Timer&> (view).timerCallback();
        }
    }

    // The trace cache is made by the first paint; later ticks draw into it as they would on screen.
    void paintOnce (OscilloscopeView& view, float scale)
    {
        // Physical pixels, rounded; the last argument clears the image to transparent.
        juce::Image scratch (juce::Image::ARGB, juce::roundToInt (scopeWidth * scale),
                             juce::roundToInt (scopeHeight * scale), true);
        juce::Graphics g (scratch);
        // The scale transform lets the view paint in its logical 760 by 340 coordinates.
        g.addTransform (juce::AffineTransform::scale (scale));
        view.paintEntireComponent (g, false);
    }

    // One entry's recipe: configure runs before any sample, then samplesBeforePaint samples, one
    // paint, then samplesAfterPaint more.
    struct Setup
    {
        std::function<void (OscilloscopeView&)> configure;
        Signal signal;
        // When true, feed reports a playing transport that starts at ppq 40.
        bool hostPlaying;
        int samplesBeforePaint, samplesAfterPaint;
    };

    std::unique_ptr<juce::Component> makeScope (float scale, const Setup& setup)
    {
        auto view = std::make_unique<OscilloscopeView>();
        // With the timer stopped, only feed's explicit ticks advance the view, so the picture does
        // not depend on wall-clock time.
        view->stopTimer();
        view->setTransform (juce::AffineTransform::scale (scale)); // getRenderScale reads the transform
        view->setSize (scopeWidth, scopeHeight);
        view->setVisible (true);
        view->setSampleRate (rate);
        view->setBpm (bpm);
        // Runs after rate and bpm are set and before any samples, so every sample fed sees these
        // settings.
        setup.configure (*view);

        long long position = 0;
        // -1 makes feed skip setTransportInfo entirely.
        const double startPpq = setup.hostPlaying ? 40.0 : -1.0;
        feed (*view, setup.signal, position, setup.samplesBeforePaint, startPpq);
        // Painting between the two feeds creates the trace cache, so the later ticks draw into it.
        paintOnce (*view, scale);
        feed (*view, setup.signal, position, setup.samplesAfterPaint, startPpq);
        return view;
    }

    void wheelZoom (OscilloscopeView& view, float deltaY, float atFraction)
    {
        // x = 40 + fraction × 698: fraction 0 puts the wheel at x 40, fraction 1 at x 738; y stays
        // at 100.
        const auto plotWidth = (float) (scopeWidth - 62);
        const juce::Point<float> at (40.0f + atFraction * plotWidth, 100.0f);
        const auto now = juce::Time::getCurrentTime();
        // The view is both event component and originator; one click, no drag.
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), at, {},
                                  juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                  0.0f, 0.0f, 0.0f, &view, &view, now, at, now, 1, false);
        // Value-initialised, so only deltaY is non-zero.
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = deltaY;
        view.mouseWheelMove (e, wheel);
    }

    const gallery::Registrar scopes (
        "views", 30,
        [] (std::vector<gallery::Entry>& entries)
        {
            // The factory keeps its own copy of setup, so each entry can build a fresh scope at
            // any scale later.
            const auto add = [&] (const char* name, Setup setup) {
                entries.push_back (
                    {name, scopeWidth, scopeHeight, [setup] (float scale) { return makeScope (scale, setup); }});
            };

            // 8000 samples before the first paint, then 30000 after: one quarter note of 24000
            // plus 6000.
            add ("Oscilloscope free-run mid-side", {[] (OscilloscopeView&) {}, twoVoices, false, 8000, 24000 + 6000});
            // 4000 plus 10400 samples, with the transport reported from ppq 40.
            add ("Oscilloscope synced left-right",
                 {[] (OscilloscopeView& v) { v.setChannelMode (1); }, twoVoices, true, 4000, 10400});
            add ("Oscilloscope split view", {[] (OscilloscopeView& v)
                                             {
                                                 v.setSplitView (true);
                                                 v.setVerticalScale (1.0f);
                                             },
                                             twoVoices, false, 8000, 9000});
            add ("Oscilloscope spectral colouring", {[] (OscilloscopeView& v)
                                                     {
                                                         v.setSpectralColouring (true);
                                                         v.setTimeDivision (3);
                                                     },
                                                     toneAndBursts, true, 8000, 24000});
            // The same timing as the free-run entry, so the two sine pictures differ only in
            // settings.
            add ("Oscilloscope 1 kHz sine", {[] (OscilloscopeView&) {}, steadySine, false, 8000, 24000 + 6000});
            add ("Oscilloscope 1 kHz sine coloured synced",
                 {[] (OscilloscopeView& v) { v.setSpectralColouring (true); }, steadySine, true, 4000, 24000 + 8000});
            add ("Oscilloscope transient-tonal zoom 4", {[] (OscilloscopeView& v)
                                                         {
                                                             v.setChannelMode (2);
                                                             v.setTimeDivision (3);
                                                             // Applied in configure, before any samples, with the
                                                             // wheel at the plot's left edge (fraction 0).
                                                             wheelZoom (v, 1.5f, 0.0f);
                                                         },
                                                         kicksOverPad, false, 8000, 40000});
            add ("Oscilloscope reference bright", {[] (OscilloscopeView& v)
                                                   {
                                                       v.setReferenceActive (true);
                                                       v.setBrightness (1.6f);
                                                   },
                                                   twoVoices, false, 8000, 12000});
        });
} // namespace

#pragma once

#include "views/OscilloscopeView.h"

#include <array>
#include <cmath>
#include <functional>

// Reads the oscilloscope's capture state and drives its timer by hand.
struct OscilloscopeViewProbe
{
    static void tick (OscilloscopeView& v) { static_cast<juce::Timer&> (v).timerCallback(); }
    static int writePos (const OscilloscopeView& v) { return v.writePos; }
    static int captureLength (const OscilloscopeView& v) { return v.captureLength; }
    static const std::vector<float>& primary (const OscilloscopeView& v) { return v.primaryCapture; }
    static const std::vector<float>& secondary (const OscilloscopeView& v) { return v.secondaryCapture; }
    static const std::vector<float>& primaryHue (const OscilloscopeView& v) { return v.primaryHue; }
    static int hueProgress (const OscilloscopeView& v) { return v.hueProgress; }
    static float zoom (const OscilloscopeView& v) { return v.zoom; }
    static float pan (const OscilloscopeView& v) { return v.pan; }
    static const juce::Image& traceImage (const OscilloscopeView& v) { return v.traceImage; }
    static std::array<juce::Colour, 4> traceColours (const OscilloscopeView& v)
    {
        return {v.primaryColour, v.secondaryColour, v.refPrimaryColour, v.refSecondaryColour};
    }
};

namespace scopetest
{
    constexpr double rate = 48000.0;
    constexpr int plotWidth = 1076, plotHeight = 484;
    constexpr int viewWidth = plotWidth + 62, viewHeight = plotHeight + 50;

    /** A visible view with its timer stopped, at 48 kHz, the plot 1076 x 484. */
    inline void prepare (OscilloscopeView& view)
    {
        view.stopTimer();
        view.setSize (viewWidth, viewHeight);
        view.setVisible (true);
        view.setSampleRate (rate);
    }

    using Signal = std::function<std::pair<float, float> (long long sampleIndex)>;

    /** Pushes `count` samples of the signal from `start` on and runs one tick; count < 8192. */
    inline void pushAndTick (OscilloscopeView& view, const Signal& signal, long long start, int count)
    {
        juce::AudioBuffer<float> block (2, count);
        for (int i = 0; i < count; ++i)
        {
            const auto [l, r] = signal (start + i);
            block.setSample (0, i, l);
            block.setSample (1, i, r);
        }
        view.pushSamples (block);
        OscilloscopeViewProbe::tick (view);
    }

    /** Feeds `total` samples in ticks of at most `perTick`. */
    inline void feed (OscilloscopeView& view, const Signal& signal, long long start, int total, int perTick = 4000)
    {
        for (int done = 0; done < total;)
        {
            const int n = std::min (perTick, total - done);
            pushAndTick (view, signal, start + done, n);
            done += n;
        }
    }

    inline Signal constant (float l, float r)
    {
        return [=] (long long) { return std::pair<float, float> (l, r); };
    }

    /** Two voices: a 110 Hz tone in both channels and a 1.76 kHz tone in the left only. */
    inline Signal twoVoices()
    {
        return [] (long long i)
        {
            const double t = (double) i / rate;
            const auto low = (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t));
            const auto high = (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 1760.0 * t));
            return std::pair<float, float> (low + high, low - 0.2f * high);
        };
    }
} // namespace scopetest

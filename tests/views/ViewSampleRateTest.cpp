#include "engine/LoudnessMeter.h"
#include "views/LufsMeterPanel.h"
#include "views/OscilloscopeView.h"
#include "views/SpectrumAnalyzer.h"
#include "views/StereoMeteringPanel.h"

#include "../ui/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace
{
    // Each view as the editor builds it, seen as the base that keeps the rate and as the sink the
    // processor hands the rate to.
    struct View
    {
        std::unique_ptr<AudioVisualizerBase> component;
        IAudioDataSink* sink;
    };

    template <typename T, typename... Args> View make (Args&&... args)
    {
        auto view = std::make_unique<T> (std::forward<Args> (args)...);
        auto* sink = static_cast<IAudioDataSink*> (view.get());
        return {std::move (view), sink};
    }

    void tick (AudioVisualizerBase& view)
    {
        static_cast<juce::Timer&> (view).timerCallback();
    }

    // Every view refuses a rate that is not finite or lies outside 1 Hz to 10 MHz (the refused
    // ones once overflowed integer sample counts or turned bin widths into NaN), and analyses
    // and paints on at the rate it had.
    TEST (ViewSampleRates, EveryViewRefusesAbsurdRatesAndKeepsWorking)
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        const struct
        {
            const char* name;
            double rate;
            bool usable;
        } rates[]{{"NaN", std::numeric_limits<double>::quiet_NaN(), false},
                  {"+inf", inf, false},
                  {"-inf", -inf, false},
                  {"1e300 Hz", 1.0e300, false},
                  {"just above 10 MHz", 10.0e6 * (1.0 + 1.0e-9), false},
                  {"0 Hz", 0.0, false},
                  {"half a hertz", 0.5, false},
                  {"1 Hz", 1.0, true},
                  {"192 kHz", 192000.0, true},
                  {"10 MHz", 10.0e6, true}};

        LoudnessMeter loudness;
        const std::pair<const char*, std::function<View()>> views[]{
            {"spectrum", [] { return make<SpectrumAnalyzer>(); }},
            {"oscilloscope", [] { return make<OscilloscopeView>(); }},
            {"stereo panel", [] { return make<StereoMeteringPanel>(); }},
            {"loudness panel", [&loudness] { return make<LufsMeterPanel> (&loudness); }},
        };

        juce::AudioBuffer<float> block (2, 4096);
        for (int i = 0; i < block.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                block.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (i * (ch + 1))));

        for (const auto& [viewName, makeView] : views)
            for (const auto& r : rates)
            {
                auto view = makeView();
                auto& component = *view.component;
                component.stopTimer();
                component.setSize (400, 300);
                view.sink->setSampleRate (48000.0);
                tick (component);

                view.sink->setSampleRate (r.rate);
                for (int t = 0; t < 4; ++t)
                {
                    view.sink->pushSamples (block);
                    tick (component);
                }
                controltest::render (component);

                EXPECT_EQ (component.getWindowSampleRate(), r.usable ? r.rate : 48000.0) << viewName << ", " << r.name;
            }
    }
} // namespace

// What a steady tone looks like on the oscilloscope: a band of one height and, with spectral
// colouring, one colour, at every window length, render scale and capture position.

#include "OscilloscopeViewProbe.h"

#include "../ui/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using Probe = OscilloscopeViewProbe;
    using namespace scopetest;

    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    constexpr int tickSamples = 768; // 16 ms at 48 kHz, as on screen

    Signal sine (double hz, float amplitude = 0.8f)
    {
        return [=] (long long i)
        {
            const auto v = (float) (amplitude * std::sin (twoPi * hz * (double) i / rate));
            return std::pair<float, float> (v, v);
        };
    }

    /** A view drawn at a render scale, as on a display of that scale: its caches are made at it. */
    void prepareAt (OscilloscopeView& view, float scale)
    {
        view.setTransform (juce::AffineTransform::scale (scale));
        prepare (view);
    }

    void renderAt (OscilloscopeView& view, float scale)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt (viewWidth * scale),
                           juce::roundToInt (viewHeight * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        view.paintEntireComponent (g, false);
    }

    /** Rows of the trace image's column x that the trace covers at least half: first and last, or
        (-1, -1) when none. */
    std::pair<int, int> coveredRows (const juce::Image& image, int x)
    {
        int first = -1, last = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() >= 128)
            {
                if (first < 0)
                    first = y;
                last = y;
            }
        return {first, last};
    }

    //==============================================================================
    struct BandCase
    {
        const char* name;
        double hz;
        int division; // 0 = 125 ms … 7 = 16 s at 120 bpm
        float scale;
    };

    void PrintTo (const BandCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class SteadyBand : public testing::TestWithParam<BandCase>
    {
    };

    // Columns narrower than a period each held part of it; where the sampling phase drifted
    // against the columns the band broke into blobs (about 35 for 1 kHz at 500 ms).
    TEST_P (SteadyBand, HasOneTopAndBottomInEveryColumn)
    {
        const auto& c = GetParam();
        OscilloscopeView view;
        prepareAt (view, c.scale);
        view.setTimeDivision (c.division);
        const auto tone = sine (c.hz);
        pushAndTick (view, tone, 0, tickSamples);
        renderAt (view, c.scale); // the trace cache that later ticks draw into, as on screen

        const int length = Probe::captureLength (view);
        feed (view, tone, tickSamples, length * 9 / 10 - tickSamples);

        const auto& image = Probe::traceImage (view);
        const float centre = image.getHeight() * 0.5f, edge = 0.8f * 0.75f * centre; // amplitude x scale
        const int expectedTop = juce::roundToInt (centre - edge);
        const int expectedBottom = juce::roundToInt (centre + edge) - 1;
        // A column at the capture's start or at the cursor has samples on one side only.
        const int margin = juce::roundToInt (3 * c.scale);
        const int cursorColumn = (int) ((double) Probe::writePos (view) / length * image.getWidth());

        int wrongColumns = 0, firstWrong = -1;
        std::pair<int, int> firstWrongRows;
        for (int x = margin; x < cursorColumn - margin; ++x)
        {
            const auto rows = coveredRows (image, x);
            if (std::abs (rows.first - expectedTop) > 1 || std::abs (rows.second - expectedBottom) > 1)
            {
                if (wrongColumns++ == 0)
                {
                    firstWrong = x;
                    firstWrongRows = rows;
                }
            }
        }

        EXPECT_EQ (wrongColumns, 0) << c.name << ": band rows " << expectedTop << " .. " << expectedBottom
                                    << "; first wrong column " << firstWrong << " covers " << firstWrongRows.first
                                    << " .. " << firstWrongRows.second;
    }

    INSTANTIATE_TEST_SUITE_P (Oscilloscope, SteadyBand,
                              testing::Values (BandCase{"1kHzAt500msScale1", 1000.0, 2, 1.0f},
                                               BandCase{"1kHzAt500msScale2", 1000.0, 2, 2.0f},
                                               BandCase{"1kHzAt500msScale1_5", 1000.0, 2, 1.5f},
                                               BandCase{"6kHzAt125msScale2", 6000.0, 0, 2.0f},
                                               BandCase{"2kHzAt1sScale1", 2000.0, 3, 1.0f},
                                               BandCase{"440HzAt2sScale2", 440.0, 4, 2.0f},
                                               BandCase{"82HzAt16sWiderThanAPeriod", 82.0, 7, 1.0f}),
                              [] (const auto& info) { return std::string (info.param.name); });

    //==============================================================================
    // Joining neighbouring columns must not move what happens once: a step and a one-sample click
    // stay where they are.
    TEST (Oscilloscope, StepAndImpulseStayWhereTheyAre)
    {
        constexpr long long stepAt = 7000, clickAt = 15000;
        const Signal signal = [] (long long i)
        {
            const float v = i == clickAt ? -0.9f : (i >= stepAt ? 0.5f : 0.0f);
            return std::pair<float, float> (v, v);
        };

        for (const float scale : {1.0f, 2.0f})
        {
            OscilloscopeView view;
            prepareAt (view, scale);
            view.setVerticalScale (1.0f);
            pushAndTick (view, signal, 0, tickSamples);
            renderAt (view, scale);
            feed (view, signal, tickSamples, 20000 - tickSamples);

            const auto& image = Probe::traceImage (view);
            const double columnsPerSample = (double) image.getWidth() / Probe::captureLength (view);
            const float centre = image.getHeight() * 0.5f;
            const int stepRow = juce::roundToInt (centre - 0.5f * centre),
                      clickRow = juce::roundToInt (centre + 0.9f * centre) - 1;
            const double tolerance = 2.0 * scale; // logical pixels either side

            int firstAtStep = -1;
            int clickFirst = -1, clickLast = -1;
            for (int x = 0; x < (int) (20000 * columnsPerSample) - 2; ++x)
            {
                const auto [top, bottom] = coveredRows (image, x);
                if (firstAtStep < 0 && top >= 0 && top <= stepRow + 1)
                    firstAtStep = x;
                if (bottom >= clickRow - 1)
                {
                    clickFirst = clickFirst < 0 ? x : clickFirst;
                    clickLast = x;
                }
            }

            EXPECT_NEAR (firstAtStep, stepAt * columnsPerSample, tolerance) << "step, scale " << scale;
            EXPECT_NEAR (clickFirst, clickAt * columnsPerSample, tolerance) << "click starts, scale " << scale;
            EXPECT_NEAR (clickLast, clickAt * columnsPerSample, tolerance) << "click ends, scale " << scale;
        }
    }

    //==============================================================================
    struct HueCase
    {
        const char* name;
        double hz;
        bool hostPlaying;
        double bpm;
        int division;
    };

    void PrintTo (const HueCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class SteadyHue : public testing::TestWithParam<HueCase>
    {
    };

    /** The hue of a long stretch of the tone, away from any edge. */
    float toneHue (double hz)
    {
        std::vector<float> tone (8192);
        const auto signal = sine (hz);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = signal ((long long) i).first;
        SpectralColourAnalyzer analyzer;
        return analyzer.hueAt (tone.data(), (int) tone.size(), 4096, rate);
    }

    // The colour windows at the capture's ends were padded with zeros: a steady tone came out blue at
    // both ends and cyan in the middle. While the host plays, the period's end was never drawn.
    TEST_P (SteadyHue, OneHueInEveryColumn)
    {
        const auto& c = GetParam();
        OscilloscopeView view;
        prepare (view);
        view.setChannelMode (1); // the tone in both traces
        view.setSpectralColouring (true);
        view.setBpm (c.bpm);
        view.setTimeDivision (c.division);
        const auto tone = sine (c.hz);
        const double ppqPerSample = c.bpm / 60.0 / rate;

        const auto tick = [&] (long long fed)
        {
            if (c.hostPlaying)
                view.setTransportInfo ((double) (fed + tickSamples) * ppqPerSample, true);
            pushAndTick (view, tone, fed, tickSamples);
        };

        tick (0);
        controltest::render (view);
        const long long total = (long long) (2.5 * Probe::captureLength (view));
        for (long long fed = tickSamples; fed < total; fed += tickSamples)
            tick (fed);

        const auto& image = Probe::traceImage (view);
        const float expected = toneHue (c.hz);
        int worstColumn = -1, undrawn = 0;
        float worstHue = expected;

        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto [top, bottom] = coveredRows (image, x);
            if (top < 0)
            {
                // The column at the cursor waits for the samples after it.
                ++undrawn;
                continue;
            }
            const float hue = image.getPixelAt (x, (top + bottom) / 2).getHue();
            if (std::abs (hue - expected) > std::abs (worstHue - expected))
            {
                worstHue = hue;
                worstColumn = x;
            }
        }

        EXPECT_LE (undrawn, 1) << c.name;
        EXPECT_NEAR (worstHue, expected, 0.01f) << c.name << ": column " << worstColumn << " of " << image.getWidth();
    }

    INSTANTIATE_TEST_SUITE_P (Oscilloscope, SteadyHue,
                              testing::Values (HueCase{"FreeRun82Hz", 82.0, false, 120.0, 2},
                                               HueCase{"FreeRun1kHz", 1000.0, false, 120.0, 2},
                                               HueCase{"FreeRun6kHz", 6000.0, false, 120.0, 2},
                                               HueCase{"FreeRun1kHzAt97Bpm", 1000.0, false, 97.0, 2},
                                               HueCase{"Synced82Hz", 82.0, true, 120.0, 2},
                                               HueCase{"Synced1kHz", 1000.0, true, 120.0, 2},
                                               HueCase{"Synced6kHz", 6000.0, true, 120.0, 2},
                                               HueCase{"Synced1kHzSixteenthAt200Bpm", 1000.0, true, 200.0, 0}),
                              [] (const auto& info) { return std::string (info.param.name); });

    //==============================================================================
    struct PeriodEndCase
    {
        const char* name;
        double bpm;
        int division;
    };

    // A block was coloured once the playhead passed its centre by half a window, which it never
    // does near the period's end: the last blocks (8 % of a quarter at 120 bpm, 43 % of a sixteenth
    // at 200 bpm) took the colour of earlier material. Each period here ends in a 6 kHz burst after
    // a low tone; the burst's columns must show a colour of their own.
    TEST (Oscilloscope, APeriodsLastBlocksTakeTheirOwnColour)
    {
        const PeriodEndCase cases[]{
            {"quarter at 120 bpm", 120.0, 2}, {"sixteenth at 120 bpm", 120.0, 0}, {"sixteenth at 200 bpm", 200.0, 0}};
        constexpr int burstSamples = OscilloscopeView::hueBlockSamples;
        const float lowHue = toneHue (82.0), highHue = toneHue (6000.0);

        for (const auto& c : cases)
        {
            OscilloscopeView view;
            prepare (view);
            view.setSpectralColouring (true);
            view.setBpm (c.bpm);
            view.setTimeDivision (c.division);
            pushAndTick (view, constant (0.0f, 0.0f), 0, 1); // adopts the rate and sizes the capture
            const int period = Probe::captureLength (view);
            const Signal signal = [period] (long long i)
            {
                const bool burst = i % period >= period - burstSamples;
                const auto v = (float) (0.6 * std::sin (twoPi * (burst ? 6000.0 : 82.0) * (double) i / rate));
                return std::pair<float, float> (v, v);
            };

            // The host plays from the start of a period; the picture is read early in the third one,
            // with the second period complete to the right of the cursor.
            const double ppqPerSample = c.bpm / 60.0 / rate;
            controltest::render (view);
            long long fed = 0;
            while (fed < 2 * period + tickSamples)
            {
                view.setTransportInfo ((double) (fed + tickSamples) * ppqPerSample, true);
                pushAndTick (view, signal, fed, tickSamples);
                fed += tickSamples;
            }

            const auto& image = Probe::traceImage (view);
            const double columnsPerSample = (double) image.getWidth() / period;
            // The burst's columns, short of the block edge where the low tone's colour blends in.
            const int firstColumn = (int) std::ceil ((period - burstSamples / 2) * columnsPerSample);
            const int lastColumn = (int) ((period - 16) * columnsPerSample);
            ASSERT_GT (Probe::writePos (view), 0) << c.name;
            ASSERT_LT (Probe::writePos (view), period - 2 * burstSamples) << c.name;

            for (int x = firstColumn; x <= lastColumn; ++x)
            {
                const auto [top, bottom] = coveredRows (image, x);
                ASSERT_GE (top, 0) << c.name << ": column " << x << " not drawn";
                const float hue = image.getPixelAt (x, (top + bottom) / 2).getHue();
                EXPECT_GT (hue, 0.5f * (lowHue + highHue)) << c.name << ": column " << x << " of " << image.getWidth()
                                                           << "; low tone " << lowHue << ", burst " << highHue;
            }
        }
    }
} // namespace

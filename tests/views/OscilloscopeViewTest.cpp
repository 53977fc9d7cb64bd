/*
 * Tests the oscilloscope view through its public setters, mouse handlers and paint path, reading
 * its private capture state through the probe and advancing it with a hand-driven timer tick after
 * each pushed block. Most tests prepare a view at 48 kHz with the timer stopped, feed samples with
 * pushAndTick or feed, and render once to create the trace image that later ticks draw into.
 * Parameterised suites cover capture length from tempo, division and rate, cursor placement from
 * the host position, non-finite samples, incremental against full drawing, hues in free-run
 * against host-synced mode, theme contrast, and allocations per tick counted through sanitizer
 * malloc hooks.
 */
#include "OscilloscopeViewProbe.h"

#include "../ui/ControlTestSupport.h"
#include "ui/HintManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Declared weak so the binary still links without a sanitizer runtime; the function's address is
// then null and TickAllocations skips itself.
extern "C" __attribute__ ((weak)) int
__sanitizer_install_malloc_and_free_hooks (void (*malloc_hook) (const volatile void*, size_t),
                                           void (*free_hook) (const volatile void*));

namespace
{
    using Probe = OscilloscopeViewProbe;
    using namespace scopetest;

    // Used both as a tempo and as a host position, to check that a NaN leaves the previous value
    // in force.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();

    //==============================================================================
    struct LengthCase
    {
        // One capture-length case: tempo, division index and sample rate go in; the window in
        // milliseconds and the capture in samples are expected out, and name labels the gtest
        // instance.
        const char* name;
        double bpm;
        int division;
        double sampleRate;
        float expectedMs;
        int expectedCapture;
    };

    // Prints only the case name, so gtest's failure output names the case instead of dumping the
    // struct's bytes.
    void PrintTo (const LengthCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class CaptureLength : public testing::TestWithParam<LengthCase>
    {
    };

    TEST_P (CaptureLength, FollowsTempoDivisionAndRateWithinTheRing)
    {
        const auto& c = GetParam();
        OscilloscopeView view;
        prepare (view);
        pushAndTick (view, constant (0.1f, 0.1f), 0, 512); // adopts 48 kHz
        // Set after the first tick, so a zero or negative rate here must leave the 48 kHz already
        // adopted in force.
        view.setSampleRate (c.sampleRate);
        view.setBpm (c.bpm);
        view.setTimeDivision (c.division);
        // The second tick applies the new tempo, division and rate before the checks read them.
        pushAndTick (view, constant (0.1f, 0.1f), 0, 512);

        EXPECT_NEAR (view.getWindowLengthMs(), c.expectedMs, 1.0e-3f) << c.name;
        EXPECT_EQ (Probe::captureLength (view), c.expectedCapture) << c.name;
    }

    // Worked numbers: at 120 bpm a beat lasts 500 ms, so division 2 gives 24000 samples at 48 kHz,
    // and division 7 gives 32 beats, 16000 ms and 768000 samples. At 20 bpm the same 32 beats last
    // 96000 ms, 4608000 samples, held at the ring's 1048576. Tempos 10 and 0 act as 20 bpm, 3000
    // ms a beat. Division 9 acts as 7 and -3 gives 125 ms. At 10 MHz, 16000 ms would need
    // 160000000 samples, again held at 1048576.
    INSTANTIATE_TEST_SUITE_P (
        Oscilloscope, CaptureLength,
        testing::Values (LengthCase{"QuarterAt120", 120.0, 2, 48000.0, 500.0f, 24000},
                         LengthCase{"EightBarsAt120", 120.0, 7, 48000.0, 16000.0f, 768000},
                         LengthCase{"EightBarsAt20CappedAtTheRing", 20.0, 7, 48000.0, 96000.0f, 1048576},
                         LengthCase{"TempoBelow20Raised", 10.0, 2, 48000.0, 3000.0f, 144000},
                         LengthCase{"TempoZeroRaised", 0.0, 2, 48000.0, 3000.0f, 144000},
                         LengthCase{"TempoNaNIgnored", nan, 2, 48000.0, 500.0f, 24000},
                         LengthCase{"DivisionAboveTableLimited", 120.0, 9, 48000.0, 16000.0f, 768000},
                         LengthCase{"DivisionBelowTableLimited", 120.0, -3, 48000.0, 125.0f, 6000},
                         LengthCase{"ZeroRateKeepsTheLastRate", 120.0, 2, 0.0, 500.0f, 24000},
                         LengthCase{"NegativeRateKeepsTheLastRate", 120.0, 2, -48000.0, 500.0f, 24000},
                         LengthCase{"HighestRateCappedWithoutOverflow", 120.0, 7, 10.0e6, 16000.0f, 1048576}),
        [] (const auto& info) { return std::string (info.param.name); });

    TEST (Oscilloscope, TempoChangesBelowAHundredthAreIgnored)
    {
        OscilloscopeView view;
        // No prepare is needed here: 120.005 lies within a hundredth of the default 120 bpm, so
        // the window stays at one beat of 500 ms, and 240 bpm halves it.
        view.setBpm (120.005);
        EXPECT_FLOAT_EQ (view.getWindowLengthMs(), 500.0f);
        view.setBpm (240.0);
        EXPECT_FLOAT_EQ (view.getWindowLengthMs(), 250.0f);
    }

    //==============================================================================
    TEST (Oscilloscope, FreeRunWrapsTheCursorAndWritesBothPieces)
    {
        OscilloscopeView view;
        prepare (view);
        // The capture is 24000 long at the default tempo and division, so 23500 samples leave the
        // cursor 500 short of the end.
        feed (view, constant (0.25f, 0.25f), 0, 23500); // mid 0.25, side 0
        ASSERT_EQ (Probe::writePos (view), 23500);
        controltest::render (view); // builds the trace image

        // Of these 800 samples, 500 fill positions 23500 to 23999 and the other 300 wrap to
        // positions 0 to 299, so the cursor ends at 300.
        pushAndTick (view, constant (0.5f, -0.5f), 23500, 800); // mid 0, side 0.5

        EXPECT_EQ (Probe::writePos (view), 300);
        const auto& side = Probe::secondary (view);
        EXPECT_FLOAT_EQ (side[23500], 0.5f);
        EXPECT_FLOAT_EQ (side[23999], 0.5f);
        EXPECT_FLOAT_EQ (side[0], 0.5f);
        EXPECT_FLOAT_EQ (side[299], 0.5f);
        EXPECT_FLOAT_EQ (side[300], 0.0f) << "positions past the cursor keep the previous sweep";

        // Side 0.5 at vertical scale 0.75 lies 90.75 px above the centre: both ends of the image show it.
        const auto& image = Probe::traceImage (view);
        // Row 151: the centre row 242 less the rounded 90.75 px.
        const int sideRow = plotHeight / 2 - 91;
        // Three columns in from either edge lie in the two freshly written pieces; the middle
        // column shows positions near 12000, whose side is still 0 from the earlier sweep, so row
        // 151 must be empty there.
        EXPECT_GT (image.getPixelAt (image.getWidth() - 3, sideRow).getAlpha(), 0) << "end piece not drawn";
        EXPECT_GT (image.getPixelAt (3, sideRow).getAlpha(), 0) << "start piece not drawn";
        EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, sideRow).getAlpha(), 0) << "middle redrawn";
    }

    // Drawn a tick at a time, the free-running sweep must show the picture of one drawing of the
    // whole capture: no column left empty where one tick's columns meet the next's.
    TEST (Oscilloscope, FreeRunTicksDrawWhatOneFullDrawingDoes)
    {
        OscilloscopeView view;
        prepare (view);
        view.setSplitView (true);
        // One tick of 768 samples before the first render so that the image exists; the later
        // ticks of 768 then draw their columns into it.
        pushAndTick (view, twoVoices(), 0, 768);
        controltest::render (view); // makes the trace image that later ticks draw into
        feed (view, twoVoices(), 768, 20000 - 768, 768);

        // createCopy takes separate pixels; a plain juce::Image copy shares its pixel data, which
        // a redraw into the same image would change.
        const auto incremental = Probe::traceImage (view).createCopy();
        view.setBrightness (1.0f); // same picture, drawn anew at the next paint
        controltest::render (view);
        const auto& full = Probe::traceImage (view);

        // Columns short of the cursor's: the newest one still waits for the samples beyond it.
        const int columns = (int) (20000.0 / 24000.0 * full.getWidth()) - 1;
        // 20000 of 24000 positions span 896.67 of 1076 columns, truncated to 896; one fewer leaves
        // columns 0 to 894 compared.
        for (int x = 0; x < columns; ++x)
            for (int y = 0; y < full.getHeight(); ++y)
                ASSERT_EQ (incremental.getPixelAt (x, y), full.getPixelAt (x, y)) << "column " << x << ", row " << y;
    }

    //==============================================================================
    struct PositionCase
    {
        // The host position in quarter notes, and the cursor expected after one tick played from
        // it.
        const char* name;
        double ppq;
        int expectedCursor;
    };

    void PrintTo (const PositionCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class HostPosition : public testing::TestWithParam<PositionCase>
    {
    };

    // 120 bpm, a quarter note per window, 48 kHz: 24000 samples per period.
    TEST_P (HostPosition, PlacesTheCursorWithinThePeriod)
    {
        const auto& c = GetParam();
        OscilloscopeView view;
        prepare (view);
        // Playing from c.ppq. The expected cursor is the fractional part of ppq times 24000 (10.5
        // gives 12000, -0.25 wraps to 0.75 and 18000), not moved on by the 1024 samples pushed.
        view.setTransportInfo (c.ppq, true);
        pushAndTick (view, constant (0.1f, 0.1f), 0, 1024);

        EXPECT_EQ (Probe::writePos (view), c.expectedCursor) << c.name;
    }

    // NaN and infinity give no usable fraction, so the cursor holds at 0, where a fresh view
    // starts.
    INSTANTIATE_TEST_SUITE_P (
        Oscilloscope, HostPosition,
        testing::Values (PositionCase{"HalfWayAt10_5", 10.5, 12000}, PositionCase{"PeriodStart", 11.0, 0},
                         PositionCase{"NegativePositionWraps", -0.25, 18000}, PositionCase{"NaNPositionHolds", nan, 0},
                         PositionCase{"InfinitePositionHolds", std::numeric_limits<double>::infinity(), 0}),
        [] (const auto& info) { return std::string (info.param.name); });

    TEST (Oscilloscope, PictureHoldsWhenTheHostStops)
    {
        OscilloscopeView view;
        prepare (view);
        // Fraction 0.25 of the 24000-sample period puts the cursor at 6000.
        view.setTransportInfo (10.25, true);
        pushAndTick (view, constant (0.25f, 0.25f), 0, 6000);
        controltest::render (view);

        const auto cursor = Probe::writePos (view);
        // Copies the vector by value, so later writes into the capture cannot change this
        // reference.
        const auto captured = Probe::primary (view);
        const auto picture = Probe::traceImage (view).createCopy();

        // Stopped at a new position: the following 20000 samples must move neither the cursor, nor
        // the capture, nor the image.
        view.setTransportInfo (10.5, false);
        feed (view, constant (-0.75f, 0.5f), 6000, 20000);

        EXPECT_EQ (Probe::writePos (view), cursor);
        EXPECT_EQ (Probe::primary (view), captured);
        const juce::Image::BitmapData before (picture, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData after (Probe::traceImage (view), juce::Image::BitmapData::readOnly);
        // Compares lineStride times height bytes, the whole bitmap of the copy, against the
        // current image in one block.
        EXPECT_EQ (std::memcmp (before.data, after.data, (size_t) before.lineStride * (size_t) before.height), 0);
    }

    //==============================================================================
    TEST (Oscilloscope, WheelZoomsAroundThePointerAndDragPansWithinLimits)
    {
        OscilloscopeView view;
        prepare (view);
        // Centre of the plot, whose top-left corner lies at (40, 24) in the view.
        const float midX = 40.0f + plotWidth / 2.0f, midY = 24.0f + plotHeight / 2.0f;

        juce::MouseWheelDetails wheel{};
        // A wheel delta of 0.5 gives zoom 2. At the plot's centre the visible half stays centred,
        // so its start, pan, is 0.25 of the capture.
        wheel.deltaY = 0.5f;
        view.mouseWheelMove (controltest::eventAt (view, midX, midY), wheel);
        EXPECT_FLOAT_EQ (Probe::zoom (view), 2.0f);
        EXPECT_FLOAT_EQ (Probe::pan (view), 0.25f);

        // Dragging right by the plot width at zoom 2 moves the view back by half the capture, limited at 0.
        view.mouseDown (controltest::eventAt (view, midX - 300.0f, midY));
        // At zoom 2 a drag of one plot width spans half the capture: 0.25 - 0.5 gives -0.25, which
        // is held at 0.
        view.mouseDrag (controltest::eventAt (view, midX - 300.0f + plotWidth, midY));
        view.mouseUp (controltest::eventAt (view, midX - 300.0f + plotWidth, midY));
        EXPECT_FLOAT_EQ (Probe::pan (view), 0.0f);

        // Outside the plot the wheel does nothing.
        view.mouseWheelMove (controltest::eventAt (view, 10.0f, midY), wheel);
        // x = 10 lies in the 40 px margin to the left of the plot.
        EXPECT_FLOAT_EQ (Probe::zoom (view), 2.0f);
    }

    TEST (Oscilloscope, HoverPushesItsHintAndLeavingRemovesIt)
    {
        HintManager hints;
        OscilloscopeView view;
        // The view reports hovering to this manager. After leaving, the count must be 0, so no
        // stale hint remains.
        view.hintManager = &hints;
        view.mouseEnter (controltest::eventAt (view, 100.0f, 100.0f));
        EXPECT_EQ (hints.getCurrentHint().key, "KEY | SCROLL");
        EXPECT_EQ (hints.getCurrentHint().description, "X: Split  |  Wheel: Zoom");
        view.mouseExit (controltest::eventAt (view, 100.0f, 100.0f));
        EXPECT_EQ (hints.getNumHints(), 0u);
    }

    //==============================================================================
    struct SampleCase
    {
        // channelMode 0, 1 and 2 are the modes the case names call mid/side, left/right and
        // transient/tonal. The expected values are read at capture position 100.
        const char* name;
        int channelMode;
        float left, right;
        float expectedPrimary, expectedSecondary;
    };

    void PrintTo (const SampleCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class NonFiniteSamples : public testing::TestWithParam<SampleCase>
    {
    };

    TEST_P (NonFiniteSamples, CountAsZeroInTracesAndHues)
    {
        const auto& c = GetParam();
        OscilloscopeView view;
        prepare (view);
        view.setChannelMode (c.channelMode);
        // Spectral colouring is on so that the hue analysis also sees the non-finite input.
        view.setSpectralColouring (true);
        feed (view, constant (c.left, c.right), 0, 3000);

        EXPECT_FLOAT_EQ (Probe::primary (view)[100], c.expectedPrimary) << c.name;
        EXPECT_FLOAT_EQ (Probe::secondary (view)[100], c.expectedSecondary) << c.name;

        // The envelopes of the transient/tonal split must not keep a NaN: finite input afterwards
        // gives finite components again.
        feed (view, constant (0.5f, 0.5f), 3000, 3000);
        // Checks every element of both traces and of the primary hues.
        for (const auto* v : {&Probe::primary (view), &Probe::secondary (view), &Probe::primaryHue (view)})
            EXPECT_TRUE (std::all_of (v->begin(), v->end(), [] (float x) { return std::isfinite (x); })) << c.name;
    }

    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float fnan = std::numeric_limits<float>::quiet_NaN();

    // In mid/side, mid is (L + R) / 2 and side is (L - R) / 2, with a non-finite input read as 0.
    // A NaN left with right 0.5 gives 0.25 and -0.25. Left 0.5 with right -inf gives 0.25 and
    // 0.25.
    INSTANTIATE_TEST_SUITE_P (Oscilloscope, NonFiniteSamples,
                              testing::Values (SampleCase{"LeftRightNaNAndInf", 1, fnan, inf, 0.0f, 0.0f},
                                               SampleCase{"MidSideNaNLeft", 0, fnan, 0.5f, 0.25f, -0.25f},
                                               SampleCase{"MidSideInfRight", 0, 0.5f, -inf, 0.25f, 0.25f},
                                               SampleCase{"TransientTonalNaN", 2, fnan, fnan, 0.0f, 0.0f}),
                              [] (const auto& info) { return std::string (info.param.name); });

    TEST (Oscilloscope, ChannelModeChangeRestartsTheTransientEnvelopes)
    {
        OscilloscopeView view;
        prepare (view);
        view.setChannelMode (2);
        feed (view, constant (0.5f, 0.5f), 0, 20000);
        // 20000 steady samples are long enough for the envelopes to move most of the 0.5 out of
        // the transient part.
        EXPECT_LT (Probe::primary (view)[19999], 0.25f) << "a steady signal has become tonal";

        // Setting the mode already in force must still restart both envelopes.
        view.setChannelMode (2);
        pushAndTick (view, constant (0.5f, 0.5f), 20000, 100);
        // Both envelopes start from 0: t = (0.02 - 0.0003) / 0.02 of the first sample is transient.
        EXPECT_FLOAT_EQ (Probe::primary (view)[20000], 0.985f * 0.5f);
        EXPECT_NEAR (Probe::secondary (view)[20000], 0.015f * 0.5f, 1.0e-6f);
    }

    struct BrightnessCase
    {
        const char* name;
        float brightness;
        int expectedMaxAlpha;
        // The expected HSB brightness is read at pixel (100, 121), on the primary trace.
        float expectedHsbBrightness; // of the primary trace's opaque pixels
    };

    TEST (Oscilloscope, BrightnessScalesSpectralTraceOpacityAndLightness)
    {
        // Brightness 0 must leave no visible pixel, 1 keeps the hue's own brightness of 0.95, and
        // 2 lifts it to full.
        const BrightnessCase cases[]{{"zero hides the traces", 0.0f, 0, 0.0f},
                                     {"one keeps the hue colour", 1.0f, 255, 0.95f},
                                     {"two lifts the lightness to full", 2.0f, 255, 1.0f}};

        for (const auto& c : cases)
        {
            OscilloscopeView view;
            prepare (view);
            // At scale 1, mid 0.5 lies half of the plot's 242-row half-height above the centre row
            // 242, at row 121.
            view.setVerticalScale (1.0f);
            view.setSpectralColouring (true);
            view.setBrightness (c.brightness);
            feed (view, constant (0.5f, 0.5f), 0, 12000); // primary at row 121, secondary at 242
            controltest::render (view);

            const auto& traces = Probe::traceImage (view);
            // maxAlpha scans the whole trace image, so a brightness of 0 must leave every pixel
            // fully transparent.
            EXPECT_EQ (controltest::maxAlpha (traces), c.expectedMaxAlpha) << c.name;
            if (c.expectedMaxAlpha > 0)
                EXPECT_NEAR (traces.getPixelAt (100, 121).getBrightness(), c.expectedHsbBrightness, 0.01f) << c.name;
        }
    }

    //==============================================================================
    // The incremental drawing of a playing host must give the picture of recomputing and redrawing
    // the whole elapsed period on every tick.
    struct IncrementalCase
    {
        const char* name;
        bool spectral;
        bool split;
        // Only a positive delta is sent as a wheel move; 0 leaves zoom at 1.
        float wheelDelta; // zoom from 1: 0.5 gives 2; 15.5 gives 32 (fewer samples than columns)
    };

    void PrintTo (const IncrementalCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class IncrementalSync : public testing::TestWithParam<IncrementalCase>
    {
    };

    TEST_P (IncrementalSync, MatchesTheFullRecomputeTickByTick)
    {
        const auto& c = GetParam();
        OscilloscopeView incremental, full;
        // This view redraws the whole elapsed period on every tick; the other keeps the default
        // path, so any difference between the two pictures shows up per tick.
        full.setIncrementalSync (false);
        const auto signal = twoVoices();

        for (auto* view : {&incremental, &full})
        {
            prepare (*view);
            view->setSpectralColouring (c.spectral);
            view->setSplitView (c.split);
            juce::MouseWheelDetails wheel{};
            wheel.deltaY = c.wheelDelta;
            if (c.wheelDelta > 0.0f)
                view->mouseWheelMove (controltest::eventAt (*view, 40.0f + plotWidth * 0.1f, 100.0f), wheel);
        }

        // 120 bpm: 2 quarter notes per second. Start late in a period so that it wraps; one jump
        // of the host position in the middle takes the full path in both views.
        constexpr int blockSamples = 768;
        // Fraction 0.75: at 0.032 ppq per tick, the period wraps after about 8 ticks.
        double ppq = 20.75;
        long long fed = 0;

        for (int t = 0; t < 60; ++t)
        {
            // 768 samples at 48 kHz and 2 quarter notes a second: 768 * 2 / 48000 = 0.032 ppq.
            ppq += blockSamples * 2.0 / rate;
            // An extra 0.0173 ppq, about 415 samples, is a jump that does not match the samples
            // pushed.
            if (t == 30)
                ppq += 0.0173;

            for (auto* view : {&incremental, &full})
            {
                view->setTransportInfo (ppq, true);
                pushAndTick (*view, signal, fed, blockSamples);
                // Renders once, after the first tick, to create each trace image that later ticks
                // draw into.
                if (t == 0)
                    controltest::render (*view);
            }
            fed += blockSamples;

            const auto& a = Probe::traceImage (incremental);
            const auto& b = Probe::traceImage (full);
            ASSERT_EQ (a.getBounds(), b.getBounds());
            const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);

            // Compares width * 4 bytes of each row, so any padding past a row's pixels is left
            // out.
            for (int y = 0; y < pa.height; ++y)
                ASSERT_EQ (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), (size_t) pa.width * 4), 0)
                    << c.name << ": tick " << t << ", row " << y;
        }

        // Both views must also agree on the cursor left by the last tick.
        EXPECT_EQ (Probe::writePos (incremental), Probe::writePos (full));
    }

    INSTANTIATE_TEST_SUITE_P (Oscilloscope, IncrementalSync,
                              testing::Values (IncrementalCase{"Envelope", false, false, 0.0f},
                                               IncrementalCase{"Spectral", true, false, 0.0f},
                                               IncrementalCase{"SpectralSplitZoom2", true, true, 0.5f},
                                               IncrementalCase{"EnvelopeZoom32", false, false, 15.5f},
                                               IncrementalCase{"SpectralZoom32", true, false, 15.5f}),
                              [] (const auto& info) { return std::string (info.param.name); });

    //==============================================================================
    // A block's hue needs the samples on both sides of its centre. Coloured while part of its FFT
    // window still lay ahead of the host position, a low tone came out with a high-biased hue.
    TEST (Oscilloscope, PlayingHostColoursASteadyToneAsFreeRunDoes)
    {
        const Signal tone = [] (long long i)
        {
            const auto v = (float) (0.6 * std::sin (2.0 * juce::MathConstants<double>::pi * 82.0 * (double) i / rate));
            return std::pair<float, float> (v, v);
        };
        constexpr int tickSamples = 768; // 16 ms at 48 kHz
        constexpr float toleranceHue = 0.01f;
        // Near the start of the capture both modes pad the window with zeros, each at its own block
        // centres; from here on every window lies inside the capture.
        constexpr int firstCompared = SpectralColourAnalyzer::fftSize / 2 + OscilloscopeView::hueBlockSamples;

        OscilloscopeView freeRun, synced;
        for (auto* view : {&freeRun, &synced})
        {
            prepare (*view);
            view->setSpectralColouring (true);
        }

        // 53000 samples are two full sweeps of 24000 plus 5000, so the reference hues at every
        // position come from a sweep after the first.
        feed (freeRun, tone, 0, 2 * 24000 + 5000, tickSamples);
        const auto& expected = Probe::primaryHue (freeRun);
        // Position 12000, mid-capture, is well clear of the zero-padded start of the capture.
        const float middleHue = expected[12000];
        EXPECT_NEAR (middleHue, SpectralColourAnalyzer::hueForCentroid (82.0f), 0.05f) << "not an 82 Hz hue";

        // 120 bpm, a quarter note per period; from the second period on the free-run hues cover
        // every position.
        double ppq = 0.0;
        long long fed = 0;
        int worstPosition = -1;
        float worstError = 0.0f;
        bool colouredAny = false;

        // 100 ticks of 768 samples, 76800 in all, run the synced view through more than three
        // periods.
        for (int t = 0; t < 100; ++t)
        {
            ppq += tickSamples * 2.0 / rate;
            synced.setTransportInfo (ppq, true);
            pushAndTick (synced, tone, fed, tickSamples);
            fed += tickSamples;

            // Comparison starts only once the synced view has fed more than its first period of
            // 24000 samples.
            if (fed <= 24000)
                continue;

            // Records that hues were computed past firstCompared at least once, so the final check
            // cannot pass on an empty comparison.
            colouredAny = colouredAny || Probe::hueProgress (synced) > firstCompared;

            const auto& hues = Probe::primaryHue (synced);
            // Only positions whose hue the synced view has already computed, those below
            // hueProgress, are compared.
            for (int pos = firstCompared; pos < Probe::hueProgress (synced); ++pos)
                if (const float error = std::abs (hues[(size_t) pos] - expected[(size_t) pos]); error > worstError)
                {
                    worstError = error;
                    worstPosition = pos;
                }
        }

        EXPECT_TRUE (colouredAny);
        EXPECT_LE (worstError, toleranceHue) << "at position " << worstPosition << ", free-run hue there "
                                             << (worstPosition >= 0 ? expected[(size_t) worstPosition] : 0.0f);
    }

    //==============================================================================
    class ScopeRendering : public controltest::ThemedTest
    {
    };

    // Runs for each theme; the expected colours come from ThemeColours.
    TEST_P (ScopeRendering, DrawsTheTraceInItsColourOverTheThemeBackground)
    {
        OscilloscopeView view;
        prepare (view);
        view.setVerticalScale (1.0f);
        feed (view, constant (0.5f, 0.5f), 0, 23000); // mid 0.5: row 121 of the plot, exactly

        const auto image = controltest::render (view);
        const int plotY = 24;
        // Column 300 lies inside the plot, which starts at x = 40.
        EXPECT_TRUE (controltest::pixelIs (image, 300, plotY + 121, ThemeColours::primaryTrace));
        EXPECT_TRUE (controltest::pixelIs (image, 300, plotY + 100, ThemeColours::background))
            << "away from traces and grid";
        // x = 20 lies in the left margin, outside the plot.
        EXPECT_TRUE (controltest::pixelIs (image, 20, plotY + 100, ThemeColours::background));

        // Columns drawn by later ticks reach the screen without a full redraw.
        feed (view, constant (-0.5f, -0.5f), 23000, 1000); // the last 1000 positions, row 363
        const auto later = controltest::render (view);
        // Plot column 1066 of 1076 maps to position 1066 / 1076 * 24000, about 23777, inside the
        // last 1000 positions fed.
        const int x = 40 + plotWidth - 10;
        EXPECT_TRUE (controltest::pixelIs (later, x, plotY + 363, ThemeColours::primaryTrace));
        // With a tolerance of 8, nothing resembling the old trace's colour may remain at row 121
        // in that column.
        EXPECT_FALSE (controltest::near (later.getPixelAt (x, plotY + 121), ThemeColours::primaryTrace, 8))
            << "old trace left behind";
        // Column 300 holds positions the second feed never reached, so the first trace must still
        // show there.
        EXPECT_TRUE (controltest::pixelIs (later, 300, plotY + 121, ThemeColours::primaryTrace));
    }

    TEST_P (ScopeRendering, SpectralColouringPaintsTheCentroidHue)
    {
        OscilloscopeView view;
        prepare (view);
        view.setSpectralColouring (true);
        const Signal sine = [] (long long i)
        {
            const auto v =
                (float) (0.8 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) i / rate));
            return std::pair<float, float> (v, v);
        };
        feed (view, sine, 0, 23000); // short of a whole sweep: a full one leaves the cursor at 0

        const auto image = controltest::render (view);
        // Plot column 500, 10 rows below the plot's centre row, which is view row 266.
        const auto c = image.getPixelAt (40 + 500, 24 + plotHeight / 2 + 10);
        EXPECT_NEAR (c.getHue(), 0.47f, 0.02f) << controltest::describe (c);
        EXPECT_NEAR (c.getSaturation(), 0.85f, 0.03f);
    }

    // The channel-mode watermark is faint by design and the cursor a thin line, but both must show
    // on every theme's background.
    TEST_P (ScopeRendering, ChannelModeLabelAndCursorStandOutFromTheBackground)
    {
        OscilloscopeView view;
        prepare (view);
        feed (view, constant (0.0f, 0.0f), 0, 2000); // cursor at 2000 of 24000: plot column 89
        const auto image = controltest::render (view);

        const struct
        {
            const char* what;
            juce::Rectangle<int> area;
        } marks[]{{"left half of M/S, clear of the grid", {40 + plotWidth / 2 - 40, 24 + 2, 38, 32}},
                  {"cursor line", {40 + 89, 24 + 100, 1, 1}}};

        for (const auto& mark : marks)
        {
            // Takes the pixel in the area that differs most from the background, so a thin or
            // faint mark is found wherever it falls.
            const auto ink = controltest::mostDistinctPixel (image, mark.area, ThemeColours::background);
            const auto bg = ThemeColours::background;
            // Contrast is the largest difference over the red, green and blue channels, out of
            // 255.
            const int contrast =
                std::max ({std::abs (ink.getRed() - bg.getRed()), std::abs (ink.getGreen() - bg.getGreen()),
                           std::abs (ink.getBlue() - bg.getBlue())});
            EXPECT_GE (contrast, 24) << mark.what << ": " << controltest::describe (ink) << " on "
                                     << controltest::describe (bg);
        }
    }

    // In split view the upper half's bottom and the lower half's top share the middle line; their
    // level labels sat on either side of it, so close that "-1.33" and "1.33" touched.
    TEST_P (ScopeRendering, SplitViewLabelsAtTheMiddleStandApart)
    {
        constexpr float minimumGapPx = 8.0f; // more than a digit's height: two labels, not one block

        for (const float scale : {1.0f, 1.25f, 1.5f, 2.0f})
        {
            OscilloscopeView view;
            view.setTransform (juce::AffineTransform::scale (scale)); // its caches are made at this scale
            prepare (view);
            view.setSplitView (true);
            feed (view, constant (0.0f, 0.0f), 0, 2000);

            // A transparent image at the scaled size of the view, painted through the same scale
            // transform.
            juce::Image image (juce::Image::ARGB, juce::roundToInt (viewWidth * scale),
                               juce::roundToInt (viewHeight * scale), true);
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                view.paintEntireComponent (g, false);
            }

            // The label column spans 38 view pixels to the left of the plot.
            const int labelWidth = juce::roundToInt (38.0f * scale);
            // The view row 24 + 242 = 266, the plot's middle, at this scale.
            const int middle = juce::roundToInt ((24.0f + plotHeight / 2.0f) * scale);
            const auto rowHasInk = [&] (int y)
            {
                const auto ink =
                    controltest::mostDistinctPixel (image, {0, y, labelWidth, 1}, ThemeColours::background);
                return !controltest::near (ink, ThemeColours::background, 24);
            };

            // Searches up to 20 scaled rows each way from the middle for the nearest inked row on
            // either side.
            const int searchRows = juce::roundToInt (20.0f * scale);
            int lastAbove = -1, firstBelow = -1;
            // At dy = 0 the middle row counts for both sides, so ink across it gives a gap of -1
            // and fails the check.
            for (int dy = 0; dy <= searchRows; ++dy)
            {
                if (lastAbove < 0 && rowHasInk (middle - dy))
                    lastAbove = middle - dy;
                if (firstBelow < 0 && rowHasInk (middle + dy))
                    firstBelow = middle + dy;
            }

            ASSERT_GE (lastAbove, 0) << "upper half's -1.33 at scale " << scale;
            ASSERT_GE (firstBelow, 0) << "lower half's 1.33 at scale " << scale;
            // The rows strictly between the two labels, turned back into unscaled pixels by
            // dividing by the scale.
            EXPECT_GE ((float) (firstBelow - lastAbove - 1) / scale, minimumGapPx)
                << "rows " << lastAbove << " and " << firstBelow << " at scale " << scale;
        }
    }

    // One instance per theme in controltest::allThemes, named by controltest::themeName.
    INSTANTIATE_TEST_SUITE_P (Oscilloscope, ScopeRendering, testing::ValuesIn (controltest::allThemes),
                              controltest::themeName);

    //==============================================================================
    thread_local bool countingAllocations = false;
    // thread_local, so only allocations made on the test's own thread are counted.
    thread_local int allocationCount = 0;

    // Called on each allocation once installed, but counts only while countingAllocations is set.
    void onAllocation (const volatile void*, size_t)
    {
        if (countingAllocations)
            ++allocationCount;
    }

    // Does nothing; the install call takes a free hook together with the malloc hook.
    void onFree (const volatile void*) {}

    struct AllocationCase
    {
        const char* name;
        bool playing;
        bool spectral;
        int channelMode;
    };

    void PrintTo (const AllocationCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class TickAllocations : public testing::TestWithParam<AllocationCase>
    {
    };

    TEST_P (TickAllocations, NoneOnceSizesAreSet)
    {
        // The weak symbol is null when no sanitizer runtime is linked.
        if (__sanitizer_install_malloc_and_free_hooks == nullptr)
            GTEST_SKIP() << "needs a sanitizer runtime";

        // Static, so the hooks are installed once per process across all instances; a nonzero
        // return is taken as success.
        static const bool hooked = __sanitizer_install_malloc_and_free_hooks (onAllocation, onFree) != 0;
        ASSERT_TRUE (hooked);

        const auto& c = GetParam();
        OscilloscopeView view;
        prepare (view);
        view.setSpectralColouring (c.spectral);
        view.setChannelMode (c.channelMode);
        const auto signal = twoVoices();
        // The block is made once, outside any counted tick, and is refilled on every tick.
        juce::AudioBuffer<float> block (2, 768);
        double ppq = 3.2;
        long long fed = 0;

        const auto runTick = [&] (bool count)
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto [l, r] = signal (fed + i);
                block.setSample (0, i, l);
                block.setSample (1, i, r);
            }
            fed += block.getNumSamples();
            ppq += block.getNumSamples() * 2.0 / rate;
            view.setTransportInfo (ppq, c.playing);
            view.pushSamples (block);

            // The counter is reset and enabled only around the tick itself, so filling the block
            // and pushSamples are not counted.
            allocationCount = 0;
            countingAllocations = count;
            Probe::tick (view);
            countingAllocations = false;
            return allocationCount;
        };

        // Warm-up: one tick, a render that creates the trace image, and three more ticks, all
        // uncounted.
        runTick (false);
        controltest::render (view);
        for (int i = 0; i < 3; ++i)
            runTick (false);

        // Each of the 20 counted ticks must allocate nothing.
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ (runTick (true), 0) << c.name << ", tick " << i;
    }

    // Covers free-run and playing hosts, envelope and spectral colouring, and all three channel
    // modes.
    INSTANTIATE_TEST_SUITE_P (Oscilloscope, TickAllocations,
                              testing::Values (AllocationCase{"FreeRunEnvelope", false, false, 0},
                                               AllocationCase{"FreeRunSpectral", false, true, 1},
                                               AllocationCase{"SyncSpectral", true, true, 0},
                                               AllocationCase{"SyncTransientTonal", true, false, 2}),
                              [] (const auto& info) { return std::string (info.param.name); });
} // namespace

/*
 * Checks that SpectrumAnalyzer's settings setters limit out-of-range arguments and keep the
 * current value for non-finite ones. It also checks that odd ranges or sample rates still give a
 * finite axis, a filtered audition callback and curve points inside pixel range. The setter table
 * pairs a setter call with a getter, and every case runs on a new SizedAnalyser, so each one
 * starts from the defaults. The later tests use setters, pushed sine samples and hand-run ticks,
 * then read the axis and plot bounds the analyser derives from them.
 */
#include "SpectrumAnalyzerTestSupport.h"

#include <functional>
#include <limits>

using namespace spectrumtest;

namespace
{
    // These are the non-finite inputs shared by the cases below. A setter given one of them is
    // expected to keep its current value instead of storing it or clamping it.
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();

    // One row of the setter table. apply changes the analyser, and read turns the result into a
    // float: booleans become 0 or 1, and ints are cast. The result is compared with expected
    // within 1e-3.
    struct SetterCase
    {
        const char* name;
        std::function<void (SpectrumAnalyzer&)> apply;
        std::function<float (SpectrumAnalyzer&)> read;
        float expected;
    };

    // Values arrive from the settings file and host state unchecked: out-of-range values are limited,
    // non-finite ones keep the current value (so NaN never reaches the engine, the axis or the layout).
    const SetterCase setterCases[]{
        {"dB max below min is raised to min + 1", [] (auto& a) { a.setDbRange (-60, -80); },
         [] (auto& a) { return a.getMaxDb(); }, -59},
        {"dB min is not limited", [] (auto& a) { a.setDbRange (-200, 0); }, [] (auto& a) { return a.getMinDb(); },
         -200},
        {"absurd dB min stops at -1000", [] (auto& a) { a.setDbRange (-1.0e30f, 0); },
         [] (auto& a) { return a.getMinDb(); }, -1000},
        {"absurd dB min keeps a range of 1 dB", [] (auto& a) { a.setDbRange (-1.0e30f, -1.0e30f); },
         [] (auto& a) { return a.getMaxDb(); }, -999},
        {"NaN dB min keeps -70", [] (auto& a) { a.setDbRange (notANumber, -10); },
         [] (auto& a) { return a.getMinDb(); }, -70},
        {"NaN dB min still takes max", [] (auto& a) { a.setDbRange (notANumber, -10); },
         [] (auto& a) { return a.getMaxDb(); }, -10},
        {"infinite dB max keeps +3", [] (auto& a) { a.setDbRange (-infinity, infinity); },
         [] (auto& a) { return a.getMaxDb(); }, 3},
        {"frequency 0..0 gives max 2 Hz", [] (auto& a) { a.setFrequencyRange (0, 0); },
         [] (auto& a) { return a.getMaxFrequency(); }, 2},
        {"frequency 0..0 starts at one bin width", [] (auto& a) { a.setFrequencyRange (0, 0); },
         [] (auto& a) { return a.getAxis().minHz; }, (float) sampleRate / 8192.0f},
        {"NaN minimum frequency keeps 20 Hz", [] (auto& a) { a.setFrequencyRange (notANumber, 1000); },
         [] (auto& a) { return a.getMinFrequency(); }, 20},
        {"infinite maximum frequency keeps 20 kHz", [] (auto& a) { a.setFrequencyRange (30, infinity); },
         [] (auto& a) { return a.getMaxFrequency(); }, 20000},
        {"decay 1.5 stores 1", [] (auto& a) { a.setDecay (1.5f); }, [] (auto& a) { return a.getDecay(); }, 1},
        {"NaN decay keeps 0.95", [] (auto& a) { a.setDecay (notANumber); }, [] (auto& a) { return a.getDecay(); },
         0.95f},
        {"slope -12 stores -9", [] (auto& a) { a.setSlope (-12); }, [] (auto& a) { return a.getSlope(); }, -9},
        {"infinite slope keeps 0", [] (auto& a) { a.setSlope (infinity); }, [] (auto& a) { return a.getSlope(); }, 0},
        {"brightness 3 stores 2", [] (auto& a) { a.setBrightness (3); }, [] (auto& a) { return a.getBrightness(); }, 2},
        {"NaN brightness keeps 1", [] (auto& a) { a.setBrightness (notANumber); },
         [] (auto& a) { return a.getBrightness(); }, 1},
        {"overlap 1 stores 2", [] (auto& a) { a.setOverlap (1); }, [] (auto& a) { return (float) a.getOverlap(); }, 2},
        {"overlap 16 stores 8", [] (auto& a) { a.setOverlap (16); }, [] (auto& a) { return (float) a.getOverlap(); },
         8},
        {"overlap 3 at 8192 points hops 2730", [] (auto& a) { a.setOverlap (3); },
         [] (auto& a) { return (float) a.getHopSize(); }, 2730},
        {"FFT order 20 is limited to 13", [] (auto& a) { a.setFftOrder (20); },
         [] (auto& a) { return (float) a.getFftSize(); }, 8192},
        {"FFT order -3 is limited to 11", [] (auto& a) { a.setFftOrder (-3); },
         [] (auto& a) { return (float) a.getFftOrder(); }, 11},
        {"channel mode 5 means M/S", [] (auto& a) { a.setChannelMode (5); },
         [] (auto& a) { return (float) a.getChannelMode(); }, 0},
        {"smoothing 9 is stored as set", [] (auto& a) { a.setSmoothing (9); },
         [] (auto& a) { return (float) a.getSmoothing(); }, 9},
        {"line anchor -12 is stored", [] (auto& a) { a.setLineAnchorDb (1, -12); },
         [] (auto& a) { return a.getLineAnchorDb (1); }, -12},
        {"NaN line anchor keeps 0", [] (auto& a) { a.setLineAnchorDb (0, notANumber); },
         [] (auto& a) { return a.getLineAnchorDb (0); }, 0},
        {"line 7 enabled changes nothing", [] (auto& a) { a.setLineEnabled (7, true); },
         [] (auto& a) { return (float) (a.isLineEnabled (7) || a.isLineEnabled (3)); }, 0},
        {"line colour 4 is grey", [] (auto&) {},
         [] (auto& a) { return (float) (a.getLineColour (4) == juce::Colour (0xff808080)); }, 1},
        {"line label -1 is empty", [] (auto& a) { a.setLineLabel (-1, "x"); },
         [] (auto& a) { return (float) a.getLineLabel (-1).isEmpty(); }, 1},
        {"line 2 is Beige by default", [] (auto&) {}, [] (auto& a) { return (float) (a.getLineLabel (2) == "Beige"); },
         1},
        {"linear scale is stored", [] (auto& a) { a.setFrequencyScale (1); },
         [] (auto& a) { return (float) a.getFrequencyScale(); }, 1},
    };
} // namespace

TEST (SpectrumAnalyzerSettings, SettersLimitTheirArgumentsAndKeepTheValueForNonFiniteOnes)
{
    for (const auto& c : setterCases)
    {
        // Each case gets a new analyser, so a NaN case compares against the default (dB min -70,
        // decay 0.95, brightness 1) and not against a value an earlier case left behind.
        SizedAnalyser s;
        c.apply (s.analyser);
        const float value = c.read (s.analyser);
        // Finiteness is checked on its own, so a NaN reading shows up as a separate failure named
        // after the case.
        EXPECT_TRUE (std::isfinite (value)) << c.name;
        EXPECT_NEAR (value, c.expected, 1.0e-3f) << c.name;
    }
}

// A NaN frequency range and a NaN/infinite dB range must still give a finite mapping at the left
// edge, at an interior point and at the right edge of the plot, in both directions.
TEST (SpectrumAnalyzerSettings, NonFiniteRangeArgumentsLeaveTheLayoutFinite)
{
    SizedAnalyser s;
    auto& a = s.analyser;
    a.setFrequencyRange (notANumber, notANumber);
    a.setDbRange (notANumber, infinity);

    for (float x : {0.0f, 100.0f, a.getPlotBounds().getWidth()})
    {
        const float f = a.getAxis().toFrequency (x, a.getPlotBounds().getWidth());
        EXPECT_TRUE (std::isfinite (f)) << "x " << x;
        EXPECT_TRUE (std::isfinite (a.getAxis().toPosition (f, a.getPlotBounds().getWidth()))) << "x " << x;
    }

    EXPECT_TRUE (std::isfinite (a.getAxis().octaves));
}

TEST (SpectrumAnalyzerSettings, TheAxisNeverStartsBelowTheFirstBinWhileTheSettingStaysAsSet)
{
    // The setting stays 20 Hz, while the axis start rises to one bin width when that is higher.
    // 44100 / 2048 ≈ 21.533 and 48000 / 2048 = 23.4375 win, but 44100 / 8192 ≈ 5.38 is below 20,
    // so that axis keeps 20.
    struct Case
    {
        double rate;
        int order;
        float expectedMinHz;
    } cases[]{{44100.0, 13, 20.0f}, {44100.0, 11, 21.533f}, {48000.0, 11, 23.4375f}};

    for (const auto& c : cases)
    {
        // A plain analyser is used so each case can set its own rate. The timer is stopped, so
        // only the manual tick runs, and that tick adopts the rate before the order changes.
        SpectrumAnalyzer a;
        a.stopTimer();
        a.setSize (width, height);
        a.setSampleRate (c.rate);
        tick (a);
        a.setFftOrder (c.order);
        EXPECT_NEAR (a.getAxis().minHz, c.expectedMinHz, 1.0e-3f) << c.rate << " Hz, order " << c.order;
        EXPECT_FLOAT_EQ (a.getMinFrequency(), 20.0f) << c.rate << " Hz, order " << c.order;
    }
}

// Only calls with a finite frequency and Q reach onBandAudition. The NaN-frequency call and the
// infinite-Q call are dropped, and the off call still passes with its own values.
TEST (SpectrumAnalyzerSettings, AuditionBandForwardsFiniteValuesOnly)
{
    SizedAnalyser s;
    std::vector<std::tuple<bool, float, float>> calls;
    s.analyser.onBandAudition = [&] (bool on, float f, float q) { calls.emplace_back (on, f, q); };

    s.analyser.auditionBand (true, 440.0f, 2.0f);
    s.analyser.auditionBand (true, notANumber, 2.0f);
    s.analyser.auditionBand (true, 440.0f, infinity);
    s.analyser.auditionBand (false, 1000.0f, 1.0f);

    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0], std::make_tuple (true, 440.0f, 2.0f));
    EXPECT_EQ (calls[1], std::make_tuple (false, 1000.0f, 1.0f));
    EXPECT_EQ (s.analyser.getAuditionedBand(), -1) << "forwarding changes nothing in the strip";
}

// Settings files and hosts can hand over values that are finite but absurd. Curve points are cast
// to whole pixels (and rasterised in 1/256 px), so none may land beyond what an int holds.
TEST (SpectrumAnalyzerSettings, ExtremeRangesAndRatesKeepCurvePointsWithinPixelRange)
{
    // Each case sets an extreme frequency range or sample rate before any audio arrives, so the
    // warm-up and analysis below run under that setting.
    struct Case
    {
        const char* name;
        std::function<void (SpectrumAnalyzer&)> apply;
    } cases[]{
        {"logarithmic axis from 1 MHz", [] (auto& a) { a.setFrequencyRange (1.0e6f, 0.0f); }},
        {"linear axis from 1 MHz",
         [] (auto& a)
         {
             a.setFrequencyScale (FrequencyAxis::linearScale);
             a.setFrequencyRange (1.0e6f, 0.0f);
         }},
        {"infinite sample rate", [] (auto& a) { a.setSampleRate (std::numeric_limits<double>::infinity()); }},
        {"sample rate 1e-300 Hz", [] (auto& a) { a.setSampleRate (1.0e-300); }},
    };

    // 1 << 20 = 1,048,576 px. At 1/256 px steps that is 2^28, well under the 2^31 an int holds.
    constexpr float pixelLimit = (float) (1 << 20);

    for (const auto& c : cases)
    {
        SizedAnalyser s;
        auto& a = s.analyser;
        c.apply (a);
        SineSource sine;
        // The warm-up plus 4096 more samples and a tick give a real spectrum, so the curve below
        // has points to place.
        s.warmUp (sine);
        pushSine (a, sine, 4096);
        tick (a);

        // Whatever rate was set, the rate used for analysis must be finite and at least 1 Hz.
        // Infinity and 1e-300 test the two ends.
        EXPECT_TRUE (std::isfinite (a.getAnalysisSampleRate()) && a.getAnalysisSampleRate() >= 1.0) << c.name;
        juce::Path curve;
        // buildCurve is called directly with the current plot height, so the test measures the
        // same points the display would draw.
        a.buildCurve (curve, a.getPrimaryDb(), a.getPlotBounds().getHeight(), true);
        const auto bounds = curve.getBounds();
        EXPECT_TRUE (std::isfinite (bounds.getX()) && std::isfinite (bounds.getRight())) << c.name;
        EXPECT_GE (bounds.getX(), -pixelLimit) << c.name;
        EXPECT_LE (bounds.getRight(), pixelLimit) << c.name;
    }
}

/*
 * Tests target curves: saving the peak hold as JSON and loading it back as dashed curves, the
 * channel mode label in the file, drawing a file saved at another FFT size or rate, and clearing
 * after a refused file. Every test writes into its own temporary folder, and TearDown deletes it.
 * Drawn levels are read by flattening a built path, finding its y at a frequency's x and turning
 * that y back into dB through the axis range. Expected levels come from an analytic curve, so any
 * bin mapping is checked against exact values.
 */
#include "support/UniqueTempFolder.h"
#include "views/SpectrumAnalyzer.h"
#include "views/TargetCurveFiles.h"

#include "../ui/ControlTestSupport.h"
#include "SpectrumAnalyzerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace spectrumtest;

namespace
{
    // The level a path built in plot coordinates shows at plot x, read off its flattened segments.
    std::optional<float> pathYAt (const juce::Path& path, float x)
    {
        // Returns y from the first flattened segment whose x span holds x, which is when the
        // signed distances to its ends have opposite signs or one is zero. Vertical segments are
        // skipped to avoid dividing by zero. Example: for a segment from (0, 10) to (10, 30), x =
        // 5 gives 10 + 0.5 × 20 = 20. If no segment reaches x, the result is nullopt.
        juce::PathFlatteningIterator it (path);
        while (it.next())
            if ((it.x1 - x) * (it.x2 - x) <= 0.0f && it.x1 != it.x2)
                return it.y1 + (x - it.x1) / (it.x2 - it.x1) * (it.y2 - it.y1);
        return std::nullopt;
    }

    // Path y counts down from the plot's top, where the level is maxDb. With a -90 to 0 dB range,
    // a y of one third of the plot height gives -90 + (2/3) × 90 = -30 dB.
    float drawnLevelAt (const SpectrumAnalyzer& a, const juce::Path& path, float frequencyHz)
    {
        const auto& axis = a.getAxis();
        const auto plot = a.getPlotBounds();
        const auto y = pathYAt (path, axis.toPosition (frequencyHz, plot.getWidth()));
        EXPECT_TRUE (y.has_value()) << "no curve at " << frequencyHz << " Hz";
        // After a failed EXPECT, value_or(0) lets the test go on with the top of the plot, which
        // is maxDb.
        return axis.minDb + (1.0f - y.value_or (0.0f) / plot.getHeight()) * (axis.maxDb - axis.minDb);
    }

    // A smooth curve with a presence bump; what the file holds at f.
    float fileLevelAt (double frequencyHz, bool secondary)
    {
        // Octaves from 1 kHz. The frequency is floored at 1 Hz, so bin 0 gives log2(0.001) ≈ -9.97
        // instead of minus infinity.
        const auto octaves = std::log2 (std::max (frequencyHz, 1.0) / 1000.0);
        // An 8 dB Gaussian bump two octaves above 1 kHz (at 4 kHz), 0.6 octave wide. At 4 kHz the
        // primary level is -30 - 4 + 8 = -26 dB. At 1 kHz it is -30 plus about 0.03 from the
        // bump's tail. The secondary level lies 10 dB lower throughout.
        const auto bump = 8.0 * std::exp (-0.5 * std::pow ((octaves - 2.0) / 0.6, 2.0));
        return (float) ((secondary ? -40.0 : -30.0) - 2.0 * octaves + bump);
    }

    juce::File writeCurveFile (const juce::File& folder, int order, double rate)
    {
        // Bin i lies at i × rate / size Hz, from 0 up to Nyquist. For order 11 at 48 kHz that is
        // 2048 points, 1025 bins and 23.4375 Hz between bins.
        const int size = 1 << order, bins = size / 2 + 1;
        std::vector<float> primary ((size_t) bins), secondary ((size_t) bins);
        for (int i = 0; i < bins; ++i)
        {
            primary[(size_t) i] = fileLevelAt (i * rate / size, false);
            secondary[(size_t) i] = fileLevelAt (i * rate / size, true);
        }
        auto file = folder.getChildFile ("curve-" + juce::String (size) + ".json");
        file.replaceWithText (TargetCurve::toJson (primary, secondary, size, bins, rate, {}, "M/S"));
        return file;
    }

    class SpectrumTargetCurve : public testing::Test
    {
    protected:
        // gtest runs TearDown even when an ASSERT has ended the test body, so the folder is
        // deleted after a failure too.
        void TearDown() override { folder.deleteRecursively(); }

        // The lambda runs once for each fixture object, so each test gets a fresh folder.
        juce::File folder = [] { return makeUniqueTempFolder ("vornalis-target"); }();
        SizedAnalyser sized;
        // Declared after sized, so sized is already built when this reference binds to its
        // analyser.
        SpectrumAnalyzer& analyser = sized.analyser;
    };

    struct CrossSizeCase
    {
        const char* name;
        int savedOrder;
        double savedRate;
        int drawnOrder; // then changed to 12 after loading
    };

    void PrintTo (const CrossSizeCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    // Joins the fixture's folder and analyser with a CrossSizeCase parameter.
    class SpectrumTargetCrossSize : public SpectrumTargetCurve, public testing::WithParamInterface<CrossSizeCase>
    {
    };

    // A saved size smaller than the drawn one, a larger one, and an equal size at another rate, so
    // in every case the file's bin frequencies differ from the drawn ones.
    const CrossSizeCase crossSizeCases[]{
        {"saved2048drawn8192", 11, 48000.0, 13},
        {"saved8192drawn2048", 13, 48000.0, 11},
        {"saved8192at44k1drawn8192at48k", 13, 44100.0, 13},
    };
} // namespace

// Hold at 8192 points saved and loaded back: every bin survives, and the dashed curves lie where
// the hold curves are.
TEST_F (SpectrumTargetCurve, SavedHoldLoadsBackOntoTheHoldCurves)
{
    SineSource sine;
    sized.warmUp (sine);
    // The message names the rule: makeTargetCurveText has nothing to save until hold is enabled.
    EXPECT_TRUE (analyser.makeTargetCurveText().isEmpty()) << "nothing to save while hold is off";
    analyser.setHoldEnabled (true);
    for (int i = 0; i < 20; ++i)
    {
        pushSine (analyser, sine, 768);
        tick (analyser);
    }

    const auto file = folder.getChildFile ("hold.json");
    // The text is written with writeChosen and read back through the same loader the user path
    // uses.
    ASSERT_TRUE (TargetCurveFiles::writeChosen (file, analyser.makeTargetCurveText()));
    ASSERT_TRUE (analyser.loadTargetCurveFile (file));
    ASSERT_TRUE (analyser.hasTargetCurve());
    const auto& target = analyser.getTargetCurve();
    // 4097 = 8192 / 2 + 1, the bins of the 8192-point analysis used here.
    EXPECT_EQ (target.numBins, 4097);
    // The vectors are compared exactly, so the dB values come back from the JSON without rounding.
    EXPECT_EQ (target.primaryDb, analyser.getPeakHold().primaryDb);
    EXPECT_EQ (target.secondaryDb, analyser.getPeakHold().secondaryDb);

    const auto plot = analyser.getPlotBounds();
    for (const auto frequency : {100.0f, 1000.0f, 5000.0f})
    {
        const auto x = analyser.getAxis().toPosition (frequency, plot.getWidth());
        // Both paths are built at the plot's size: the target path as loaded, and the hold path
        // through buildCurve at the plot height. They must meet within 0.01 px at 100 Hz, 1 kHz
        // and 5 kHz.
        const auto targetY = pathYAt (target.primaryPath, x);
        juce::Path hold;
        analyser.buildCurve (hold, analyser.getPeakHold().primaryDb, plot.getHeight(), false);
        const auto holdY = pathYAt (hold, x);
        ASSERT_TRUE (targetY && holdY) << frequency;
        EXPECT_NEAR (*targetY, *holdY, 0.01f) << frequency << " Hz";
    }

    // The dashes are drawn: rendering with and without the target differs near the 1 kHz peak.
    const auto withTarget = controltest::render (analyser);
    analyser.setTargetVisible (false);
    const auto without = controltest::render (analyser);
    int changed = 0;
    // An 80 px column centred on 1 kHz, over the whole plot height; more than 20 changed pixels
    // means dashes are drawn there.
    const auto x1k = (int) (plot.getX() + analyser.getAxis().toPosition (1000.0f, plot.getWidth()));
    for (int x = x1k - 40; x < x1k + 40; ++x)
        for (int y = (int) plot.getY(); y < (int) plot.getBottom(); ++y)
            changed += withTarget.getPixelAt (x, y) != without.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, 20);

    analyser.clearTargetCurve();
    EXPECT_FALSE (analyser.hasTargetCurve());
}

// A saved file names the channel mode its traces were analysed in; a mode outside the three is M/S.
TEST_F (SpectrumTargetCurve, SavedFileCarriesTheChannelMode)
{
    // Modes 1 and 2 write their own labels, while 0 and the out-of-range 5 both write "M/S".
    const std::pair<int, const char*> cases[]{{1, "L/R"}, {2, "TRN"}, {0, "M/S"}, {5, "M/S"}};
    SineSource sine;
    sized.warmUp (sine);
    analyser.setHoldEnabled (true);

    for (const auto& [mode, label] : cases)
    {
        analyser.setChannelMode (mode); // empties the hold; the next frame fills it
        for (int i = 0; i < 4; ++i)
        {
            pushSine (analyser, sine, 768);
            tick (analyser);
        }

        const auto file = folder.getChildFile ("mode-" + juce::String (mode) + ".json");
        ASSERT_TRUE (TargetCurveFiles::writeChosen (file, analyser.makeTargetCurveText())) << "mode " << mode;
        // The file is parsed back so the stored channelMode property and the length of the
        // primaryDb array can be checked directly.
        const auto json = juce::JSON::parse (file);
        EXPECT_EQ (json.getProperty ("channelMode", {}).toString(), juce::String (label)) << "mode " << mode;
        // The stored array has one entry per bin of the current analysis.
        EXPECT_EQ (json.getProperty ("primaryDb", {}).size(), analyser.getNumBins()) << "mode " << mode;
    }
}

// A curve saved at one FFT size or rate and drawn at another lines up by frequency, also after
// the FFT order changes under it.
TEST_P (SpectrumTargetCrossSize, DrawnLevelsFollowTheFile)
{
    const auto& c = GetParam();
    // The drawn order is set before loading, so the first mapping is done at load time. The loop
    // then maps again when the order changes to 12.
    analyser.setFftOrder (c.drawnOrder);
    ASSERT_TRUE (analyser.loadTargetCurveFile (writeCurveFile (folder, c.savedOrder, c.savedRate)));

    for (const auto order : {c.drawnOrder, 12})
    {
        analyser.setFftOrder (order);
        const auto& target = analyser.getTargetCurve();
        // After the order changes, the mapped levels must have been resized to the new bin count.
        ASSERT_EQ (target.mappedPrimaryDb.size(), (size_t) analyser.getNumBins()) << c.name;
        for (const auto frequency : {150.0f, 1000.0f, 4000.0f, 12000.0f})
        {
            // A 0.5 dB tolerance against the analytic file curve; at 4 kHz, for example, the
            // primary level must read close to -26 dB.
            EXPECT_NEAR (drawnLevelAt (analyser, target.primaryPath, frequency), fileLevelAt (frequency, false), 0.5)
                << c.name << " order " << order << " at " << frequency << " Hz";
            EXPECT_NEAR (drawnLevelAt (analyser, target.secondaryPath, frequency), fileLevelAt (frequency, true), 0.5)
                << c.name << " order " << order << " at " << frequency << " Hz";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Sizes, SpectrumTargetCrossSize, testing::ValuesIn (crossSizeCases),
                          [] (const testing::TestParamInfo<CrossSizeCase>& info)
                          { return std::string (info.param.name); });

// A refused file clears the target shown before.
TEST_F (SpectrumTargetCurve, RefusedFileClearsTheShownTarget)
{
    // A valid curve is loaded first, so there is a shown target for the refusal to clear.
    ASSERT_TRUE (analyser.loadTargetCurveFile (writeCurveFile (folder, 13, 48000.0)));
    const auto broken = folder.getChildFile ("broken.json");
    // The fftSize is far beyond any int, and the load must return false.
    broken.replaceWithText ("{\"type\": \"target_curve\", \"fftSize\": 1e300}");
    EXPECT_FALSE (analyser.loadTargetCurveFile (broken));
    EXPECT_FALSE (analyser.hasTargetCurve());
    // Refusing the file empties the drawn path as well, not only the hasTargetCurve flag.
    EXPECT_TRUE (analyser.getTargetCurve().primaryPath.isEmpty());
}

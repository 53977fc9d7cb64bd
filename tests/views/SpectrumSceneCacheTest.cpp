/*
 * Checks that the analyser's cached picture is drawn anew whenever one of its inputs changes. The
 * parameterised test builds a busy analyser with L/R traces, hold, an anchored line, a ghost input
 * and a loaded target curve. It renders twice to show that an unchanged state paints the same,
 * applies one SceneChange, and expects at least one pixel to differ from the first render. The
 * second test hovers the pointer so that ticks without a frame change only the history bars. It
 * then checks that the partly redrawn picture equals a whole redraw, forced by setting the render
 * scale again, at three scales.
 */
#include "support/UniqueTempFolder.h"
#include "views/SpectrumAnalyzer.h"

#include "../ui/ControlTestSupport.h"
#include "SpectrumAnalyzerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace spectrumtest;

namespace
{
    // Walks a's width and height only, so both images must have the same size, which two renders
    // of the same analyser at the same scale do.
    int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                n += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return n;
    }

    // One input of the picture and the call that changes it; the name labels both the test
    // instance and the failure message.
    struct SceneChange
    {
        const char* name;
        std::function<void (SpectrumAnalyzer&)> apply;
    };

    // gtest calls PrintTo to show a parameter, so a failing instance prints its name rather than
    // the raw bytes of the std::function.
    void PrintTo (const SceneChange& c, std::ostream* os)
    {
        *os << c.name;
    }

    const SceneChange sceneChanges[]{
        {"primaryHidden", [] (SpectrumAnalyzer& a) { a.setPrimaryVisible (false); }},
        {"secondaryHidden", [] (SpectrumAnalyzer& a) { a.setSecondaryVisible (false); }},
        {"ghostShown", [] (SpectrumAnalyzer& a) { a.setGhostVisible (true); }},
        {"referenceActive", [] (SpectrumAnalyzer& a) { a.setReferenceActive (true); }},
        {"solidFill", [] (SpectrumAnalyzer& a) { a.setSolidFill (true); }},
        {"brightness", [] (SpectrumAnalyzer& a) { a.setBrightness (0.5f); }},
        {"primaryColour", [] (SpectrumAnalyzer& a) { a.setPrimaryColour (juce::Colours::orange); }},
        {"refPrimaryColour", [] (SpectrumAnalyzer& a) { a.setRefPrimaryColour (juce::Colours::orange); }},
        {"displaySlope", [] (SpectrumAnalyzer& a) { a.setSlope (3.0f); }},
        {"lineAnchor", [] (SpectrumAnalyzer& a) { a.setLineAnchorDb (1, -20.0f); }},
        {"lineColour", [] (SpectrumAnalyzer& a) { a.setLineColour (1, juce::Colours::orange); }},
        {"lineLabel", [] (SpectrumAnalyzer& a) { a.setLineLabel (1, "Tilt"); }},
        {"lineEnabled", [] (SpectrumAnalyzer& a) { a.setLineEnabled (0, true); }},
        {"dbRange", [] (SpectrumAnalyzer& a) { a.setDbRange (-90.0f, 0.0f); }},
        {"targetHidden", [] (SpectrumAnalyzer& a) { a.setTargetVisible (false); }},
        {"targetCleared", [] (SpectrumAnalyzer& a) { a.clearTargetCurve(); }},
        {"channelMode", [] (SpectrumAnalyzer& a) { a.setChannelMode (2); }},
        {"leftClickReset", [] (SpectrumAnalyzer& a) { a.resetAnalysis(); }},
        {"resizedSmaller", [] (SpectrumAnalyzer& a) { a.setSize (700, 300); }},
        {"renderScale", [] (SpectrumAnalyzer& a) { a.setFixedRenderScale (2.0f); }},
        {"theme",
         [] (SpectrumAnalyzer& a)
         {
             // The light theme only reaches the analyser through refreshColours. The balanced
             // theme is put back afterwards because applyTheme sets shared global colours. The
             // analyser is not refreshed again, so it keeps the light colours it was given.
             applyTheme (ThemeColours::lightTheme);
             a.refreshColours();
             applyTheme (ThemeColours::balancedTheme);
         }},
        {"newFrame",
         [] (SpectrumAnalyzer& a)
         {
             // A tone at another frequency, fed 768 samples per tick until the main frame count
             // moves on, so the change under test is the arrival of at least one new frame.
             SineSource other;
             other.frequencyHz = 3000.0;
             const auto frames = a.getMainFrameCount();
             while (a.getMainFrameCount() == frames)
             {
                 pushSine (a, other, 768);
                 tick (a);
             }
         }},
    };

    // An empty fixture; it exists only to carry the SceneChange parameter.
    class SpectrumSceneCache : public testing::TestWithParam<SceneChange>
    {
    };
} // namespace

// The analyser keeps its background, grid and traces as one picture between frames; every input
// that changes that picture must make the next paint show the change.
TEST_P (SpectrumSceneCache, EveryInputOfThePictureRedrawsIt)
{
    // The theme is set before the analyser reads its colours, so every instance starts from the
    // same palette whatever an earlier instance left behind.
    applyTheme (ThemeColours::balancedTheme);
    SizedAnalyser sized;
    auto& a = sized.analyser;
    a.refreshColours();
    a.setChannelMode (1); // L/R, so the secondary trace shows too
    // Hold has to be on before makeTargetCurveText below, which returns empty text while hold is
    // off, as the target curve tests check.
    a.setHoldEnabled (true);
    a.setLineEnabled (1, true);
    a.setLineAnchorDb (1, -40.0f);
    SineSource sine, ghostSine;
    sine.frequencyHz = 440.0;
    ghostSine.frequencyHz = 1500.0;
    // Forty ticks of 768 samples of each tone, the ghost tone pushed with the extra flag set, so
    // traces, hold and ghost all hold signal before the first render.
    for (int i = 0; i < 40; ++i)
    {
        pushSine (a, sine, 768);
        pushSine (a, ghostSine, 768, true);
        tick (a);
    }
    // The current hold goes through a file and comes back as a target curve, so the targetHidden
    // and targetCleared changes have something to remove. The folder is deleted before any render.
    const auto folder = makeUniqueTempFolder ("vornalis-scene");
    const auto file = folder.getChildFile ("curve.json");
    ASSERT_TRUE (file.replaceWithText (a.makeTargetCurveText()));
    ASSERT_TRUE (a.loadTargetCurveFile (file));
    folder.deleteRecursively();

    // If two renders of an unchanged analyser differed, a difference after apply would prove
    // nothing; the first expectation rules that out.
    const auto before = controltest::render (a);
    EXPECT_EQ (differingPixels (before, controltest::render (a)), 0) << "an unchanged picture paints the same";

    GetParam().apply (a);
    EXPECT_GT (differingPixels (before, controltest::render (a)), 0) << GetParam().name;
}

// Instances are named after their parameter, for example
// Inputs/SpectrumSceneCache.EveryInputOfThePictureRedrawsIt/ghostShown, so every name in the table
// must be a valid identifier and unique.
INSTANTIATE_TEST_SUITE_P (Inputs, SpectrumSceneCache, testing::ValuesIn (sceneChanges),
                          [] (const testing::TestParamInfo<SceneChange>& info)
                          { return std::string (info.param.name); });

// While hovering, a tick without a frame changes only the history bars, and only their strip of
// the picture is drawn anew: it must come out as a whole redraw would draw it, at either scale.
TEST (SpectrumSceneCache, HistoryTicksRedrawTheBarsAsAWholeRedrawWould)
{
    // Two whole scales and a fractional one, at which the strip redrawn for the bars does not
    // start on a whole device pixel.
    for (const float scale : {1.0f, 1.5f, 2.0f})
    {
        applyTheme (ThemeColours::balancedTheme);
        SizedAnalyser sized;
        auto& a = sized.analyser;
        a.setFixedRenderScale (scale);
        a.setGhostVisible (true);
        a.setHoldEnabled (true);
        a.setLineEnabled (0, true);
        SineSource sine{440.0, 0.5}, ghostSine{1500.0, 0.3};
        for (int i = 0; i < 30; ++i)
        {
            pushSine (a, sine, 768);
            pushSine (a, ghostSine, 768, true);
            tick (a);
        }
        // The pointer goes between the tone and the floor: each tick records another level.
        const auto P = a.getPlotBounds();
        // The axis gives a position within the plot's width, so the plot's left edge is added to
        // get a component x.
        const auto xAt = [&] (float hz) { return P.getX() + a.getAxis().toPosition (hz, P.getWidth()); };
        a.mouseMove (mouseAt (a, xAt (440.0f), 200.0f));
        a.setOverlap (4); // no frame within the next few small pushes

        // Snapshots are taken at the test's scale, so each image is scale times the component's
        // size.
        const auto snapshot = [&] { return a.createComponentSnapshot (a.getLocalBounds(), true, scale); };
        // Recorded so the check after the loop can prove that no frame arrived during the three
        // hovering ticks.
        const int frames = a.getMainFrameCount();
        juce::Image previous;
        // The pointer alternates between the tone and 5 kHz. Each tick pushes 500 samples, and
        // every snapshot after the first must differ from the one before it.
        for (const float hz : {440.0f, 5000.0f, 440.0f})
        {
            a.mouseMove (mouseAt (a, xAt (hz), 200.0f));
            pushSine (a, sine, 500);
            tick (a);
            const auto shown = snapshot();
            if (previous.isValid())
                EXPECT_GT (differingPixels (previous, shown), 0) << "the bars move, scale " << scale;
            previous = shown;
        }
        // Without this, a frame could have redrawn the whole picture and the comparison below
        // would not test the strip redraw at all.
        ASSERT_EQ (a.getMainFrameCount(), frames);
        const auto partial = snapshot();

        a.setFixedRenderScale (scale); // a new grid image: the whole picture is drawn anew
        EXPECT_EQ (differingPixels (partial, snapshot()), 0) << "scale " << scale;
    }
}

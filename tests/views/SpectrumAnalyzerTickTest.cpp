/*
 * Runs a SpectrumAnalyzer on hand-fed samples and timer ticks and checks when frames are analysed.
 * It also checks how freezing, FFT order changes and resets affect the main and ghost spectra, the
 * peak hold and the drawn paths, and how the hover history fills. RunningAnalyser starts every
 * test past the warm-up with overlap 4, so counts are read as differences from the frame counters
 * taken at the start. Each feed pushes main samples, then ghost samples, then runs one tick, and
 * analysis happens only inside that tick.
 */
#include "SpectrumAnalyzerTestSupport.h"

#include <algorithm>
#include <functional>

using namespace spectrumtest;

namespace
{
    // Compares exactly, with no tolerance, and an empty vector counts as true. It is used to test
    // whether a spectrum or the hold lies wholly on getMinDb.
    bool allAt (const std::vector<float>& v, float value)
    {
        return std::all_of (v.begin(), v.end(), [value] (float x) { return x == value; });
    }

    // Warm-up over, hop counter at 0 (setOverlap restarts it), hop 2048 samples.
    struct RunningAnalyser : SizedAnalyser
    {
        // setOverlap restarts the hop counter, so calling it after the warm-up makes every test
        // start on a new hop of 8192 / 4 = 2048 samples.
        RunningAnalyser()
        {
            warmUp (mainSine);
            analyser.setOverlap (4);
        }

        // A count of zero skips that push, so feed(0, n) runs a tick with only ghost samples
        // waiting, and feed(0) ticks with nothing new.
        void feed (int mainSamples, int ghostSamples = 0)
        {
            if (mainSamples > 0)
                pushSine (analyser, mainSine, mainSamples);
            if (ghostSamples > 0)
                pushSine (analyser, ghostSine, ghostSamples, true);
            tick (analyser);
        }

        // Each source keeps its own sample index, so successive feeds continue their waves: the
        // main one at 1000 Hz, 0.5, and the ghost one at 2500 Hz, 0.25.
        SineSource mainSine, ghostSine{2500.0, 0.25};
    };
} // namespace

TEST (SpectrumAnalyzerTick, FramesFallOnHopBoundariesAndFreezingPausesTheCount)
{
    // Worked steps: 1000 + 1048 = 2048 completes the first hop. The 4096 ghost samples give 4096 /
    // 2048 = 2 ghost frames only once a tick with main samples runs. In the frozen step neither
    // count moves, and then 100 + 1948 = 2048 closes the hop left open before freezing.
    struct Step
    {
        const char* name;
        bool frozen;
        int mainSamples, ghostSamples;
        int expectedMainFrames, expectedGhostFrames; // totals since the fixture was ready
    };

    // Hop 2048: a frame every 2048 new main samples; frozen ticks neither analyse nor count, and the
    // samples after unfreezing complete the hop that was open before.
    const Step steps[]{
        {"1000 samples: hop still open", false, 1000, 0, 0, 0},
        {"1048 more complete the hop", false, 1048, 0, 1, 0},
        {"ghost waits for a main tick", false, 0, 4096, 1, 0},
        {"main tick takes the ghost too", false, 100, 0, 1, 2},
        {"frozen: nothing analysed", true, 5000, 4096, 1, 2},
        {"unfrozen: the open hop completes", false, 1948, 0, 2, 2},
        {"ghost pushed while frozen was dropped", false, 2048, 0, 3, 2},
    };

    RunningAnalyser r;
    // The fixture's warm-up already produced frames, so totals are measured from these starting
    // counts.
    const int mainStart = r.analyser.getMainFrameCount(), ghostStart = r.analyser.getGhostFrameCount();

    for (const auto& step : steps)
    {
        // The spectrum is copied before each step, but only frozen steps are compared against it.
        const auto before = r.analyser.getPrimaryDb();
        r.analyser.setFrozen (step.frozen);
        r.feed (step.mainSamples, step.ghostSamples);
        EXPECT_EQ (r.analyser.getMainFrameCount() - mainStart, step.expectedMainFrames) << step.name;
        EXPECT_EQ (r.analyser.getGhostFrameCount() - ghostStart, step.expectedGhostFrames) << step.name;

        if (step.frozen)
            EXPECT_EQ (r.analyser.getPrimaryDb(), before) << step.name << ": frozen spectra stay";
    }
}

// After setFftOrder(12) the hop is 4096 / 4 = 1024 and the warm-up is 4096. Three feeds of 1024
// leave 1024 to go, with no frames and a floor spectrum. The fourth feed completes the warm-up and
// gives one main frame, while the 4096 queued ghost samples give 4096 / 1024 = 4 ghost frames at
// once.
TEST (SpectrumAnalyzerTick, WarmUpAfterAnOrderChangeWaitsForAFullWindowThenBothFeedsResume)
{
    RunningAnalyser r;
    auto& a = r.analyser;
    a.setGhostVisible (true);
    a.setFftOrder (12); // hop 1024, warm-up 4096
    const int mainStart = a.getMainFrameCount(), ghostStart = a.getGhostFrameCount();

    for (int t = 0; t < 3; ++t)
    {
        r.feed (1024, 1024);
        EXPECT_EQ (a.getMainFrameCount(), mainStart) << "tick " << t;
        EXPECT_EQ (a.getGhostFrameCount(), ghostStart) << "tick " << t;
        EXPECT_TRUE (allAt (a.getPrimaryDb(), a.getMinDb())) << "tick " << t;
    }

    EXPECT_EQ (a.getWarmupSamples(), 1024);
    r.feed (1024, 1024);
    EXPECT_EQ (a.getMainFrameCount() - mainStart, 1) << "the tick that completes the warm-up is analysed";
    EXPECT_EQ (a.getGhostFrameCount() - ghostStart, 4) << "the ghost has no warm-up: its waiting samples all count";
    EXPECT_FALSE (allAt (a.getPrimaryDb(), a.getMinDb()));
    EXPECT_EQ (a.getPrimaryDb().size(), (size_t) a.getNumBins());
}

// Changing the FFT size starts the analysis over, but what is shown stays until frames of the new
// size arrive (a warm-up of a whole window, or for as long as the analyser is frozen): the traces
// and the peak hold must not drop to the floor meanwhile, also when the plot changes its size.
TEST (SpectrumAnalyzerTick, AnOrderChangeKeepsShowingTheTracesUntilNewFramesArrive)
{
    struct Case
    {
        const char* name;
        int order;
        bool frozen;
    } cases[]{{"8192 to 4096", 12, false}, {"8192 to 2048", 11, false}, {"8192 to 2048, frozen", 11, true}};

    // The top of a path is its smallest y, which is the highest drawn point because component y
    // grows downward.
    const auto top = [] (const juce::Path& p) { return p.getBounds().getY(); };

    for (const auto& c : cases)
    {
        RunningAnalyser r;
        auto& a = r.analyser;
        a.setGhostVisible (true);
        a.setHoldEnabled (true);
        // One 8192-sample feed on both inputs gives the trace, the hold and the ghost a level to
        // compare against after the order change.
        r.feed (8192, 8192);
        const float traceTop = top (a.getPrimaryPath()), holdTop = top (a.getPeakHoldPath());
        const float ghostTop = top (a.getGhost().primaryPath), traceRight = a.getPrimaryPath().getBounds().getRight();
        ASSERT_LT (traceTop, a.getPlotBounds().getHeight() / 2.0f) << c.name << ": the sine stands high";

        a.setFrozen (c.frozen);
        a.setFftOrder (c.order);
        // 1024 samples stay inside the new warm-up. Halving the width afterwards means the kept
        // traces must be redrawn for the new width without any new frame.
        r.feed (1024, 1024); // within the warm-up
        a.setSize (width / 2, height);

        EXPECT_NEAR (top (a.getPrimaryPath()), traceTop, 0.01f) << c.name;
        EXPECT_NEAR (top (a.getPeakHoldPath()), holdTop, 0.01f) << c.name;
        EXPECT_NEAR (top (a.getGhost().primaryPath), ghostTop, 0.01f) << c.name;
        // Half the width should move the right edge to about half; 0.6 leaves a margin.
        EXPECT_LT (a.getPrimaryPath().getBounds().getRight(), 0.6f * traceRight)
            << c.name << ": the shown trace follows the new width";

        a.setFrozen (false);
        const int frames = a.getMainFrameCount();
        // Two windows of the new size get past any warm-up and must deliver frames whose bin count
        // matches the new order.
        r.feed (2 * a.getFftSize(), 2 * a.getFftSize());
        ASSERT_GT (a.getMainFrameCount(), frames) << c.name;
        EXPECT_EQ (a.getPrimaryDb().size(), (size_t) a.getNumBins()) << c.name << ": new frames at the new size";
        EXPECT_EQ (a.getPeakHold().ghostPrimaryDb.size(), (size_t) a.getNumBins()) << c.name;
        // The tolerance is 6 px instead of 0.01 because these frames come from a different FFT
        // size.
        EXPECT_NEAR (top (a.getPrimaryPath()), traceTop, 6.0f) << c.name << ": the same sine";
    }
}

// A frozen picture is what the user is looking at: toggling peak hold while frozen keeps it, and
// the reset that a hold toggle brings waits until the analysis runs again.
TEST (SpectrumAnalyzerTick, HoldToggledWhileFrozenKeepsTheFrozenTracesUntilUnfrozen)
{
    // This runs once with hold off and once with it on. Toggling while frozen must leave both the
    // spectrum and the path exactly as they were.
    for (const bool holdBefore : {false, true})
    {
        RunningAnalyser r;
        auto& a = r.analyser;
        a.setHoldEnabled (holdBefore);
        r.feed (4096);
        const auto spectrum = a.getPrimaryDb();
        const auto trace = a.getPrimaryPath();
        ASSERT_FALSE (trace.isEmpty());

        a.setFrozen (true);
        a.setHoldEnabled (!holdBefore);
        r.feed (4096);
        EXPECT_EQ (a.getPrimaryDb(), spectrum) << "hold before: " << holdBefore;
        EXPECT_TRUE (a.getPrimaryPath() == trace) << "hold before: " << holdBefore;

        a.setFrozen (false);
        // Unfreezing applies the deferred hold reset at once, putting the spectrum on the floor
        // and emptying the path before any new frame.
        EXPECT_TRUE (allAt (a.getPrimaryDb(), a.getMinDb())) << "unfreezing applies the reset";
        EXPECT_TRUE (a.getPrimaryPath().isEmpty());

        const int frames = a.getMainFrameCount();
        // After the first 4096 samples the counter sits on a hop boundary, and frozen samples were
        // not counted, so 2048 more give exactly one frame.
        r.feed (2048);
        ASSERT_EQ (a.getMainFrameCount(), frames + 1) << "the open hop completes";
        // After the toggle, hold is on if it was off before. With hold on, the first frame after
        // the reset becomes the hold; with hold off, the hold buffer stays on the floor.
        if (a.isHoldEnabled())
            EXPECT_EQ (a.getPeakHold().primaryDb, a.getPrimaryDb()) << "the hold starts from the first frame";
        else
            EXPECT_TRUE (allAt (a.getPeakHold().primaryDb, a.getMinDb()));
    }
}

TEST (SpectrumAnalyzerTick, ResetsClearSpectraAndHoldButKeepTheHopCount)
{
    RunningAnalyser r;
    auto& a = r.analyser;
    a.setHoldEnabled (true);
    // 4096 samples give two frames on each feed, so the peak hold has content that the reset must
    // clear.
    r.feed (4096, 4096);
    ASSERT_FALSE (allAt (a.getPeakHold().primaryDb, a.getMinDb()));

    // This leaves the hop open at 1000. setChannelMode then clears the main, hold and ghost
    // spectra, yet 1000 + 1048 = 2048 still completes that same hop.
    r.feed (1000);
    a.setChannelMode (1);
    EXPECT_TRUE (allAt (a.getPrimaryDb(), a.getMinDb()));
    EXPECT_TRUE (allAt (a.getPeakHold().primaryDb, a.getMinDb()));
    EXPECT_TRUE (allAt (a.getGhost().primaryDb, a.getMinDb()));

    const int frames = a.getMainFrameCount();
    r.feed (1048);
    EXPECT_EQ (a.getMainFrameCount(), frames + 1) << "a reset leaves the open hop as it was";
}

TEST (SpectrumAnalyzerTick, HoverHistoryRecordsEveryTickWhileHoveringAndStopsWhenFrozen)
{
    RunningAnalyser r;
    auto& a = r.analyser;
    // A move at (500, 200) lands inside the editor-sized plot and starts hovering.
    a.mouseMove (mouseAt (a, 500.0f, 200.0f));
    ASSERT_TRUE (a.getHover().hovering);

    // 700 samples is less than one 2048 hop, so these ticks record history even when no frame
    // completes.
    for (int t = 0; t < 5; ++t)
        r.feed (700);

    EXPECT_EQ (a.getHover().numEntries(), 5);

    a.setFrozen (true);
    r.feed (700);
    EXPECT_EQ (a.getHover().numEntries(), 5) << "frozen ticks do not record";

    a.setFrozen (false);
    // 35 ticks in all fill the history. The count then stops at historyLength and historyFull is
    // set.
    for (int t = 0; t < 30; ++t)
        r.feed (700);
    EXPECT_EQ (a.getHover().numEntries(), HoverState::historyLength);
    EXPECT_TRUE (a.getHover().historyFull);
}

// Frozen, no frame rebuilds the curves: a new plot size or axis must still move the shown trace
// (toggling full screen while frozen is the everyday case).
TEST (SpectrumAnalyzerTick, FrozenCurvesFollowANewPlotSizeOrAxis)
{
    struct Case
    {
        const char* name;
        std::function<void (SpectrumAnalyzer&)> change;
    } cases[]{
        {"half the width", [] (auto& a) { a.setSize (width / 2, height); }},
        {"dB range -40..0", [] (auto& a) { a.setDbRange (-40.0f, 0.0f); }},
        {"frequency range 100 Hz..5 kHz", [] (auto& a) { a.setFrequencyRange (100.0f, 5000.0f); }},
        {"linear scale", [] (auto& a) { a.setFrequencyScale (FrequencyAxis::linearScale); }},
    };

    for (const auto& c : cases)
    {
        RunningAnalyser r;
        auto& a = r.analyser;
        // 4096 samples give two frames, so a non-empty trace exists before the freeze.
        r.feed (4096);
        ASSERT_FALSE (a.getPrimaryPath().isEmpty()) << c.name;
        a.setFrozen (true);
        c.change (a);
        // Frozen, these 768 samples are not analysed, so any change to the shown path comes only
        // from rebuilding the frozen spectrum with the changed geometry.
        r.feed (768);

        // The expected curve is built from the same frozen spectrum with the new size or axis, and
        // it must match within half a pixel on all four sides.
        juce::Path expected;
        a.buildCurve (expected, a.getPrimaryDb(), a.getPlotBounds().getHeight(), true);
        const auto shown = a.getPrimaryPath().getBounds(), wanted = expected.getBounds();
        EXPECT_NEAR (shown.getX(), wanted.getX(), 0.5f) << c.name;
        EXPECT_NEAR (shown.getRight(), wanted.getRight(), 0.5f) << c.name;
        EXPECT_NEAR (shown.getY(), wanted.getY(), 0.5f) << c.name;
        EXPECT_NEAR (shown.getBottom(), wanted.getBottom(), 0.5f) << c.name;
    }
}

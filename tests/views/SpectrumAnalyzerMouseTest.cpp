/*
 * Tests SpectrumAnalyzer's mouse handling through MouseFixture, which records each band and free
 * audition callback as an (on, frequency, Q) tuple. A left or middle press inside the plot resets
 * the spectra and the hold. A press in the band strip auditions that band, and dragging moves the
 * audition between bands. A right press starts a free audition whose Q follows the pointer's
 * height, while hovering places the readout box and pushes zone hints. Each case builds a fresh
 * fixture, so the recorded calls start empty.
 */
#include "SpectrumAnalyzerTestSupport.h"

#include "views/FrequencyBand.h"

#include <algorithm>
#include <tuple>

using namespace spectrumtest;

namespace
{
    using Call = std::tuple<bool, float, float>;

    // The audition lambdas capture this, so a copied or moved fixture would keep recording into
    // the original's vectors.
    struct MouseFixture : SizedAnalyser
    {
        MouseFixture()
        {
            analyser.onBandAudition = [this] (bool on, float f, float q) { bandCalls.emplace_back (on, f, q); };
            analyser.onFreeAudition = [this] (bool on, float f, float q) { freeCalls.emplace_back (on, f, q); };
        }

        // Component x for a frequency: the axis position offset by the plot's left edge.
        float xAt (float frequencyHz) const
        {
            const auto P = analyser.getPlotBounds();
            return P.getX() + analyser.getAxis().toPosition (frequencyHz, P.getWidth());
        }

        void down (float x, float y, juce::ModifierKeys mods) { analyser.mouseDown (mouseAt (analyser, x, y, mods)); }
        void drag (float x, float y, juce::ModifierKeys mods) { analyser.mouseDrag (mouseAt (analyser, x, y, mods)); }
        void up (float x, float y, juce::ModifierKeys mods) { analyser.mouseUp (mouseAt (analyser, x, y, mods)); }

        // Spectra and hold with something in them, so that a reset shows.
        void fill()
        {
            // Hold is switched on before feeding so that the peak hold also rises above the floor,
            // letting isReset see a reset of either trace.
            analyser.setHoldEnabled (true);
            SineSource sine;
            warmUp (sine);
            pushSine (analyser, sine, 4096);
            tick (analyser);
        }

        // True only when every bin of the primary trace and of the peak hold equals getMinDb
        // exactly.
        bool isReset()
        {
            const auto floor = analyser.getMinDb();
            const auto atFloor = [floor] (const std::vector<float>& v)
            { return std::all_of (v.begin(), v.end(), [floor] (float x) { return x == floor; }); };
            return atFloor (analyser.getPrimaryDb()) && atFloor (analyser.getPeakHold().primaryDb);
        }

        std::vector<Call> bandCalls, freeCalls;
    };

    // A y inside the band strip when band hints are on; with them off, a press at this height
    // neither resets nor auditions.
    constexpr float stripY = 10.0f;

    // Frequency is compared within 0.1 % of the expected value, Q within an absolute 0.001.
    void expectCall (const Call& actual, bool on, float f, float q, const char* what)
    {
        EXPECT_EQ (std::get<0> (actual), on) << what;
        EXPECT_NEAR (std::get<1> (actual), f, f * 1.0e-3f) << what;
        EXPECT_NEAR (std::get<2> (actual), q, 1.0e-3f) << what;
    }
} // namespace

TEST (SpectrumAnalyzerMouse, APressResetsOnlyInsideThePlotWithTheLeftOrMiddleButton)
{
    struct Case
    {
        const char* name;
        float x, y;
        juce::ModifierKeys mods;
        bool bandHints;
        bool expectReset;
    };

    // A reset needs a left or middle button inside the plot. Presses in the band strip, right
    // presses and presses on the level labels at x 20 do not reset. A band is auditioned only when
    // hints are on and the press lands at stripY.
    const Case cases[]{
        {"left in the plot", 500, 200, leftButton, true, true},
        {"middle in the plot", 500, 200, juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier), true, true},
        {"left in the band strip", 500, stripY, leftButton, true, false},
        {"right in the plot starts an audition", 500, 200, rightButton, true, false},
        {"left in the strip area with the strip off", 500, stripY, leftButton, false, false},
        {"left on the level labels", 20, 200, leftButton, true, false},
    };

    for (const auto& c : cases)
    {
        MouseFixture m;
        m.analyser.bandHintsEnabled = c.bandHints;
        m.analyser.updateLayout();
        m.fill();
        ASSERT_FALSE (m.isReset()) << c.name;

        m.down (c.x, c.y, c.mods);
        EXPECT_EQ (m.isReset(), c.expectReset) << c.name;
        EXPECT_EQ (m.analyser.getAuditionedBand() >= 0, c.bandHints && c.y == stripY) << c.name;
    }
}

TEST (SpectrumAnalyzerMouse, EveryBandAuditionsItsCentreAndQ)
{
    struct Case
    {
        float pressHz, centreHz, q;
    } cases[]{{50, 50, 0.8333f},  {190, 190, 0.8636f}, {450, 450, 1.5f},    {1300, 1300, 0.9286f},
              {4000, 4000, 1.0f}, {9000, 9000, 1.5f},  {16000, 16000, 2.0f}};

    // Each press at a band's centre sends exactly one band call, carrying that centre and the
    // band's Q.
    for (const auto& c : cases)
    {
        MouseFixture m;
        m.down (m.xAt (c.pressHz), stripY, leftButton);
        ASSERT_EQ (m.bandCalls.size(), 1u) << c.pressHz << " Hz";
        expectCall (m.bandCalls[0], true, c.centreHz, c.q, "band press");
    }
}

TEST (SpectrumAnalyzerMouse, BandPressDragAndReleaseSendTheirValues)
{
    MouseFixture m;
    // 3000 Hz lies in Hi-Mid, which auditions 4000 Hz at Q 1. A drag within the band or below the
    // strip sends nothing, while entering High sends its values and sets the auditioned band to 5.
    m.down (m.xAt (3000.0f), stripY, leftButton);
    m.drag (m.xAt (3500.0f), stripY, leftButton); // same band: nothing
    m.drag (m.xAt (8000.0f), 200.0f, leftButton); // below the strip: nothing
    m.drag (m.xAt (8000.0f), stripY, leftButton); // into "High"
    EXPECT_EQ (m.analyser.getAuditionedBand(), 5);
    m.up (m.xAt (8000.0f), stripY, {});

    // The release call carries 1000 Hz and Q 1 with on false, not the last band's values, and
    // clears the auditioned band to -1.
    ASSERT_EQ (m.bandCalls.size(), 3u);
    expectCall (m.bandCalls[0], true, 4000.0f, 1.0f, "press on Hi-Mid");
    expectCall (m.bandCalls[1], true, 9000.0f, 1.5f, "drag into High");
    expectCall (m.bandCalls[2], false, 1000.0f, 1.0f, "release");
    EXPECT_EQ (m.analyser.getAuditionedBand(), -1);
    EXPECT_TRUE (m.freeCalls.empty());
}

TEST (SpectrumAnalyzerMouse, FreeAuditionTakesQFromTheHeightAndKeepsToThePlot)
{
    MouseFixture m;
    const auto P = m.analyser.getPlotBounds();
    const float x = m.xAt (1000.0f);

    // Q runs from 10 at the plot's top to 0.5 at its bottom, so the centre gives (10 + 0.5) / 2 =
    // 5.25. Heights beyond either edge give the edge's Q.
    struct Case
    {
        const char* name;
        float y;
        float expectedQ;
    } cases[]{{"top edge", P.getY(), 10.0f},
              {"half way", P.getCentreY(), 5.25f},
              {"beyond the bottom", P.getBottom() + 50.0f, 0.5f},
              {"beyond the top", 0.0f, 10.0f}};

    // A right press ends hovering, so no readout shows during the audition.
    m.down (x, P.getY() + 1.0f, rightButton);
    EXPECT_FALSE (m.analyser.getHover().hovering);

    for (const auto& c : cases)
    {
        m.drag (x, c.y, rightButton);
        ASSERT_FALSE (m.freeCalls.empty());
        expectCall (m.freeCalls.back(), true, 1000.0f, c.expectedQ, c.name);
    }

    // Frequency stays within the axis: past the right edge it equals getMaxFrequency, past the
    // left edge the axis minimum.
    m.drag (P.getRight() + 100.0f, P.getCentreY(), rightButton);
    EXPECT_FLOAT_EQ (std::get<1> (m.freeCalls.back()), m.analyser.getMaxFrequency()) << "dragged past the right edge";
    m.drag (-100.0f, P.getCentreY(), rightButton);
    EXPECT_FLOAT_EQ (std::get<1> (m.freeCalls.back()), m.analyser.getAxis().minHz) << "dragged past the left edge";

    const auto calls = m.freeCalls.size();
    // Only a right release ends the free audition; its call carries 1000 Hz and Q 0.5, and the
    // response curve is emptied.
    m.up (x, P.getCentreY(), leftButton);
    EXPECT_EQ (m.freeCalls.size(), calls) << "a left release leaves the audition running";
    EXPECT_TRUE (m.analyser.getFreeAudition().active);

    m.up (x, P.getCentreY(), rightButton);
    expectCall (m.freeCalls.back(), false, 1000.0f, 0.5f, "right release");
    EXPECT_FALSE (m.analyser.getFreeAudition().active);
    EXPECT_TRUE (m.analyser.getFreeAudition().response.isEmpty());

    // No free call may carry a NaN or infinite frequency or Q.
    for (const auto& [on, f, q] : m.freeCalls)
        EXPECT_TRUE (std::isfinite (f) && std::isfinite (q));
}

TEST (SpectrumAnalyzerMouse, FreeAuditionLabelReadsKilohertzFromOneThousand)
{
    MouseFixture m;
    const float y = m.analyser.getPlotBounds().getCentreY();
    // The label switches to kilohertz with one decimal at 1000 Hz; 999.5 Hz reads as whole hertz,
    // 999 Hz.
    m.down (m.xAt (1000.0f) + 0.01f, y, rightButton);
    EXPECT_EQ (m.analyser.getFreeAudition().label, "1.0 kHz");
    m.drag (m.xAt (999.5f), y, rightButton);
    EXPECT_EQ (m.analyser.getFreeAudition().label, "999 Hz");
}

TEST (SpectrumAnalyzerMouse, ReadoutFlipsAtTheRightEdgeAndStaysInsideThePlot)
{
    MouseFixture m;
    const auto P = m.analyser.getPlotBounds();

    struct Case
    {
        const char* name;
        float x, y;
    } cases[]{{"middle", 500, 300}, {"right edge", P.getRight() - 5, 300}, {"top left", P.getX() + 2, P.getY() + 2}};

    // In every case the box stays inside the plot and is at least 146 px wide. It sits 12 px right
    // of the pointer unless that would pass the plot's right edge, in which case its right edge
    // sits 12 px left of the pointer. When standing 8 px above the pointer would rise above the
    // plot top, its top is the plot top.
    for (const auto& c : cases)
    {
        m.analyser.mouseMove (mouseAt (m.analyser, c.x, c.y));
        const auto box = m.analyser.getReadoutBounds();
        EXPECT_TRUE (P.contains (box)) << c.name;
        EXPECT_GE (box.getWidth(), 146.0f) << c.name;

        if (c.x + 12.0f + box.getWidth() > P.getRight())
            EXPECT_FLOAT_EQ (box.getRight(), c.x - 12.0f) << c.name << ": flipped left of the pointer";
        else
            EXPECT_FLOAT_EQ (box.getX(), c.x + 12.0f) << c.name;

        if (c.y - box.getHeight() - 8.0f < P.getY())
            EXPECT_FLOAT_EQ (box.getY(), P.getY()) << c.name << ": pushed down to the plot top";
    }
}

TEST (SpectrumAnalyzerMouse, ZonesPushTheirHintsAndTrackTheHoveredBand)
{
    MouseFixture m;
    HintManager hints;
    m.analyser.hintManager = &hints;

    // 450 Hz in the strip is band 2 and shows the band hint. Moving into the plot replaces it with
    // the audition hint, still one hint in all, and sets the hovered band to -1.
    m.analyser.mouseMove (mouseAt (m.analyser, m.xAt (450.0f), stripY));
    EXPECT_EQ (hints.getCurrentHint().key, "CLICK | DRAG");
    EXPECT_EQ (m.analyser.getHoveredBand(), 2);

    m.analyser.mouseMove (mouseAt (m.analyser, 500.0f, 200.0f));
    EXPECT_EQ (hints.getCurrentHint().key, "R CLICK | DRAG");
    EXPECT_EQ (hints.getCurrentHint().description, "Audition freq  |  Change Q");
    EXPECT_EQ (m.analyser.getHoveredBand(), -1);
    EXPECT_EQ (hints.getNumHints(), 1u);

    // Leaving the component removes the hint, ends hovering and returns the zone to 0.
    m.analyser.mouseExit (mouseAt (m.analyser, -5.0f, -5.0f));
    EXPECT_EQ (hints.getNumHints(), 0u);
    EXPECT_FALSE (m.analyser.getHover().hovering);
    EXPECT_EQ (m.analyser.getHoverZone(), 0);
}

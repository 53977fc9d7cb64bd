/*
 * Renders the logo, the dividers and the panel backdrop in every theme, and drives them with real
 * mouse events through the shared control-test helpers. Pixel tests check bar and wordmark
 * colours, sizes at two heights, and where the dividers draw. Behaviour tests cover which clicks
 * the logo takes, its animation phase and timer, the drag deltas the panel divider reports, and
 * clicks that reach the component behind. inkedRows measures the vertical extent of the ink in a
 * band of columns, so text height can be compared across scales.
 */
#include "ControlTestSupport.h"

#include "ui/Logo.h"
#include "ui/PanelBackdrop.h"
#include "ui/PanelDivider.h"
#include "ui/VerticalDivider.h"

using namespace controltest;

namespace
{
    using LogoLook = ThemedTest;
    using DividerLook = ThemedTest;

    /** Rows that hold any ink within the columns [x0, x1). */
    std::pair<int, int> inkedRows (const juce::Image& image, int x0, int x1)
    {
        // -1 stays in both when no row holds ink, which the callers check before comparing
        // extents.
        int first = -1, last = -1;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = x0; x < x1; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0x40)
                {
                    // Only pixels with alpha above 0x40 count, so faint antialiased edges do not
                    // widen the extent.
                    if (first < 0)
                        first = y;

                    last = y;
                    // One inked pixel is enough to mark a row, so the rest of its columns are
                    // skipped.
                    break;
                }

        return {first, last};
    }
} // namespace

TEST_P (LogoLook, StillBarsScaleWithHeightInTheStrongTextColour)
{
    struct Case
    {
        int height;
        juce::Point<int> inside, outside;
        const char* message;
    };

    // Bar 1 spans x 0..9, y 14..49 in design units; bar 3 spans y 36..55 at x 30..39.
    for (const auto& c :
         {Case{60, {4, 30}, {4, 11}, "design size"}, Case{30, {2, 15}, {2, 5}, "half size"},
          Case{60, {34, 50}, {34, 33}, "short bar, design size"}, Case{30, {17, 25}, {17, 16}, "short bar, half size"}})
    {
        // At height 30 every design coordinate halves: bar 1's top at y 14 becomes 7, so (2, 15)
        // is inside it and (2, 5) above it. Bar 3 moves to x 15..19, y 18..27, so (17, 25) is
        // inside it and (17, 16) above it.
        SCOPED_TRACE (c.message);
        Logo logo;
        logo.setSize (400, c.height);
        const auto image = render (logo);

        EXPECT_TRUE (pixelIs (image, c.inside.x, c.inside.y, ThemeColours::textStrong));
        EXPECT_EQ (image.getPixelAt (c.outside.x, c.outside.y).getAlpha(), 0);
    }
}

TEST_P (LogoLook, WordmarkKeepsItsPixelSizeWhateverTheScale)
{
    Logo tall, short_;
    tall.setSize (400, 60);
    short_.setSize (400, 30);
    // The column bands start past the bar area at each scale (x 105 at 60 px high, x 55 at 30 px
    // high), so only the wordmark's ink is measured.
    const auto tallRows = inkedRows (render (tall), 105, 400);
    const auto shortRows = inkedRows (render (short_), 55, 400);

    ASSERT_GE (tallRows.first, 0);
    ASSERT_GE (shortRows.first, 0);
    // The glyph extents match to within one pixel although the logo's height halves, so the
    // wordmark is not scaled with the bars.
    EXPECT_NEAR (tallRows.second - tallRows.first, shortRows.second - shortRows.first, 1);
    EXPECT_GT (tallRows.second - tallRows.first, 12) << "a 24 px face";

    // The initial in the trace colour, the rest in the strong text colour.
    const auto image = render (tall);
    // The band x 100..119 holds the initial and x 125..399 holds the rest of the wordmark.
    EXPECT_GT (countNear (image, ThemeColours::primaryTrace, 2, {100, 0, 20, 60}), 5);
    EXPECT_GT (countNear (image, ThemeColours::textStrong, 2, {125, 0, 275, 60}), 20);
}

TEST_P (LogoLook, AnimatedBarsTakeTheTraceColour)
{
    Logo logo;
    logo.setSize (400, 60);
    // A press on the logo starts the animation; the next press stops it.
    logo.mouseDown (eventAt (logo, 10.0f, 10.0f));
    ASSERT_TRUE (logo.isAnimating());

    const auto image = render (logo);
    EXPECT_TRUE (pixelIs (image, 4, 30, ThemeColours::primaryTrace));
}

INSTANTIATE_TEST_SUITE_P (Themes, LogoLook, testing::ValuesIn (allThemes), themeName);

TEST (LogoBehaviour, TakesClicksOnlyOverItsDrawnPart)
{
    struct Case
    {
        int height, x;
        bool hit;
    };

    // At 60 px high the last hit column is x 220; at 30 px it is x 110, and any column to the
    // right is refused.
    for (const auto& c : {Case{60, 0, true}, Case{60, 220, true}, Case{60, 221, false}, Case{60, 230, false},
                          Case{30, 110, true}, Case{30, 111, false}})
    {
        Logo logo;
        logo.setSize (400, c.height);
        EXPECT_EQ (logo.hitTest (c.x, 0), c.hit) << "height " << c.height << ", x " << c.x;
    }
}

TEST (LogoBehaviour, PhaseWrapsBelowTwoHundredPiAndRestartsAtZero)
{
    Logo logo;
    logo.setSize (400, 60);
    logo.mouseDown (eventAt (logo, 10.0f, 10.0f));

    float highest = 0.0f;
    // Enough calls to advance are made to pass the wrap point, and the highest phase seen shows
    // where it wrapped.
    for (int i = 0; i < 10000; ++i)
    {
        logo.advance();
        highest = std::max (highest, logo.getPhase());
    }

    EXPECT_LE (highest, Logo::phaseWrapRadians);
    // Getting within 0.2 of the wrap value shows the phase climbed all the way up before it went
    // back down.
    EXPECT_GT (highest, Logo::phaseWrapRadians - 0.2f) << "ran up to the wrap";

    // The second press stops the animation, and the third starts it again with the phase reset to
    // zero.
    logo.mouseDown (eventAt (logo, 10.0f, 10.0f));
    EXPECT_FALSE (logo.isAnimating());
    logo.mouseDown (eventAt (logo, 10.0f, 10.0f));
    EXPECT_EQ (logo.getPhase(), 0.0f);
}

TEST (LogoBehaviour, TimerDrivesTheAnimationUntilStopped)
{
    Logo logo;
    logo.setSize (400, 60);
    logo.mouseDown (eventAt (logo, 10.0f, 10.0f));
    // pumpUntil runs the message loop until the condition holds; reaching two phase steps shows
    // the timer has advanced the logo at least twice.
    EXPECT_TRUE (pumpUntil ([&] { return logo.getPhase() >= 2.0f * Logo::phaseStepRadians; }));

    logo.mouseDown (eventAt (logo, 10.0f, 10.0f));
    const auto stoppedAt = logo.getPhase();
    // After the message loop has run for 80 ms the phase is unchanged, so stopping also stopped
    // the timer.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (80);
    EXPECT_EQ (logo.getPhase(), stoppedAt);
}

TEST_P (DividerLook, VerticalDividerDrawsBetweenItsInsets)
{
    struct Case
    {
        int width, height, lineX, firstY, lastY; // lastY < firstY: nothing drawn
        const char* message;
    };

    // The line sits at x = width / 2 and leaves 8 px clear at top and bottom: at 24 px high that
    // is y 8..15, and at 16 px high the range 8..7 is empty.
    for (const auto& c : {Case{9, 24, 4, 8, 15, "24 px high: y 8 to 16"}, Case{10, 40, 5, 8, 31, "40 px high"},
                          Case{9, 16, 4, 0, -1, "16 px high: nothing"}, Case{9, 10, 4, 0, -1, "too short"}})
    {
        SCOPED_TRACE (c.message);
        VerticalDivider divider;
        divider.setSize (c.width, c.height);
        const auto image = render (divider);

        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
            {
                // Every other pixel must be fully transparent, so this also catches a line drawn
                // too long or too wide.
                const auto onLine = x == c.lineX && y >= c.firstY && y <= c.lastY;

                if (onLine)
                    EXPECT_TRUE (pixelIs (image, x, y, ThemeColours::border));
                else
                    EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << "x " << x << ", y " << y;
            }
    }
}

TEST_P (DividerLook, PanelDividerLightsWhileHoveredOrDragged)
{
    PanelDivider divider;
    const int width = 5, height = 40;
    // DesktopHost puts the divider on the desktop so that moves, presses and drags arrive as real
    // mouse events.
    DesktopHost host (divider, width, height);

    auto image = render (divider);
    for (int y = 0; y < height; ++y)
        EXPECT_TRUE (pixelIs (image, 2, y, ThemeColours::border)) << "full height at x = width div 2";
    EXPECT_EQ (maxAlpha (image, {0, 0, 2, height}), 0);
    EXPECT_EQ (maxAlpha (image, {3, 0, 2, height}), 0);

    // The lit state draws the trace colour at alpha 0x73, and the checks allow a tolerance of 4.
    const auto lit = ThemeColours::primaryTrace.withAlpha ((juce::uint8) 0x73);
    host.move (2.0f, 10.0f);
    EXPECT_TRUE (divider.isHovered());
    EXPECT_TRUE (pixelIs (render (divider), 2, 20, lit, 4));

    host.press (2.0f, 10.0f);
    // x 40 is far outside the 5 px wide divider, yet the drag keeps it lit.
    host.drag (40.0f, 10.0f);
    EXPECT_TRUE (divider.isDragging());
    EXPECT_TRUE (pixelIs (render (divider), 2, 20, lit, 4)) << "dragging outside still lights";

    // Releasing outside its bounds ends the drag and also clears the hover.
    host.release (40.0f, 10.0f);
    EXPECT_FALSE (divider.isDragging());
    EXPECT_FALSE (divider.isHovered());
    EXPECT_TRUE (pixelIs (render (divider), 2, 20, ThemeColours::border));
}

INSTANTIATE_TEST_SUITE_P (Themes, DividerLook, testing::ValuesIn (allThemes), themeName);

TEST (PanelDividerDrag, ReportsScreenDeltasPositiveToTheLeft)
{
    PanelDivider divider;
    DesktopHost host (divider, 5, 40);
    std::vector<int> deltas;
    divider.onDrag = [&] (int delta) { deltas.push_back (delta); };

    host.move (2.0f, 10.0f);
    host.press (2.0f, 10.0f);
    host.drag (14.0f, 10.0f);
    host.drag (9.0f, 12.0f);
    host.drag (9.0f, 30.0f);
    host.release (9.0f, 30.0f);

    // Each drag reports the previous screen x minus the new one: 2 to 14 gives -12, 14 to 9 gives
    // 5, and a purely vertical move gives 0.
    EXPECT_EQ (deltas, (std::vector<int>{-12, 5, 0}));
}

TEST (PanelDividerDrag, DragWithoutHandlerStillTracksThePointer)
{
    PanelDivider divider;
    DesktopHost host (divider, 5, 40);

    host.move (2.0f, 10.0f);
    host.press (2.0f, 10.0f);
    host.drag (30.0f, 10.0f);

    std::vector<int> deltas;
    divider.onDrag = [&] (int delta) { deltas.push_back (delta); };
    // The drag to x 30 happened with no handler, but the position was still tracked, so 30 to 20
    // reports 10.
    host.drag (20.0f, 10.0f);
    host.release (20.0f, 10.0f);

    // Only the drag made after the handler was set is reported.
    EXPECT_EQ (deltas, std::vector<int>{10});
}

TEST (PanelBackdropBehaviour, PaintsNothingAndReportsPresses)
{
    PanelBackdrop backdrop;
    backdrop.setSize (50, 30);
    // The backdrop draws nothing at all, so its maximum alpha is zero.
    EXPECT_EQ (maxAlpha (render (backdrop)), 0);

    DesktopHost host (backdrop, 50, 30);
    host.click (10.0f, 10.0f); // no handler yet: nothing happens

    int presses = 0;
    backdrop.onClick = [&] { ++presses; };
    host.click (25.0f, 15.0f);
    EXPECT_EQ (presses, 1);
}

TEST (VerticalDividerBehaviour, LetsClicksFallThroughToTheBarBehind)
{
    struct Bar : juce::Component
    {
        void mouseDown (const juce::MouseEvent&) override { ++presses; }
        int presses = 0;
    };

    Bar bar;
    VerticalDivider divider;
    bar.addAndMakeVisible (divider);
    divider.setBounds (10, 0, 9, 24);
    DesktopHost host (bar, 60, 24);

    // x 14 lies inside the divider (x 10..18), yet the press reaches the bar behind it.
    host.click (14.0f, 12.0f);
    EXPECT_EQ (bar.presses, 1);
}

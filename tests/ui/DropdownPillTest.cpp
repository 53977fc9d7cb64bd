/*
 * Tests the dropdown pill's drawing, its label, its menu and its lifetime. Look tests render pills
 * into images under each of the three themes, and probe pixels for the background, the divider,
 * the label, the arrow and the hover ramp. Menu tests put a pill on the desktop through
 * DesktopHost, so clicks reach it as real mouse input. They end the open menu through the modal
 * manager and step a clock that the pill reads, to test the guard that stops the menu reopening
 * straight after a dismissal. The last test deletes the pill while its menu is still open.
 */
#include "ControlTestSupport.h"

#include "ui/DropdownPill.h"

using namespace controltest;

namespace
{
    constexpr int pillWidth = 120;
    constexpr int pillHeight = 24;
    // Left edge of the arrow zone, where the divider column is drawn.
    constexpr int arrowEdge = pillWidth - DropdownPill::arrowZoneWidthPx;

    const juce::StringArray viewItems{"SPEC", "SCOPE"};

    using DropdownPillLook = ThemedTest;

    // Every pill is built with the accent colour and a fixed size, so pixel positions in the tests
    // stay the same across cases.
    std::unique_ptr<DropdownPill> makePill (juce::StringArray items, int index)
    {
        auto pill = std::make_unique<DropdownPill> (std::move (items), ThemeColours::accent);
        pill->setSelectedIndex (index);
        pill->setSize (pillWidth, pillHeight);
        return pill;
    }

    // Walks only a's dimensions, so b must be at least as large as a.
    bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    // Takes the first modal component as the pill's open menu. It returns null when nothing is
    // modal.
    juce::Component* openMenu()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        return modal.getNumModalComponents() > 0 ? modal.getModalComponent (0) : nullptr;
    }

    bool noMenuOpen()
    {
        return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
    }

    /** Ends the open menu as if the user had picked the item with this id (0: dismissed). */
    void closeMenuWith (int result)
    {
        // The menu's item ids are one more than the item index, so closeMenuWith (1) selects index
        // 0. Zero ends the menu with no choice.
        if (auto* menu = openMenu())
            menu->exitModalState (result);
    }
} // namespace

TEST_P (DropdownPillLook, IdlePillFillsWithControlBackgroundAndDimDivider)
{
    auto pill = makePill (viewItems, 1);
    const auto image = render (*pill);
    const auto bg = ThemeColours::controlBackground;

    // Middle row, left of the label: the plain background, since no pointer is over the pill.
    EXPECT_TRUE (pixelIs (image, 4, pillHeight / 2, bg));
    // The divider is the pill colour at alpha 0x40 over the background. It covers rows 5 to
    // pillHeight - 6, which the next two probes bound from outside.
    EXPECT_TRUE (pixelIs (image, arrowEdge, 5, over (bg, pill->colour.withAlpha ((juce::uint8) 0x40))));
    EXPECT_TRUE (pixelIs (image, arrowEdge, pillHeight - 6, over (bg, pill->colour.withAlpha ((juce::uint8) 0x40))));
    EXPECT_TRUE (pixelIs (image, arrowEdge, 4, bg)) << "divider starts 5 px down";
    EXPECT_TRUE (pixelIs (image, arrowEdge, pillHeight - 5, bg)) << "and ends 5 px above the bottom";
    // More than five pixels close to the pill colour, left of the divider, show that the label is
    // drawn in it.
    EXPECT_GT (countNear (image, pill->colour, 2, {0, 0, arrowEdge, pillHeight}), 5) << "label";
    // The arrow is taken as the pixel of the arrow zone that differs most from the background. It
    // must lie within 3 of the pill colour.
    EXPECT_TRUE (near (mostDistinctPixel (image, {arrowEdge + 2, 2, 14, pillHeight - 4}, bg), pill->colour, 3))
        << "arrow";
}

TEST_P (DropdownPillLook, DisabledPillDrawsItsContentInDimAtAlpha4c)
{
    auto pill = makePill (viewItems, 0);
    pill->setEnabled (false);
    const auto image = render (*pill);
    const auto bg = ThemeColours::controlBackground;
    // A disabled pill draws both its label and its arrow in textDim at alpha 0x4c, so one blended
    // colour serves both probes.
    const auto dimOverBg = over (bg, ThemeColours::textDim.withAlpha ((juce::uint8) 0x4c));

    EXPECT_TRUE (pixelIs (image, 4, pillHeight / 2, bg));
    // The top row holds half of the fill under the whole 1 px outline.
    EXPECT_TRUE (pixelIs (
        image, pillWidth / 2, 0,
        bg.withMultipliedAlpha (0.5f).overlaidWith (ThemeColours::textDim.withAlpha ((juce::uint8) 0x4c)), 3, 3))
        << "dim outline";
    EXPECT_TRUE (near (mostDistinctPixel (image, {2, 2, arrowEdge - 4, pillHeight - 4}, bg), dimOverBg, 2)) << "label";
    EXPECT_TRUE (near (mostDistinctPixel (image, {arrowEdge + 2, 2, 14, pillHeight - 4}, bg), dimOverBg, 2)) << "arrow";
}

TEST_P (DropdownPillLook, PointerOverThePillLightsTheHoverRamp)
{
    auto pill = makePill (viewItems, 0);
    // DesktopHost sends the move through the peer, so isMouseOver reflects JUCE's own hover
    // tracking and not a flag set by hand.
    DesktopHost host (*pill, pillWidth, pillHeight);

    host.move (10.0f, 12.0f);
    ASSERT_TRUE (pill->isMouseOver());
    auto image = render (*pill);
    // Rows 1 and pillHeight - 2 check both ends of the ramp against hoverRampAt, within one row's
    // step.
    EXPECT_TRUE (rampPixelIs (image, 4, 1, ThemeColours::controlBackground));
    EXPECT_TRUE (rampPixelIs (image, 4, pillHeight - 2, ThemeColours::controlBackground));

    // After the pointer leaves, the top rows return to the flat background.
    host.leave();
    image = render (*pill);
    EXPECT_TRUE (pixelIs (image, 4, 1, ThemeColours::controlBackground));
}

TEST_P (DropdownPillLook, IconTakesTheContentColour)
{
    auto pill = makePill (viewItems, 0);
    pill->setIconSvg (blackSquareSvg, 10.0f);
    // Each check renders first, so the icon colour is read after a paint in the current enabled
    // state.
    render (*pill);
    EXPECT_EQ (pill->getIconColour(), pill->colour);

    pill->setEnabled (false);
    render (*pill);
    EXPECT_EQ (pill->getIconColour(), ThemeColours::textDim.withAlpha ((juce::uint8) 0x4c));
}

// Runs each look test once per theme, named Dark, Light and Balanced in the listing.
INSTANTIATE_TEST_SUITE_P (Themes, DropdownPillLook, testing::ValuesIn (allThemes), themeName);

TEST (DropdownPillLabel, ShowsTheChosenItemInCapitalsOrNothingOutsideTheList)
{
    struct Case
    {
        juce::StringArray items;
        int index;
        juce::StringArray sameAsItems;
        int sameAsIndex;
        const char* message;
    };

    const Case cases[]{
        {{"spec", "scope"}, 1, {"SPEC", "SCOPE"}, 1, "lower case shows in capitals"},
        {{"1x", "2x", "4x", "8x"}, 5, {""}, 0, "index past the end shows an empty label"},
        {{"1x", "2x", "4x", "8x"}, -1, {""}, 0, "negative index shows an empty label"},
    };

    // Each case must render exactly like its reference pill. An index outside the list looks the
    // same as a single empty item.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        auto pill = makePill (c.items, c.index);
        auto reference = makePill (c.sameAsItems, c.sameAsIndex);
        EXPECT_TRUE (sameImage (render (*pill), render (*reference)));
    }

    // Without this check, a label that never drew would pass the empty-label cases above.
    auto shown = makePill ({"1x", "2x"}, 1);
    auto empty = makePill ({""}, 0);
    EXPECT_FALSE (sameImage (render (*shown), render (*empty))) << "the label does show";
}

namespace
{
    /** A pill in a window, with a clock the test steps. */
    struct DropdownMenuTest : testing::Test
    {
        void SetUp() override
        {
            pill = makePill (viewItems, 1);
            // The pill reads time from nowMs, so a delay between close and click is set by
            // assignment and not by waiting.
            pill->setMillisecondClock ([this] { return nowMs; });
            pill->onChange = [this] (int index) { changes.push_back (index); };
            host = std::make_unique<DesktopHost> (*pill, pillWidth, pillHeight);
        }

        // Any open menu is dismissed and gone before the host takes the pill off the desktop.
        void TearDown() override
        {
            closeMenuWith (0);
            pumpUntil (noMenuOpen);
            host.reset();
        }

        // Mid-height, near the left end of the pill.
        void clickPill() { host->click (30.0f, 12.0f); }

        juce::uint32 nowMs = 1000000;
        std::vector<int> changes;
        std::unique_ptr<DropdownPill> pill;
        std::unique_ptr<DesktopHost> host;
    };
} // namespace

TEST_F (DropdownMenuTest, ChoosingAnItemSetsTheIndexAndCallsOnChange)
{
    clickPill();
    ASSERT_NE (openMenu(), nullptr);

    closeMenuWith (1);
    // onChange arrives only after the message loop runs, so the test pumps until it has been
    // called.
    ASSERT_TRUE (pumpUntil ([this] { return !changes.empty(); }));
    EXPECT_EQ (changes, std::vector<int>{0});
    EXPECT_EQ (pill->getSelectedIndex(), 0);
}

TEST_F (DropdownMenuTest, DismissingChangesNothingButStartsTheReopenGuard)
{
    clickPill();
    ASSERT_NE (openMenu(), nullptr);
    closeMenuWith (0);
    ASSERT_TRUE (pumpUntil (noMenuOpen));
    // Gives anything queued by the close a chance to run before the clock is stepped.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_TRUE (changes.empty());
    EXPECT_EQ (pill->getSelectedIndex(), 1);

    struct Step
    {
        juce::uint32 afterCloseMs;
        bool opens;
    };

    // The clock has not moved since the click, so the pill took this reading as the close time.
    const auto closedAt = nowMs;

    // Each step sets the time afresh from the close, so a blocked click does not move the guard's
    // start. Clicks at 150 and 199 ms stay shut, and 250 ms opens.
    for (const auto& step : {Step{150, false}, Step{199, false}, Step{250, true}})
    {
        SCOPED_TRACE (step.afterCloseMs);
        nowMs = closedAt + step.afterCloseMs;
        clickPill();
        EXPECT_EQ (openMenu() != nullptr, step.opens);
    }
}

TEST_F (DropdownMenuTest, ReopenGuardHoldsAcrossTheCounterWrap)
{
    // Places the close near the top of the 32-bit millisecond counter.
    nowMs = 0xffffff00u;
    clickPill();
    closeMenuWith (0);
    ASSERT_TRUE (pumpUntil (noMenuOpen));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    nowMs = 0xffffff00u + 100u; // wrapped past zero
    clickPill();
    EXPECT_EQ (openMenu(), nullptr);
}

TEST_F (DropdownMenuTest, FirstClickOpensWhateverTheCounterReads)
{
    // A reading smaller than the guard window must not block the first click, since no close has
    // yet been recorded.
    nowMs = 50;
    clickPill();
    EXPECT_NE (openMenu(), nullptr);
}

TEST_F (DropdownMenuTest, DisabledPillOpensNoMenu)
{
    pill->setEnabled (false);
    clickPill();
    EXPECT_EQ (openMenu(), nullptr);
}

TEST (DropdownPillLifetime, MenuResultAfterThePillIsDeletedIsDropped)
{
    // The pill sits inside a plain window that DesktopHost owns, so deleting the pill leaves the
    // window, its peer and the menu in place.
    juce::Component window;
    auto pill = makePill (viewItems, 1);
    int calls = 0;
    pill->onChange = [&] (int) { ++calls; };
    window.addAndMakeVisible (*pill);
    DesktopHost host (window, pillWidth, pillHeight);

    host.click (30.0f, 12.0f);
    ASSERT_NE (openMenu(), nullptr);

    // Deleting the pill leaves the menu to report a result later; choosing an item then must not
    // write into the freed pill (the address sanitizer reports it if it does).
    pill.reset();
    // Id 2 would select index 1. A result that arrives after the pill is gone must reach neither
    // the pill nor onChange.
    closeMenuWith (2);
    ASSERT_TRUE (pumpUntil (noMenuOpen));
    // Extra time lets any callback queued by the menu's close run before the count is checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (calls, 0);
}

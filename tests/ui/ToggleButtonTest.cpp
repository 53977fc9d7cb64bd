/*
 * Tests ToggleButton, a pill with an optional icon zone on its left, split-click routing, an
 * alternate icon, a full-size icon, and a glow shown while audio is enabled. makeMidPill builds
 * the 85 x 24 MID pill: a 30 px zone, a 10 px square icon, a left-bar alternate icon, and clicks
 * that do not toggle the state themselves. The themed tests render it and probe the hover clip,
 * separator, icon and label colours, glow and dimming. The zone tests check how the zone width is
 * derived and which zone the pointer is over. A table of clicks checks which callbacks fire and
 * whether the state flips.
 */
#include "ControlTestSupport.h"

#include "ui/ToggleButton.h"

using namespace controltest;

namespace
{
    constexpr int midWidth = 85;
    constexpr int pillHeight = 24;
    constexpr float midZonePx = 30.0f;
    constexpr float midIconPx = 10.0f;

    /** The footer's MID pill: icon zone of 30 px, split clicks, state kept by the owner. */
    std::unique_ptr<ToggleButton> makeMidPill()
    {
        auto pill = std::make_unique<ToggleButton> ("MID", ThemeColours::primaryTrace, 14.0f);
        // The owner decides the state, so an ordinary click must not toggle it here.
        pill->setClickingTogglesState (false);
        pill->splitClickMode = true;
        pill->iconZoneEnabled = true;
        pill->zoneWidthPx = midZonePx;
        // The 10 px edge places the icon at x 10..20, y 7..17 within the 30 px zone.
        pill->setIconSvg (blackSquareSvg, midIconPx);
        // The alternate icon covers only the left half of its box, so it can be told apart from
        // the square by pixels.
        pill->setAltIconSvg (blackLeftBarSvg);
        pill->setSize (midWidth, pillHeight);
        return pill;
    }

    using ToggleButtonLook = ThemedTest;

    // Icon centred in the zone: x 10 to 20, y 7 to 17 for a 24 px high pill.
    constexpr int iconCentreX = 15;
    constexpr int iconCentreY = 12;
} // namespace

TEST_P (ToggleButtonLook, HoverFillCoversOnlyTheZoneUnderThePointer)
{
    auto pill = makeMidPill();
    pill->setState (juce::Button::buttonOver);

    struct Case
    {
        int pointerX, litX, darkX;
        const char* message;
    };

    for (const auto& c : {Case{20, 15, 50, "pointer over the icon zone"}, Case{50, 50, 15, "pointer over the label"}})
    {
        SCOPED_TRACE (c.message);
        // Pointer x 20 lies in the zone (x < 30); x 50 lies over the label.
        pill->updateIconZoneHover (c.pointerX);
        const auto image = render (*pill);

        EXPECT_TRUE (rampPixelIs (image, c.litX, 2, ThemeColours::controlBackground));
        // The other zone stays fully transparent, so the hover fill is clipped to the zone under
        // the pointer.
        EXPECT_EQ (image.getPixelAt (c.darkX, 2).getAlpha(), 0);

        // The clip edge lies exactly at the rounded zone width.
        const auto zoneLit = c.pointerX < 30;
        // Column 29 is the last column of the zone and column 30 the first of the label side, so
        // exactly one of them is lit.
        EXPECT_EQ (image.getPixelAt (29, 2).getAlpha() > 0, zoneLit);
        EXPECT_EQ (image.getPixelAt (30, 2).getAlpha() > 0, !zoneLit);
        EXPECT_TRUE (pixelIs (image, midWidth / 2, 0, ThemeColours::border)) << "outline while hovered";
    }
}

TEST_P (ToggleButtonLook, SeparatorRunsAtTheZoneEdgeFromEightPxToHeightLessEight)
{
    auto pill = makeMidPill();
    const auto image = render (*pill);

    for (int y = 0; y < pillHeight; ++y)
    {
        // With a 24 px high pill, the separator at x 30 covers y 8..15.
        if (y >= 8 && y < pillHeight - 8)
            EXPECT_TRUE (pixelIs (image, 30, y, ThemeColours::border));
        else
            EXPECT_EQ (image.getPixelAt (30, y).getAlpha(), 0) << "y = " << y;
    }

    // The top two rows stay empty when the pill is not hovered.
    EXPECT_EQ (maxAlpha (image, {0, 0, midWidth, 2}), 0) << "no outline unless hovered";
}

TEST_P (ToggleButtonLook, ColoursFollowToggleStateAudioStateAndHover)
{
    struct Case
    {
        bool toggled, audio, hovered;
        juce::Colour label, icon;
        bool altIconShown;
        const char* message;
    };

    // In these cases the alternate icon shows whenever audio is off, the icon takes the trace
    // colour when audio is on, and a hovered pill with both off uses the muted colour.
    const Case cases[]{
        {true, false, false, ThemeColours::text, ThemeColours::textDim, true, "shown, muted: alt icon in dim"},
        {false, true, false, ThemeColours::textDim, ThemeColours::primaryTrace, false, "hidden, audible: active icon"},
        {false, false, true, ThemeColours::textMuted, ThemeColours::textMuted, true, "hovered, both off"},
        {true, true, true, ThemeColours::text, ThemeColours::primaryTrace, false, "hovered, both on"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        auto pill = makeMidPill();
        pill->setToggleState (c.toggled, juce::dontSendNotification);
        pill->setAudioEnabled (c.audio);
        pill->setState (c.hovered ? juce::Button::buttonOver : juce::Button::buttonNormal);
        const auto image = render (*pill);

        // The square icon covers the whole 10 px box, the alternate only its left half.
        EXPECT_TRUE (pixelIs (image, 12, iconCentreY, c.icon));
        // The square fills both x 12 and x 18, but the left-bar icon only x 12, so the two pixels
        // differ only when the alternate is shown.
        EXPECT_EQ (image.getPixelAt (18, iconCentreY) == image.getPixelAt (12, iconCentreY), !c.altIconShown);
        EXPECT_EQ (c.altIconShown ? pill->getAltIconColour() : pill->getIconColour(), c.icon);
        // x 31 onward lies right of the separator, so only label pixels are counted.
        EXPECT_GT (countNear (image, c.label, 2, {31, 0, midWidth - 31, pillHeight}), 5) << "label colour";

        // Glow: a faint tint just outside the icon box, only while active. Hover would lie beneath.
        if (!c.hovered)
        {
            // y 5 is just above the icon box, which starts at y 7.
            const auto glow = image.getPixelAt (iconCentreX, 5);

            if (c.audio)
            {
                EXPECT_GT (glow.getAlpha(), 0);
                // The glow is faint, with alpha at most 0x26; made opaque it must be within 24 of
                // the trace colour.
                EXPECT_LE (glow.getAlpha(), 0x26);
                EXPECT_TRUE (near (glow.withAlpha ((juce::uint8) 255), ThemeColours::primaryTrace, 24, 0))
                    << describe (glow);
            }
            else
            {
                EXPECT_EQ (glow.getAlpha(), 0);
            }
        }
    }
}

TEST_P (ToggleButtonLook, DisabledPillDrawsLabelAndIconDimWithoutGlow)
{
    auto pill = makeMidPill();
    pill->setToggleState (true, juce::dontSendNotification);
    pill->setAudioEnabled (true);
    pill->setEnabled (false);
    const auto image = render (*pill);
    // Disabled, both label and icon use the dim text colour at alpha 0x4c.
    const auto dim = ThemeColours::textDim.withAlpha ((juce::uint8) 0x4c);

    EXPECT_TRUE (pixelIs (image, iconCentreX, iconCentreY, dim, 6));
    EXPECT_EQ (image.getPixelAt (iconCentreX, 5).getAlpha(), 0) << "no glow";
    // Nothing on the label side is brighter than 0x4c alpha.
    EXPECT_EQ (maxAlpha (image, {31, 0, midWidth - 31, pillHeight}), 0x4c);
    EXPECT_GT (countNear (image, dim, 6, {31, 0, midWidth - 31, pillHeight}), 3);
}

TEST_P (ToggleButtonLook, AutomaticIconEdgeIsHeightLessSeven)
{
    ToggleButton pill ("HOLD", ThemeColours::accent, 14.0f);
    // An edge of 0 asks for the automatic size, height minus 7, which is 17 px for a 24 px pill.
    pill.setIconSvg (blackSquareSvg, 0.0f);
    pill.setSize (100, pillHeight);
    const auto image = render (pill);

    // Icon and label centred together: the fullest column is one of the icon's.
    float fullest = 0.0f;
    for (int x = 0; x < image.getWidth(); ++x)
        fullest = juce::jmax (fullest, columnCoverage (image, x));

    // A fully inked column 17 px high matches that automatic edge.
    EXPECT_NEAR (fullest, 17.0f, 0.05f);
}

TEST_P (ToggleButtonLook, FullIconCoversThePillAndTakesTheIconColour)
{
    ToggleButton pill ("FULL", ThemeColours::accent, 14.0f);
    pill.setFullIconSvg (blackSquareSvg);
    pill.setSize (24, 24);

    auto image = render (pill);
    // Untoggled, the full icon is drawn in the dim text colour; toggled, it takes the pill's
    // colour.
    EXPECT_TRUE (pixelIs (image, 12, 12, ThemeColours::textDim));
    // The top three rows are empty, so no fill or outline is drawn with the full icon.
    EXPECT_EQ (maxAlpha (image, {0, 0, 24, 3}), 0) << "nothing but the icon";

    pill.setToggleState (true, juce::dontSendNotification);
    image = render (pill);
    EXPECT_TRUE (pixelIs (image, 12, 12, ThemeColours::accent));
    EXPECT_EQ (pill.getFullIconColour(), ThemeColours::accent);
}

INSTANTIATE_TEST_SUITE_P (Themes, ToggleButtonLook, testing::ValuesIn (allThemes), themeName);

TEST (ToggleButtonZone, WidthComesFromPixelsOrFraction)
{
    ToggleButton pill ("SIDE", ThemeColours::secondaryTrace, 14.0f);
    pill.setSize (100, pillHeight);

    // -1 means the zone is turned off.
    EXPECT_EQ (pill.getIconZoneWidth(), -1.0f) << "zone off";
    pill.iconZoneEnabled = true;
    // With no pixel width set, the zone is 0.4 of the width: 100 x 0.4 = 40.
    EXPECT_FLOAT_EQ (pill.getIconZoneWidth(), 40.0f) << "default fraction 0.4";
    pill.zoneWidthPx = 30.0f;
    EXPECT_FLOAT_EQ (pill.getIconZoneWidth(), 30.0f);
}

TEST (ToggleButtonZone, PointerMovesSetTheHoveredZone)
{
    auto pill = makeMidPill();
    DesktopHost host (*pill, midWidth, pillHeight);

    // 0 is the icon zone, 1 the label side, and -1 once the pointer has left.
    host.move (20.0f, 12.0f);
    EXPECT_EQ (pill->getZoneHover(), 0);
    EXPECT_TRUE (pill->isOver());
    host.move (50.0f, 12.0f);
    EXPECT_EQ (pill->getZoneHover(), 1);
    host.leave();
    EXPECT_EQ (pill->getZoneHover(), -1);
}

namespace
{
    struct ClickCase
    {
        const char* name;
        bool splitClickMode;
        bool clickingToggles;
        float pressX; // < 0: a click posted by triggerClick
        juce::ModifierKeys mods;
        // Expected call counts for onModifiedClick, onIconZoneClick, the pill's own onClick and
        // juce::Button's onClick, then the expected toggle state.
        int modified, zone, ownClick, juceClick;
        bool flipped;
    };

    // Lets googletest print a case by its name in failure messages.
    void PrintTo (const ClickCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    // With split clicks, a modified click goes only to onModifiedClick, a plain press in the zone
    // goes to onIconZoneClick, and a press on the label calls onClick and flips the state.
    // juce::Button's onClick fires once in every case.
    const ClickCase clickCases[]{
        {"ShiftClickOnLabel", true, false, 60.0f, juce::ModifierKeys::shiftModifier, 1, 0, 0, 1, false},
        {"AltClickInZone", true, false, 12.0f, juce::ModifierKeys::altModifier, 1, 0, 0, 1, false},
        {"PressInZone", true, false, 12.0f, {}, 0, 1, 0, 1, false},
        {"PressOnLabel", true, false, 60.0f, {}, 0, 0, 1, 1, true},
        {"TriggerClick", true, false, -1.0f, {}, 0, 0, 1, 1, true},
        {"SplitOffShiftClickInZone", false, true, 12.0f, juce::ModifierKeys::shiftModifier, 0, 0, 0, 1, true},
    };

    class ToggleButtonClick : public testing::TestWithParam<ClickCase>
    {
    };
} // namespace

TEST_P (ToggleButtonClick, RoutesEachClickToOneCallback)
{
    const auto& c = GetParam();
    auto pill = makeMidPill();
    pill->splitClickMode = c.splitClickMode;
    pill->setClickingTogglesState (c.clickingToggles);
    DesktopHost host (*pill, midWidth, pillHeight);

    int modified = 0, zone = 0, ownClick = 0, juceClick = 0;
    pill->onModifiedClick = [&] { ++modified; };
    pill->onIconZoneClick = [&] { ++zone; };
    pill->onClick = [&] { ++ownClick; };
    // The cast sets juce::Button's own onClick, a separate member from ToggleButton's onClick, so
    // both can be counted.
    static_cast<juce::Button&> (*pill).onClick = [&] { ++juceClick; };

    if (c.pressX >= 0.0f)
    {
        host.click (c.pressX, 12.0f, c.mods);
    }
    else
    {
        // The last mouse press lay in the icon zone; a posted click must not count as one.
        host.click (12.0f, 12.0f);
        // Clears the counts from the setup click, so only the posted click is measured.
        modified = zone = ownClick = juceClick = 0;
        pill->triggerClick();
        // triggerClick is delivered through the message loop, so the loop runs until the base
        // callback has fired.
        ASSERT_TRUE (pumpUntil ([&] { return juceClick > 0; }));
    }

    EXPECT_EQ (modified, c.modified);
    EXPECT_EQ (zone, c.zone);
    EXPECT_EQ (ownClick, c.ownClick);
    EXPECT_EQ (juceClick, c.juceClick);
    EXPECT_EQ (pill->getToggleState(), c.flipped);
}

// Each instance is named after its case's name field.
INSTANTIATE_TEST_SUITE_P (Clicks, ToggleButtonClick, testing::ValuesIn (clickCases),
                          [] (const testing::TestParamInfo<ClickCase>& info) { return std::string (info.param.name); });

TEST (ToggleButtonClickWithoutPress, TriggerClickOnANeverPressedPillFlipsAndCallsOnClick)
{
    auto pill = makeMidPill();
    int ownClick = 0, zone = 0;
    pill->onClick = [&] { ++ownClick; };
    pill->onIconZoneClick = [&] { ++zone; };

    // With no press recorded, the posted click counts as a label click, flipping the state and
    // calling onClick but not the zone callback.
    pill->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ownClick > 0; }));
    EXPECT_TRUE (pill->getToggleState());
    EXPECT_EQ (zone, 0);
}

/*
 * Renders a PillButton in every theme and checks its fill, label and icon colours when idle,
 * toggled, hovered and disabled, using fixed probe points. PillFixture runs the themed setup and
 * then builds a 100 x 24 pill labelled SET in the muted text colour. The icon tests load an SVG,
 * check that painting tints it with the content colour, and check that a rejected SVG leaves the
 * earlier icon in place. A final test clicks a real pill on the desktop to show the toggle state
 * flips before onClick runs.
 */
#include "ControlTestSupport.h"

#include "ui/PillButton.h"

using namespace controltest;

namespace
{
    constexpr int pillWidth = 100;
    constexpr int pillHeight = 24;

    // Left of a centred label, clear of the rounded corners.
    constexpr int fillProbeX = 4;
    // Mid-height, so the probe is at (4, 12).
    constexpr int fillProbeY = pillHeight / 2;

    struct PillFixture : ThemedTest
    {
        void SetUp() override
        {
            // The themed setup runs first, so the pill is created with the theme for this case
            // already applied.
            ThemedTest::SetUp();
            pill = std::make_unique<PillButton> ("SET", ThemeColours::textMuted, 14.0f);
            pill->setSize (pillWidth, pillHeight);
        }

        std::unique_ptr<PillButton> pill;
    };

    using PillButtonLook = PillFixture;
} // namespace

// The muted tint reads on Balanced; on Dark and Light the label takes the theme's text colour.
TEST_P (PillButtonLook, IdlePillFillsWithControlBackgroundAndLabelInAReadableColour)
{
    const auto image = render (*pill);
    // Balanced keeps the pill's own muted colour for the label; Dark and Light use the theme's
    // text colour.
    const auto label = GetParam().index == ThemeColours::balancedTheme ? pill->colour : ThemeColours::text;

    EXPECT_TRUE (pixelIs (image, fillProbeX, fillProbeY, ThemeColours::controlBackground));
    EXPECT_GT (countNear (image, label, 2), 5) << "label colour";
    // The strong text colour appears nowhere while the pill is idle.
    EXPECT_EQ (countNear (image, ThemeColours::textStrong, 2), 0);
}

TEST_P (PillButtonLook, ToggledPillFillsWithTranslucentTintAndStrongLabel)
{
    pill->setToggleState (true, juce::dontSendNotification);
    const auto image = render (*pill);

    // 0x2e alpha over a transparent image; un-premultiplying costs a few steps of precision.
    EXPECT_TRUE (pixelIs (image, fillProbeX, fillProbeY, pill->colour.withAlpha ((juce::uint8) 0x2e), 6));
    // When toggled, the label switches to the strong text colour.
    EXPECT_GT (countNear (image, ThemeColours::textStrong, 2), 5);
}

TEST_P (PillButtonLook, HoverFillsWithVerticalRampFromBrighterBaseToHalfOfIt)
{
    for (const auto toggled : {false, true})
    {
        SCOPED_TRACE (toggled ? "toggled" : "idle");
        pill->setToggleState (toggled, juce::dontSendNotification);
        pill->setState (juce::Button::buttonOver);
        const auto image = render (*pill);
        // The hover ramp starts from the toggled tint or, when idle, from the control background.
        const auto base = toggled ? pill->colour.withAlpha ((juce::uint8) 0x2e) : ThemeColours::controlBackground;

        if (toggled)
        {
            // The ramp keeps the base alpha; compare alpha and the brightness ordering.
            EXPECT_EQ (image.getPixelAt (fillProbeX, 1).getAlpha(), 0x2e);
            EXPECT_GT (image.getPixelAt (fillProbeX, 1).getBrightness(),
                       image.getPixelAt (fillProbeX, pillHeight - 2).getBrightness());
        }
        else
        {
            // rampPixelIs checks a pixel against the ramp built from base; the probes sit at the
            // top (y 1), the middle (y 12) and the bottom (y 22).
            EXPECT_TRUE (rampPixelIs (image, fillProbeX, 1, base));
            EXPECT_TRUE (rampPixelIs (image, fillProbeX, pillHeight / 2, base));
            EXPECT_TRUE (rampPixelIs (image, fillProbeX, pillHeight - 2, base));
        }
    }
}

TEST_P (PillButtonLook, DisabledPillHasNoBackgroundAndDimLabel)
{
    pill->setEnabled (false);
    auto image = render (*pill);

    EXPECT_EQ (image.getPixelAt (fillProbeX, fillProbeY).getAlpha(), 0);
    // A maximum alpha of 0x4c across the whole image means the label is the only thing drawn, and
    // at about 30 percent opacity.
    EXPECT_EQ (maxAlpha (image), 0x4c);
    EXPECT_GT (countNear (image, pill->colour.withAlpha ((juce::uint8) 0x4c), 6), 3);

    pill->setToggleState (true, juce::dontSendNotification);
    image = render (*pill);

    EXPECT_EQ (image.getPixelAt (fillProbeX, fillProbeY).getAlpha(), 0) << "disabled toggled: still no background";
    // Even when disabled, a toggled label stays in the strong colour.
    EXPECT_GT (countNear (image, ThemeColours::textStrong, 2), 5) << "disabled toggled label stays strong";
}

TEST_P (PillButtonLook, IconReplacesLabelAndFollowsTheContentColourEveryPaint)
{
    pill->setIconSvg (blackSquareSvg);
    ASSERT_TRUE (pill->hasIcon());
    // Right after loading, before any paint, the icon reports black.
    EXPECT_EQ (pill->getIconColour(), juce::Colour (0xff000000));

    // Icon fitted into the bounds less 7.5 px: a 9 px square in the middle.
    auto image = render (*pill);
    EXPECT_TRUE (pixelIs (image, pillWidth / 2, pillHeight / 2, pill->colour));
    // Painting recoloured the icon with the pill's colour, and the getter now reports that colour.
    EXPECT_EQ (pill->getIconColour(), pill->colour);
    // Every pixel of the 30 x 20 band at x 8..37, y 2..21 is plain control background, so no label
    // was drawn beside the icon.
    EXPECT_EQ (countNear (image, ThemeColours::controlBackground, 1, {8, 2, 30, pillHeight - 4}), 30 * (pillHeight - 4))
        << "no label beside the icon";

    pill->setEnabled (false);
    image = render (*pill);
    // Disabled, the icon is tinted with the pill colour at alpha 0x4c, and the check allows a
    // tolerance of 6.
    EXPECT_TRUE (pixelIs (image, pillWidth / 2, pillHeight / 2, pill->colour.withAlpha ((juce::uint8) 0x4c), 6));
}

TEST_P (PillButtonLook, RejectedSvgKeepsTheIconAndItStillTakesNewColours)
{
    pill->setIconSvg (blackSquareSvg);
    pill->setEnabled (false);
    // This paint tints the icon with the dim disabled colour before the bad SVG arrives.
    render (*pill);

    // This text is not valid SVG, so the icon loaded earlier stays.
    pill->setIconSvg ("this is not svg");
    ASSERT_TRUE (pill->hasIcon());
    EXPECT_EQ (pill->getIconColour(), juce::Colour (0xff000000));

    // The kept icon went back to black with its remembered colour, so the next paint tints it.
    pill->setEnabled (true);
    const auto image = render (*pill);
    EXPECT_TRUE (pixelIs (image, pillWidth / 2, pillHeight / 2, pill->colour));

    PillButton bare ("X", ThemeColours::accent, 14.0f);
    // With no earlier icon to keep, a rejected SVG leaves the pill without one, and the getter
    // reports black.
    bare.setIconSvg ("<not svg");
    EXPECT_FALSE (bare.hasIcon());
    EXPECT_EQ (bare.getIconColour(), juce::Colour (0xff000000));
}

INSTANTIATE_TEST_SUITE_P (Themes, PillButtonLook, testing::ValuesIn (allThemes), themeName);

TEST (PillButtonClick, ClickFlipsTheStateBeforeOnClickFires)
{
    PillButton pill ("SETTINGS", ThemeColours::textMuted, 14.0f);
    DesktopHost host (pill, pillWidth, pillHeight);
    std::vector<bool> statesSeen;
    pill.onClick = [&] { statesSeen.push_back (pill.getToggleState()); };

    // The first click sees the state already true, and the second sees it false again.
    host.click (50.0f, 12.0f);
    host.click (50.0f, 12.0f);

    EXPECT_EQ (statesSeen, (std::vector<bool>{true, false}));
}

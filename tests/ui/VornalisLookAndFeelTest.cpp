/*
 * Tests the look-and-feel by painting JUCE controls into images and checking pixels against the
 * theme palette. Helper functions sum alpha along a column or row to measure how wide or tall
 * something was drawn. They also project pixels onto the line between two colours, which tells
 * antialiased text apart from any third colour. The parameterised fixture applies a theme, takes
 * the shared look-and-feel and copies the palette into its JUCE colour ids before each test. Both
 * fixtures restore the balanced theme afterwards, so later tests start from the same palette.
 */
#include "ui/ColourOps.h"
#include "ui/MonoFonts.h"
#include "ui/ThemeColours.h"
#include "ui/VornalisLnfHolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // The image starts fully transparent, so any pixel with alpha above zero was drawn by the call
    // under test.
    juce::Image transparentImage (int width, int height)
    {
        return juce::Image (juce::Image::ARGB, width, height, true);
    }

    juce::Image snapshot (juce::Component& c)
    {
        // The component is shown first, then rendered at scale 1, so one image pixel is one
        // component unit.
        c.setVisible (true);
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    float alphaSumOfColumn (const juce::Image& image, int x)
    {
        // The alpha summed down a column is roughly the drawn height in pixels: a soft-edged 5 px
        // line still sums to about 5.
        float sum = 0.0f;
        for (int y = 0; y < image.getHeight(); ++y)
            sum += image.getPixelAt (x, y).getFloatAlpha();
        return sum;
    }

    float alphaSumOfRow (const juce::Image& image, int y)
    {
        float sum = 0.0f;
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt (x, y).getFloatAlpha();
        return sum;
    }

    /** How far a pixel has gone from `from` towards `to` (0..1), and how far it lies off that line
        in the worst channel: text drawn in `to` over `from` blends along the line only.
    */
    struct Blend
    {
        float amount = 0.0f, offLine = 0.0f;
    };

    // Projects the pixel onto the segment from→to in RGB, ignoring alpha: amount is dot/len
    // clamped to 0..1, and offLine is the worst channel's distance from that projected point on a
    // 0..255 scale. Example: from black to white with a pure red pixel gives dot 1, len 3, amount
    // 1/3, and red off by about 170. When from equals to, len is 0 and amount stays 0.
    Blend blendOf (juce::Colour pixel, juce::Colour from, juce::Colour to)
    {
        const float p[]{pixel.getFloatRed(), pixel.getFloatGreen(), pixel.getFloatBlue()};
        const float a[]{from.getFloatRed(), from.getFloatGreen(), from.getFloatBlue()};
        const float b[]{to.getFloatRed(), to.getFloatGreen(), to.getFloatBlue()};

        float dot = 0.0f, len = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            dot += (p[i] - a[i]) * (b[i] - a[i]);
            len += (b[i] - a[i]) * (b[i] - a[i]);
        }

        Blend result;
        result.amount = len > 0.0f ? juce::jlimit (0.0f, 1.0f, dot / len) : 0.0f;
        for (int i = 0; i < 3; ++i)
            result.offLine =
                juce::jmax (result.offLine, std::abs (a[i] + result.amount * (b[i] - a[i]) - p[i]) * 255.0f);
        return result;
    }

    /** The strongest blend towards `to` in the area, and the worst off-line error over all its pixels. */
    Blend strongestBlend (const juce::Image& image, juce::Rectangle<int> area, juce::Colour from, juce::Colour to)
    {
        // The two maxima are taken separately, so the strongest amount and the worst offLine may
        // come from different pixels.
        Blend strongest;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto b = blendOf (image.getPixelAt (x, y), from, to);
                strongest.amount = juce::jmax (strongest.amount, b.amount);
                strongest.offLine = juce::jmax (strongest.offLine, b.offLine);
            }
        return strongest;
    }

    const char* themeName (int theme)
    {
        // Any value other than 0 or 1 reads as Balanced; the names label failure messages and test
        // instances.
        return theme == 0 ? "Dark" : theme == 1 ? "Light" : "Balanced";
    }

    class LookAndFeelTest : public ::testing::Test
    {
    protected:
        // applyTheme changes the palette that every later test reads, so each test leaves it on
        // the balanced theme.
        void TearDown() override { applyTheme (ThemeColours::balancedTheme); }
    };

    // The look-and-feel built in each theme, installed as JUCE's default as the editor has it.
    class LookAndFeelInTheme : public LookAndFeelTest, public ::testing::WithParamInterface<int>
    {
    protected:
        void SetUp() override
        {
            // The theme goes in before the shared look-and-feel is fetched and refreshed, because
            // JUCE colour ids only take palette values when applyThemeColours runs.
            applyTheme (GetParam());
            holder = getSharedLookAndFeel();
            holder->lookAndFeel.applyThemeColours();
        }

        void TearDown() override
        {
            // The hold is dropped before the base teardown, so the shared instance can expire once
            // nothing else owns it.
            holder.reset();
            LookAndFeelTest::TearDown();
        }

        VornalisLookAndFeel& lnf() { return holder->lookAndFeel; }

        std::shared_ptr<VornalisLnfHolder> holder;
    };
} // namespace

// The accent labels the button where it reads (Balanced); the Dark and Light accents are too faint
// for text on the control background, which takes the theme's text colour there.
TEST_P (LookAndFeelInTheme, TextButtonIgnoresItsOwnColoursForControlBackgroundAndReadableAccentText)
{
    juce::TextButton button ("OK");
    // Red button colours are set to show that the look-and-feel ignores them.
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::red);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::red);
    button.setBounds (0, 0, 80, 24);

    const auto image = snapshot (button);
    const auto background = ThemeColours::controlBackground;

    EXPECT_EQ (image.getPixelAt (2, 12), background) << themeName (GetParam());
    // The fill is inset by half a pixel, so the edge column is only half covered.
    EXPECT_NEAR (image.getPixelAt (0, 12).getFloatAlpha(), 0.5f, 0.02f) << "inset by half a pixel";

    const auto label = GetParam() == ThemeColours::balancedTheme ? ThemeColours::accent : ThemeColours::text;
    // The search skips the 1 px rim. An amount above 0.7 means some glyph pixel gets at least 70%
    // of the way to the label colour, and offLine below 6 means every pixel lies on the
    // background-to-label line.
    const auto text = strongestBlend (image, {1, 1, 78, 22}, background, label);
    EXPECT_GT (text.amount, 0.7f) << "label colour, " << themeName (GetParam());
    EXPECT_LT (text.offLine, 6.0f) << "nothing but background and label, " << themeName (GetParam());
}

TEST_P (LookAndFeelInTheme, HoveredTextButtonIsOneTenthBrighter)
{
    juce::TextButton button;
    button.setBounds (0, 0, 40, 20);

    for (const auto highlighted : {false, true})
    {
        auto image = transparentImage (40, 20);
        juce::Graphics g (image);
        // The red base colour is ignored; only the hover flag changes the fill.
        lnf().drawButtonBackground (g, button, juce::Colours::red, highlighted, true);

        const auto expected =
            highlighted ? ColourOps::brighter (ThemeColours::controlBackground, 0.1) : ThemeColours::controlBackground;
        EXPECT_EQ (image.getPixelAt (20, 10), expected)
            << themeName (GetParam()) << (highlighted ? " hovered" : " idle");
    }
}

TEST_P (LookAndFeelInTheme, ToggleButtonTickBoxAndDimmedDisabledText)
{
    juce::ToggleButton button ("Tick");
    button.setBounds (0, 0, 120, 20);

    // Font 15 px, tick box 16.5 px square at x = 4; the tick fills the box less 4 px a side.
    const juce::Rectangle<int> tickArea (8, 6, 8, 8);

    const auto unticked = snapshot (button);
    // Column 2 lies left of the box, which starts at x = 4.
    EXPECT_EQ (unticked.getPixelAt (2, 10).getAlpha(), 0) << "nothing left of the box";
    EXPECT_EQ (unticked.getPixelAt (12, 10), ThemeColours::grid);

    button.setToggleState (true, juce::dontSendNotification);
    const auto ticked = snapshot (button);
    // Pixel (5, 10) is in the box but outside the tick area, so the tick leaves it grid-coloured.
    EXPECT_EQ (ticked.getPixelAt (5, 10), ThemeColours::grid) << "box rim stays grid";
    EXPECT_GT (strongestBlend (ticked, tickArea, ThemeColours::grid, ThemeColours::accent).amount, 0.9f)
        << themeName (GetParam());

    const juce::Rectangle<int> textArea (27, 0, 93, 20);
    float enabledAlpha = 0.0f, disabledAlpha = 0.0f;
    // The peak alpha, not a sum, is compared, so the check measures opacity alone, independent of
    // how many pixels the glyphs cover.
    for (int y = 0; y < 20; ++y)
        for (int x = textArea.getX(); x < textArea.getRight(); ++x)
            enabledAlpha = juce::jmax (enabledAlpha, ticked.getPixelAt (x, y).getFloatAlpha());

    button.setEnabled (false);
    const auto disabled = snapshot (button);
    for (int y = 0; y < 20; ++y)
        for (int x = textArea.getX(); x < textArea.getRight(); ++x)
            disabledAlpha = juce::jmax (disabledAlpha, disabled.getPixelAt (x, y).getFloatAlpha());

    EXPECT_GT (enabledAlpha, 0.9f);
    EXPECT_NEAR (disabledAlpha, 0.5f * enabledAlpha, 0.02f) << "disabled text at half opacity";
}

TEST_P (LookAndFeelInTheme, LinearSliderTrackAndThumbFollowTheHeight)
{
    struct Case
    {
        int height;
        float trackWidth, thumbDiameter;
    };

    // Each case gives a height with its expected track width and thumb diameter: 20 px gives a 5
    // px track and 10 px thumb, and 40 px gives 6 and 12.
    for (const auto c : {Case{20, 5.0f, 10.0f}, Case{40, 6.0f, 12.0f}})
    {
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setBounds (0, 0, 200, c.height);

        auto image = transparentImage (200, c.height);
        juce::Graphics g (image);
        // The thumb centred on pixel column 100, so that column is its full diameter.
        lnf().drawLinearSlider (g, 0, 0, 200, c.height, 100.5f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);

        // Integer half height: row 10 or row 20.
        const auto centreY = c.height / 2;
        // Column 180 is right of the thumb, so it crosses only the background track, and its alpha
        // sum is the track width.
        EXPECT_NEAR (alphaSumOfColumn (image, 180), c.trackWidth, 0.05f) << "track, " << c.height << " px";
        EXPECT_EQ (image.getPixelAt (180, centreY), ThemeColours::grid) << "background track";
        EXPECT_NEAR (alphaSumOfColumn (image, 100), c.thumbDiameter, 0.1f) << "thumb, " << c.height << " px";
        EXPECT_EQ (image.getPixelAt (100, centreY), ColourOps::darker (ThemeColours::accent, 0.2)) << "thumb core";
        // The row 0.45 diameters above centre is int(4.5) = 4 rows up for a 10 px thumb and
        // int(5.4) = 5 for 12 px, which falls in the ring.
        EXPECT_EQ (image.getPixelAt (100, centreY - (int) (c.thumbDiameter * 0.45f)),
                   ColourOps::brighter (ThemeColours::accent, 0.5))
            << "thumb ring";

        // Column 50 is halfway from the left end to the thumb at 100. An amount near 0.5 there
        // means the value track runs evenly from the brighter accent at the start to the accent at
        // the thumb.
        const auto ramp = blendOf (image.getPixelAt (50, centreY), ColourOps::brighter (ThemeColours::accent, 0.3),
                                   ThemeColours::accent);
        EXPECT_NEAR (ramp.amount, 0.5f, 0.1f) << "value track ramps to the accent at the thumb";
    }
}

TEST_P (LookAndFeelInTheme, BarSliderIsOnlyItsTrackColourUpToTheValue)
{
    juce::Slider slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 200, 20);

    auto image = transparentImage (200, 20);
    juce::Graphics g (image);
    // Position 100 of width 200 fills the left half only.
    lnf().drawLinearSlider (g, 0, 0, 200, 20, 100.0f, 0.0f, 0.0f, juce::Slider::LinearBar, slider);

    EXPECT_EQ (image.getPixelAt (50, 10), ThemeColours::border);
    EXPECT_EQ (image.getPixelAt (150, 10).getAlpha(), 0);
    // A 20 px column summing to 19 means the fill is inset by half a pixel at the top and at the
    // bottom.
    EXPECT_NEAR (alphaSumOfColumn (image, 50), 19.0f, 0.01f) << "half a pixel off top and bottom";
}

TEST_P (LookAndFeelInTheme, RotarySliderRadiusComesFromTheSmallerHalfLessFour)
{
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    // For 61 × 41, the integer halves are 30 and 20, and min(30, 20) − 4 gives radius 16, so the
    // centre row crosses 32 px of disc.
    slider.setBounds (0, 0, 61, 41);

    auto image = transparentImage (61, 41);
    juce::Graphics g (image);
    lnf().drawRotarySlider (g, 0, 0, 61, 41, 0.0f, 0.0f, 0.0f, slider);

    // The pointer and the empty arc sit above the centre, so this row crosses only the disc.
    EXPECT_NEAR (alphaSumOfRow (image, 20), 32.0f, 0.1f) << "r = min(30, 20) - 4 = 16";
    EXPECT_EQ (image.getPixelAt (30, 20), ThemeColours::grid);
}

// An alert box as JUCE builds it for a message: the icon lies wholly inside the box at a modest size,
// clear of the title and message, and stands out from the box in every theme.
TEST_P (LookAndFeelInTheme, AlertIconSitsInsideTheBoxClearOfTheText)
{
    for (const auto type : {juce::MessageBoxIconType::WarningIcon, juce::MessageBoxIconType::InfoIcon})
    {
        SCOPED_TRACE (type == juce::MessageBoxIconType::WarningIcon ? "warning" : "info");

        // The same box twice, the second with invisible text: what differs is the text, what the
        // second shows besides the background and frame is the icon.
        const auto paintAlert = [this, type]
        {
            // A message box with one button and no associated component, built by the
            // look-and-feel under test.
            std::unique_ptr<juce::AlertWindow> alert (lnf().createAlertWindow (
                "Save Preset", "Could not save preset \"Bass/Kick\": a preset name cannot contain \"/\".", "OK", {}, {},
                type, 1, nullptr));
            auto image = transparentImage (alert->getWidth(), alert->getHeight());
            juce::Graphics g (image);
            static_cast<juce::Component&> (*alert).paint (g); // the box alone, without its buttons
            return image;
        };

        const auto withText = paintAlert();
        // Only the text colour changes between the two paints; the palette copy is refreshed
        // straight after, so the next icon type starts from theme colours.
        lnf().setColour (juce::AlertWindow::textColourId, juce::Colours::transparentBlack);
        const auto iconOnly = paintAlert();
        lnf().applyThemeColours();

        const auto box = withText.getBounds();
        const auto background = ThemeColours::background;
        juce::Rectangle<int> icon, text;
        double iconContrast = 1.0;

        // A 2 px margin keeps the frame out of both bounding boxes.
        for (int y = 2; y < box.getHeight() - 2; ++y)
            for (int x = 2; x < box.getWidth() - 2; ++x)
            {
                const auto pixel = iconOnly.getPixelAt (x, y);
                const juce::Rectangle<int> here (x, y, 1, 1);

                // Any non-background pixel in the icon-only image counts as icon; any pixel that
                // differs between the two images counts as text.
                if (pixel != background)
                {
                    icon = icon.isEmpty() ? here : icon.getUnion (here);
                    // Starts at 1 and keeps the highest ratio any icon pixel reaches against the
                    // background; at least 3.0 is required below.
                    iconContrast = std::max (iconContrast, contrastRatio (pixel, background));
                }

                if (withText.getPixelAt (x, y) != pixel)
                    text = text.isEmpty() ? here : text.getUnion (here);
            }

        ASSERT_FALSE (icon.isEmpty()) << themeName (GetParam());
        ASSERT_FALSE (text.isEmpty()) << themeName (GetParam());
        // The icon and the text must each lie at least 8 px inside the box, and the icon must stay
        // at least 8 px clear of the text.
        EXPECT_TRUE (box.reduced (8).contains (icon)) << "icon " << icon.toString() << " in " << box.toString();
        EXPECT_LE (juce::jmax (icon.getWidth(), icon.getHeight()), 48) << "icon " << icon.toString();
        EXPECT_FALSE (icon.expanded (8).intersects (text))
            << "icon " << icon.toString() << ", text " << text.toString();
        EXPECT_TRUE (box.reduced (8).contains (text)) << "text " << text.toString();
        EXPECT_GE (iconContrast, 3.0) << themeName (GetParam());
    }
}

// The parameters 0, 1 and 2 go to applyTheme and name the instances Dark, Light and Balanced.
INSTANTIATE_TEST_SUITE_P (Themes, LookAndFeelInTheme, ::testing::Values (0, 1, 2),
                          [] (const auto& info) { return std::string (themeName (info.param)); });

TEST_F (LookAndFeelTest, ThumbRadiusIsHalfTheCrossExtentCappedAtTwelve)
{
    struct Case
    {
        juce::Slider::SliderStyle style;
        int width, height, expected;
        const char* name;
    };

    // The expected radius is half the cross extent, truncated and capped at 12: height 20 gives
    // 10, height 40 gives 20 capped to 12, height 15 gives 7, width 21 gives 10, and a rotary 61
    // wide gives 30 capped to 12.
    const Case cases[]{
        {juce::Slider::LinearHorizontal, 200, 20, 10, "horizontal 20 high"},
        {juce::Slider::LinearHorizontal, 200, 40, 12, "horizontal 40 high"},
        {juce::Slider::TwoValueHorizontal, 100, 15, 7, "two-value 15 high truncates"},
        {juce::Slider::LinearVertical, 21, 200, 10, "vertical 21 wide"},
        {juce::Slider::Rotary, 61, 41, 12, "rotary uses the width"},
    };

    // A standalone instance, not the shared one; the radius does not depend on the theme.
    VornalisLookAndFeel lnf;
    for (const auto& c : cases)
    {
        juce::Slider slider (c.style, juce::Slider::NoTextBox);
        slider.setBounds (0, 0, c.width, c.height);
        EXPECT_EQ (lnf.getSliderThumbRadius (slider), c.expected) << c.name;
    }
}

TEST_F (LookAndFeelTest, JuceColoursStayStaleUntilApplyThemeColours)
{
    auto holder = getSharedLookAndFeel();
    auto& lnf = holder->lookAndFeel;
    lnf.applyThemeColours();
    // applyThemeColours copies values derived from the palette into JUCE's colour ids.
    const auto balancedMenu = lnf.findColour (juce::PopupMenu::backgroundColourId);
    EXPECT_EQ (balancedMenu, ColourOps::brighter (ThemeColours::background, 0.08));

    // Switching the palette leaves the copied ids unchanged.
    applyTheme (ThemeColours::lightTheme);
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::backgroundColourId), balancedMenu) << "a copy, not the palette";

    juce::TextButton button;
    button.setBounds (0, 0, 40, 20);
    auto image = transparentImage (40, 20);
    juce::Graphics g (image);
    // Text button backgrounds read the palette directly, so they follow the Light theme without a
    // refresh.
    lnf.drawButtonBackground (g, button, {}, false, false);
    EXPECT_EQ (image.getPixelAt (20, 10), ThemeColours::controlBackground) << "text buttons read the palette";

    // After a refresh, every id below reflects the Light palette.
    lnf.applyThemeColours();
    const auto accent = ThemeColours::accent;
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::backgroundColourId),
               ColourOps::brighter (ThemeColours::background, 0.08));
    EXPECT_EQ (lnf.findColour (juce::PopupMenu::highlightedBackgroundColourId), ColourOps::withAlpha (accent, 0x4c));
    EXPECT_EQ (lnf.findColour (juce::ComboBox::buttonColourId), ColourOps::withAlpha (accent, 0x38));
    EXPECT_EQ (lnf.findColour (juce::ComboBox::arrowColourId), ColourOps::brighter (accent, 0.35));
    EXPECT_EQ (lnf.findColour (juce::TextEditor::highlightColourId), ColourOps::withAlpha (accent, 0x66));
    // An ARGB of zero means the text box outline is fully transparent.
    EXPECT_EQ (lnf.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0u);
    EXPECT_EQ (lnf.findColour (juce::AlertWindow::outlineColourId), ThemeColours::surface);
}

TEST_F (LookAndFeelTest, EveryFontResolvesToTheEmbeddedRegularFace)
{
    auto holder = getSharedLookAndFeel();
    auto& lnf = holder->lookAndFeel;

    // A bold serif request and a plain mono font must return the very same typeface pointer.
    const auto boldOther = lnf.getTypefaceForFont (juce::Font ("Some Serif", 24.0f, juce::Font::bold));
    const auto plainMono = lnf.getTypefaceForFont (makeMonoFont (10.0f));

    ASSERT_NE (boldOther, nullptr);
    EXPECT_EQ (boldOther, plainMono);
    EXPECT_EQ (boldOther->getName(), "JetBrains Mono");
    EXPECT_EQ (boldOther->getStyle(), "Regular");

    // This Font is built without the look-and-feel, yet it gets the same face because the shared
    // instance is JUCE's default.
    EXPECT_EQ (juce::Font ("Some Serif", 18.0f, juce::Font::italic).getTypefacePtr(), boldOther)
        << "installed as JUCE's default, so plain fonts in any component take it";
}

TEST_F (LookAndFeelTest, WithoutTheEmbeddedFaceFontsTakeTheInstalledMonospaceFamilyInTheirOwnStyle)
{
    VornalisLookAndFeel lnf;
    // With no embedded face passed, the fallback keeps the requested bold style but swaps the
    // family for the installed monospace one.
    const auto face = lnf.resolveTypeface (juce::Font ("Some Serif", 20.0f, juce::Font::bold), nullptr);

    ASSERT_NE (face, nullptr);
    EXPECT_EQ (face->getName(), getMonoFontName());
    EXPECT_EQ (face->getStyle(), "Bold");
}

TEST_F (LookAndFeelTest, SharedInstanceLivesWhileAnOwnerHoldsIt)
{
    // While either pointer is held, both calls share one holder, and JUCE's default look-and-feel
    // is that holder's instance.
    auto first = getSharedLookAndFeel();
    auto second = getSharedLookAndFeel();
    // The weak pointer shows when the last owner has let go.
    std::weak_ptr<VornalisLnfHolder> watch = first;

    EXPECT_EQ (first, second);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first->lookAndFeel);

    first.reset();
    EXPECT_FALSE (watch.expired()) << "one editor closed, the other keeps it";

    second.reset();
    EXPECT_TRUE (watch.expired());
    EXPECT_EQ (dynamic_cast<VornalisLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr)
        << "JUCE's default reverts";

    applyTheme (ThemeColours::lightTheme);
    // Once the old instance has expired, a fresh one is built, and it reads the Light palette set
    // just before.
    const auto next = getSharedLookAndFeel();
    EXPECT_EQ (next->lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId), ThemeColours::background)
        << "a new instance built from the current palette";
}

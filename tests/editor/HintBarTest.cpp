/*
 * Tests HintBar, the bar that shows a key hint with its description beside a row of control pills.
 * Each test builds a bar 800 by 24 and drives it only through setHint, visibility and size. The
 * checks cover three things: the attributed text it builds, the bounds it gives its pills and text
 * area, and the pixels it renders through the controltest helpers. Repaints are counted through a
 * cached component image, so only real changes to the hint may repaint. The theme test switches
 * global themes and sets the balanced theme back at its end, so later tests start from it.
 */
#include "../ui/ControlTestSupport.h"

#include "editor/HintBar.h"
#include "ui/ThemeColours.h"

#include <gtest/gtest.h>

namespace
{
    using controltest::RepaintCounter;

    // The pill positions below are offsets from this right edge, so a change of width moves every
    // expected bound with it.
    constexpr int barWidth = 800;
    constexpr int barHeight = 24;

    TEST (HintBar, SameHintDoesNotRepaint)
    {
        HintBar bar;
        bar.setBounds (0, 0, barWidth, barHeight);
        bar.setVisible (true);
        int repaints = 0;
        // The counter is installed after the bar is sized and shown, and the count is zeroed
        // again, so only the setHint calls below are counted.
        bar.setCachedComponentImage (new RepaintCounter (repaints));
        repaints = 0;

        bar.setHint ("CLICK", "Zoom");
        bar.setHint ("CLICK", "Zoom");
        // The second identical call must not repaint, so the count stays at the 1 from the first
        // change.
        EXPECT_EQ (repaints, 1);
        bar.setHint ("CLICK", "Pan");
        bar.setHint ("DRAG", "Pan");
        // The description change and the key change each repaint once: 1 + 2 = 3.
        EXPECT_EQ (repaints, 3);
    }

    TEST (HintBar, KeyAndDescriptionFormatting)
    {
        struct Case
        {
            const char* key;
            const char* description;
            const char* text;
            int attributes;
        };

        // Key and description are joined by two spaces, and each non-empty part adds one
        // attribute: both give 2, one gives 1, none gives 0. A key with an empty description still
        // keeps its two trailing spaces, as in "CLICK  ".
        const Case cases[]{
            {"CLICK | KEY V", "Toggle view", "CLICK | KEY V  Toggle view", 2},
            {"", "Only a description", "Only a description", 1},
            {"CLICK", "", "CLICK  ", 1},
            {"", "", "", 0},
        };

        HintBar bar;
        bar.setBounds (0, 0, barWidth, barHeight);

        for (const auto& c : cases)
        {
            bar.setHint (c.key, c.description);
            const auto& text = bar.getHintText();
            EXPECT_EQ (text.getText(), c.text) << c.key << "/" << c.description;
            // ASSERT rather than EXPECT, because the attribute indexes read below depend on this
            // count.
            ASSERT_EQ (text.getNumAttributes(), c.attributes) << c.key << "/" << c.description;

            // Attribute 0 is the key's run only when a key was given; with a description alone it
            // is the dim description instead.
            if (c.attributes > 0 && juce::String (c.key).isNotEmpty())
            {
                EXPECT_TRUE (text.getAttribute (0).font.isBold());
                EXPECT_EQ (text.getAttribute (0).colour, ThemeColours::textStrong);
            }
            if (juce::String (c.description).isNotEmpty())
            {
                // The description is always the last run: index 1 when a key precedes it, index 0
                // when it stands alone.
                const auto& last = text.getAttribute (c.attributes - 1);
                EXPECT_FALSE (last.font.isBold());
                EXPECT_EQ (last.colour, ThemeColours::textDim);
            }
        }
    }

    TEST (HintBar, PillLayoutAndTextLimits)
    {
        HintBar bar;
        bar.setBounds (0, 0, barWidth, barHeight);

        // Every pill is 64 by 20 at y 2, and they step 116 px leftwards from 84 px before the
        // right edge: x 716, 600, 484 and 368.
        const auto pillAt = [] (int x) { return juce::Rectangle<int> (x, 2, 64, 20); };
        EXPECT_EQ (bar.fftPill.getBounds(), pillAt (barWidth - 84));
        EXPECT_EQ (bar.overlapPill.getBounds(), pillAt (barWidth - 200));
        EXPECT_EQ (bar.decayPill.getBounds(), pillAt (barWidth - 316));
        EXPECT_EQ (bar.slopePill.getBounds(), pillAt (barWidth - 432));

        struct Case
        {
            const char* what;
            bool slope, decay, all;
            float right; // where the text must stop
        };

        const Case cases[]{
            {"pills shown: 8 px before the SLP label", true, true, true, barWidth - 464 - 8},
            {"SLP hidden: before the DCY label", false, true, true, barWidth - 348 - 8},
            {"pills hidden: full width", false, false, false, barWidth},
        };

        for (const auto& c : cases)
        {
            // The slope and decay pills are set after setControlsVisible, so each case's own flags
            // hold whatever that call does to the individual pills.
            bar.setControlsVisible (c.all);
            bar.slopePill.setVisible (c.slope);
            bar.decayPill.setVisible (c.decay);
            const auto area = bar.getHintTextArea();
            // The left edge stays at the 12 px margin whatever is visible; only the right edge
            // moves.
            EXPECT_EQ (area.getX(), 12.0f) << c.what;
            // Worked through: with SLP shown, 800 - 464 - 8 = 328 and the area ends at 316; with
            // SLP hidden, 800 - 348 - 8 = 444 gives 432; with all pills hidden, 800 - 12 = 788.
            EXPECT_EQ (area.getRight(), c.right - 12.0f) << c.what;
        }

        bar.setControlsVisible (true);
        bar.setSize (20, barHeight);
        // 20 px is less than the two 12 px margins, so the width is clamped to zero instead of
        // going negative.
        EXPECT_EQ (bar.getHintTextArea().getWidth(), 0.0f) << "narrower than the margins";
    }

    // A long hint wraps inside its area instead of running under the pills.
    TEST (HintBar, LongHintStopsBeforeThePills)
    {
        HintBar bar;
        bar.setBounds (0, 0, barWidth, barHeight);
        // Twenty repeats make a hint hundreds of characters long, far wider than the 316 px text
        // area.
        bar.setHint ("CLICK | DRAG", juce::String::repeatedString ("much longer than the bar ", 20));

        const auto image = controltest::render (bar);
        // The pixels are compared with the background at the alpha the bar paints it, so any pixel
        // that differs counts as ink.
        const auto background = ThemeColours::background.withAlpha ((juce::uint8) 0xf2);
        // The 8 px column from x 328 to 336 lies between the text area's limit and the SLP label,
        // so it must hold only background.
        const auto gapStart = barWidth - 464 - 8;

        int textPixels = 0;
        for (int x = gapStart; x < barWidth - 464; ++x)
            for (int y = 0; y < barHeight; ++y)
                textPixels += controltest::near (image.getPixelAt (x, y), background, 12, 8) ? 0 : 1;
        EXPECT_EQ (textPixels, 0) << "text inside the gap before the SLP label";
        int drawn = 0;
        for (int x = 12; x < gapStart; ++x)
            for (int y = 0; y < barHeight; ++y)
                drawn += controltest::near (image.getPixelAt (x, y), background, 12, 8) ? 0 : 1;
        // More than 100 differing pixels between the left margin and the gap show the text was
        // wrapped and drawn, not clipped away.
        EXPECT_GT (drawn, 100) << "the wrapped text still shows within its area";
    }
} // namespace

namespace
{
    // The laid-out hint keeps copies of the text colours; a theme change must not leave them stale.
    TEST (HintBar, HintTextFollowsAThemeChange)
    {
        HintBar bar;
        bar.setBounds (0, 0, barWidth, barHeight);
        bar.setHint ("CLICK", "");
        // The first 60 px after the left margin, where the "CLICK" key is drawn.
        const juce::Rectangle<int> keyArea{12, 0, 60, barHeight};

        for (const auto theme : {ThemeColours::darkTheme, ThemeColours::lightTheme})
        {
            applyTheme (theme);
            const auto image = controltest::render (bar);
            const auto background = ThemeColours::background.withAlpha ((juce::uint8) 0xf2);
            // For each theme, the pixel most unlike the background is taken as the key's ink and
            // must lie within 24 of that theme's textStrong.
            const auto ink = controltest::mostDistinctPixel (image, keyArea, background);
            EXPECT_TRUE (controltest::near (ink, ThemeColours::textStrong, 24))
                << "theme " << theme << ": key drawn in " << controltest::describe (ink) << ", text colour "
                << controltest::describe (ThemeColours::textStrong);
        }

        // The balanced theme is set back so tests that run later do not inherit the light theme.
        applyTheme (ThemeColours::balancedTheme);
    }
} // namespace

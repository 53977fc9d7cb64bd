/*
 * Tests how the editor restores its stored size, UI scale and side-panel state within limits, and
 * where it places each child at 1100x600, in full screen too. Each test writes settings through
 * the EditorTest helpers before openEditor builds the editor, because the editor reads them as it
 * opens. Further tests check that the performance display overlaps no control, that divider drags
 * and scale changes stay within limits, and what closing stores. They also check how the settings
 * and calibration overlays and their backdrop open, revert and replace each other, and that
 * closing while hints are held touches nothing already destroyed.
 */
#include "EditorTestSupport.h"

#include "engine/PluginState.h"

#include <functional>
#include <typeinfo>

namespace
{
    using Rect = juce::Rectangle<int>;

    // Packs the constrainer's limits into one rectangle (x = minimum width, y = minimum height,
    // width = maximum width, height = maximum height), so a single EXPECT_EQ compares all four;
    // the constrainer is dereferenced unchecked, so the editor must have one.
    juce::Rectangle<int> limitsOf (juce::AudioProcessorEditor& e)
    {
        auto* c = e.getConstrainer();
        return {c->getMinimumWidth(), c->getMinimumHeight(), c->getMaximumWidth(), c->getMaximumHeight()};
    }

    // The stored inputs (size, and an optional scale) paired with the scale and window size the
    // editor must end up with.
    struct SizeCase
    {
        const char* name;
        int storedWidth, storedHeight;
        // The "nan" and "inf" cases hold text rather than a number, so the stored value is a
        // string.
        juce::var storedScale; // void: not stored
        int width, height;
        float scale;
    };

    // Stored sizes are limited to 1100..2200 x 600..1200 before scaling; a stored scale is limited
    // to 0.75..1.5 and a non-finite one reads as 1, so no scale can ask for huge images or divide by 0.
    const SizeCase sizeCases[]{
        {"TooWideTooLowAtScale1", 3000, 100, juce::var(), 2200, 600, 1.0f},
        {"DefaultAtScale1_5", 1100, 600, 1.5, 1650, 900, 1.5f},
        {"ScaleZero", 1100, 600, 0.0, 825, 450, 0.75f},
        {"NegativeScale", 1100, 600, -2.0, 825, 450, 0.75f},
        {"HugeScale", 1100, 600, 100.0, 1650, 900, 1.5f},
        {"NaNScale", 1100, 600, "nan", 1100, 600, 1.0f},
        {"InfiniteScale", 1100, 600, "inf", 1100, 600, 1.0f},
    };

    class EditorSizeRestore : public EditorTest, public testing::WithParamInterface<SizeCase>
    {
    };

    // Worked example, ScaleZero: the scale 0 is raised to 0.75, so the window is 1100*0.75 = 825
    // by 600*0.75 = 450, the limits become 825,450,1650,900, and the content root is 825/0.75 =
    // 1100 wide, the unscaled size.
    TEST_P (EditorSizeRestore, OpensAtTheLimitedSize)
    {
        const auto& c = GetParam();
        saveEditorSize (c.storedWidth, c.storedHeight);

        // A void scale writes no key at all, so the first case checks the default when nothing is
        // stored.
        if (!c.storedScale.isVoid())
            store (SettingsKeys::uiScale, c.storedScale);

        auto& e = openEditor();
        EXPECT_FLOAT_EQ (e.getUiScale(), c.scale) << c.name;
        EXPECT_EQ (e.getWidth(), c.width) << c.name;
        EXPECT_EQ (e.getHeight(), c.height) << c.name;
        EXPECT_EQ (limitsOf (e), Rect (juce::roundToInt (1100 * c.scale), juce::roundToInt (600 * c.scale),
                                       juce::roundToInt (2200 * c.scale), juce::roundToInt (1200 * c.scale)))
            << c.name;
        // The content root keeps the unscaled width, so the window width divided by the scale must
        // give it back.
        EXPECT_EQ (e.getContentRoot().getWidth(), juce::roundToInt ((float) c.width / c.scale)) << c.name;
    }

    // Each instance is named after its case, which is why case names hold only letters, digits and
    // underscores, as googletest requires.
    INSTANTIATE_TEST_SUITE_P (Stored, EditorSizeRestore, testing::ValuesIn (sizeCases),
                              [] (const testing::TestParamInfo<SizeCase>& info)
                              { return std::string (info.param.name); });

    TEST_F (EditorTest, SidePanelStateIsLimitedAndOpensAtMostOnePanel)
    {
        // A stored width of 500 with the stereo panel visible, and then LUFS visible too; the
        // editor must clamp the width to 320 and open just the stereo panel, with the footer pills
        // matching.
        saveMeteringPanelState (500, true);
        saveLufsVisible (true);
        auto& e = openEditor();

        EXPECT_EQ (e.getMeteringPanelWidth(), 320);
        EXPECT_TRUE (e.isStereoPanelShown());
        EXPECT_FALSE (e.isLufsPanelShown());
        EXPECT_TRUE (e.footerBar.stereoPill.getToggleState());
        EXPECT_FALSE (e.footerBar.lufsPill.getToggleState());
    }

    // Expected bounds of each child; an empty rectangle stands for a hidden child, compared
    // through shownBounds.
    struct BoundsCase
    {
        const char* name;
        bool stereo, lufs, fullscreen;
        Rect header, view, footer, hint, divider, stereoPanel, lufsPanel; // empty: hidden
    };

    // At 1100x600 the bars have 12 px margins (12 + 1076 + 12 = 1100): header 0..40, view 40..524,
    // footer 524..576 and a full-width hint bar 576..600. A side panel takes 891 + 5 + 180 = 1076:
    // view, divider at 903, panel at 908. When both panels are shown, the LUFS panel takes 40..280
    // and the stereo panel 280..524. Full screen leaves only the view and the hint bar.
    const BoundsCase boundsCases[]{
        {"NoSidePanel",
         false,
         false,
         false,
         {12, 0, 1076, 40},
         {12, 40, 1076, 484},
         {12, 524, 1076, 52},
         {0, 576, 1100, 24},
         {},
         {},
         {}},
        {"StereoPanel",
         true,
         false,
         false,
         {12, 0, 1076, 40},
         {12, 40, 891, 484},
         {12, 524, 1076, 52},
         {0, 576, 1100, 24},
         {903, 40, 5, 484},
         {908, 40, 180, 484},
         {}},
        {"LufsPanel",
         false,
         true,
         false,
         {12, 0, 1076, 40},
         {12, 40, 891, 484},
         {12, 524, 1076, 52},
         {0, 576, 1100, 24},
         {903, 40, 5, 484},
         {},
         {908, 40, 180, 484}},
        {"BothPanelsStacked",
         true,
         true,
         false,
         {12, 0, 1076, 40},
         {12, 40, 891, 484},
         {12, 524, 1076, 52},
         {0, 576, 1100, 24},
         {903, 40, 5, 484},
         {908, 280, 180, 244},
         {908, 40, 180, 240}},
        {"FullScreen", true, false, true, {}, {0, 0, 1100, 576}, {}, {0, 576, 1100, 24}, {}, {}, {}},
    };

    class EditorChildBounds : public EditorTest, public testing::WithParamInterface<BoundsCase>
    {
    };

    // A hidden child reads as empty, whatever bounds it still holds, so hidden and expected-empty
    // compare equal.
    Rect shownBounds (juce::Component& c)
    {
        return c.isVisible() ? c.getBounds() : Rect();
    }

    TEST_P (EditorChildBounds, At1100x600)
    {
        const auto& c = GetParam();
        saveMeteringPanelState (180, c.stereo);
        auto& e = openEditor();

        // The editor opens at most one panel from stored state, as the test above shows, so LUFS,
        // and both panels together, are switched on after opening.
        if (c.lufs)
            e.showSidePanels (c.stereo, c.lufs);

        // Full screen is applied last, on top of whatever panels were chosen.
        if (c.fullscreen)
            e.setFullscreen (true);

        EXPECT_EQ (shownBounds (*e.headerBar), c.header) << c.name;
        EXPECT_EQ (shownBounds (e.spectrum), c.view) << c.name;
        EXPECT_EQ (shownBounds (e.footerBar), c.footer) << c.name;
        EXPECT_EQ (shownBounds (e.hintBar), c.hint) << c.name;
        EXPECT_EQ (shownBounds (e.panelDivider), c.divider) << c.name;
        EXPECT_EQ (shownBounds (e.stereoPanel), c.stereoPanel) << c.name;
        EXPECT_EQ (shownBounds (e.lufsPanel), c.lufsPanel) << c.name;
    }

    INSTANTIATE_TEST_SUITE_P (Layouts, EditorChildBounds, testing::ValuesIn (boundsCases),
                              [] (const testing::TestParamInfo<BoundsCase>& info)
                              { return std::string (info.param.name); });

    // The performance display (P) sits in front of everything: wherever the editor is laid out, it
    // covers no button, pill or the spectrum's band strip, and stays inside the window.
    TEST_F (EditorTest, PerformanceDisplayHidesNoControl)
    {
        // viewMode 0 is the spectrum and 1 the oscilloscope, as the case names say.
        struct Case
        {
            const char* name;
            bool fullscreen;
            int viewMode;
            int width;
        };

        const Case cases[]{{"spectrum", false, 0, 1100},
                           {"oscilloscope", false, 1, 1100},
                           {"spectrum, wide", false, 0, 2200},
                           {"full screen spectrum", true, 0, 1100},
                           {"full screen oscilloscope", true, 1, 1100}};

        // The stereo panel is open and the display is toggled on once before the loop, so every
        // case must keep it visible.
        saveMeteringPanelState (180, true);
        auto& e = openEditor();
        e.togglePerformanceDisplay();
        auto& root = e.getContentRoot();

        size_t controlsSeen = 0;

        for (const auto& c : cases)
        {
            e.setSize (c.width, VornalisAudioProcessorEditor::minHeightPx);
            // The footer's selector and the editor are both set, so the two agree on the view
            // shown.
            e.footerBar.setViewMode (c.viewMode);
            e.setViewMode (c.viewMode);
            e.setFullscreen (c.fullscreen);
            ASSERT_TRUE (e.performanceDisplay.isVisible());
            const auto shown = e.performanceDisplay.getBounds();
            // The display must lie wholly inside the content root, not just overlap it.
            EXPECT_TRUE (root.getLocalBounds().contains (shown)) << c.name << ": " << shown.toString();

            std::vector<std::pair<juce::String, Rect>> controls;
            // Walks every visible descendant of the root, recording buttons and dropdown pills in
            // root coordinates. The display itself and any hidden child are skipped together with
            // their subtrees, because continue comes before the recursion.
            std::function<void (juce::Component&)> collect = [&] (juce::Component& parent)
            {
                for (auto* child : parent.getChildren())
                {
                    if (!child->isVisible() || child == &e.performanceDisplay)
                        continue;

                    if (dynamic_cast<juce::Button*> (child) != nullptr ||
                        dynamic_cast<DropdownPill*> (child) != nullptr)
                        controls.emplace_back (child->getName() + child->getTitle() + typeid (*child).name(),
                                               root.getLocalArea (child, child->getLocalBounds()));

                    collect (*child);
                }
            };
            collect (root);

            // The band strip is an area drawn inside the spectrum, not a child component, so it is
            // added by hand from the analyzer's constants, and only while the spectrum is shown.
            if (e.spectrum.isVisible())
                controls.emplace_back (
                    "band strip",
                    root.getLocalArea (&e.spectrum, Rect (0, SpectrumAnalyzer::bandStripTopPx, e.spectrum.getWidth(),
                                                          SpectrumAnalyzer::bandStripHeightPx)));

            for (const auto& [what, bounds] : controls)
                EXPECT_FALSE (bounds.intersects (shown))
                    << c.name << ": covers " << what << " at " << bounds.toString() << " from " << shown.toString();

            controlsSeen += controls.size();
        }

        // Counted over all five cases; if the walk found next to nothing, the intersection checks
        // would pass trivially, so this guards the test itself.
        EXPECT_GT (controlsSeen, 40u) << "the header's, footer's and hint bar's controls were found";
    }

    TEST_F (EditorTest, LeavingFullScreenBringsBackTheOpenSidePanel)
    {
        saveMeteringPanelState (200, true);
        auto& e = openEditor();
        e.setFullscreen (true);
        EXPECT_FALSE (e.stereoPanel.isVisible());
        e.setFullscreen (false);
        EXPECT_TRUE (e.stereoPanel.isVisible());
        // The panel keeps its stored 200 px: the right margin ends at 1100 - 12 = 1088, and 1088 -
        // 200 = 888.
        EXPECT_EQ (e.stereoPanel.getBounds(), Rect (888, 40, 200, 484));
    }

    TEST_F (EditorTest, DividerDragWidensTheColumnWithinLimits)
    {
        saveMeteringPanelState (180, true);
        auto& e = openEditor();
        // Drag offsets add to the current width: 180 + 30 = 210, 210 + 1000 is clamped to the
        // maximum of 320, and 320 - 1000 is clamped to the minimum of 160.
        e.panelDivider.onDrag (30);
        EXPECT_EQ (e.getMeteringPanelWidth(), 210);
        e.panelDivider.onDrag (1000);
        EXPECT_EQ (e.getMeteringPanelWidth(), 320);
        e.panelDivider.onDrag (-1000);
        EXPECT_EQ (e.getMeteringPanelWidth(), 160);
    }

    TEST_F (EditorTest, ScaleChangeKeepsTheContentSize)
    {
        auto& e = openEditor();
        // At 1.5 the window and its limits grow (1100x600 to 1650x900, the maximum of 2200x1200 to
        // 3300x1800), while the content root and its children keep their 1100x600 coordinates.
        e.setUiScale (1.5f);

        EXPECT_EQ (e.getWidth(), 1650);
        EXPECT_EQ (e.getHeight(), 900);
        EXPECT_EQ (limitsOf (e), Rect (1650, 900, 3300, 1800));
        EXPECT_EQ (e.getContentRoot().getBounds(), Rect (0, 0, 1100, 600));
        EXPECT_EQ (e.hintBar.getBounds(), Rect (0, 576, 1100, 24));
    }

    TEST_F (EditorTest, ClosingStoresTheUnscaledSizeAndPanelState)
    {
        store (SettingsKeys::uiScale, 1.5);
        saveLufsVisible (true);
        openEditor();
        // openEditor's result is unused here, so the editor member is read; the assert confirms
        // the stored 1.5 scale took effect before closing.
        ASSERT_EQ (editor->getWidth(), 1650);
        editor->panelDivider.onDrag (20);
        closeEditor();

        int width = 0, height = 0;
        loadEditorSize (width, height);
        EXPECT_EQ (width, 1100);
        EXPECT_EQ (height, 600);
        // The panel width after the drag is 200, the opening width plus 20; the window size is
        // stored unscaled (1100x600, not 1650x900).
        EXPECT_EQ ((int) stored (SettingsKeys::meteringPanelWidth), 200);
        // Stereo is not shown because only the LUFS panel was stored as visible, and that choice
        // is kept.
        EXPECT_FALSE ((bool) stored (SettingsKeys::meteringVisible));
        EXPECT_TRUE ((bool) stored (SettingsKeys::lufsVisible));
    }

    TEST_F (EditorTest, SettingsPressedTwiceRevertsAndClosesAndTheBackdropCancelsToo)
    {
        saveUiTheme (ThemeColours::lightTheme);
        auto& e = openEditor();
        ASSERT_EQ (ThemeColours::currentTheme, ThemeColours::lightTheme);

        // Round 0 closes with a second press of the settings button and round 1 with a click on
        // the backdrop; both must undo the unsaved Dark theme.
        for (int round = 0; round < 2; ++round)
        {
            e.togglePreferencePanel();
            ASSERT_NE (e.getPreferencePanel(), nullptr);
            ASSERT_NE (e.getBackdrop(), nullptr);
            // The panel is 380 wide at x 712, so its right edge is at 1092, 8 px in from the 1100
            // edge; the backdrop covers the whole content.
            EXPECT_EQ (e.getPreferencePanel()->getBounds(), Rect (712, 36, 380, 360));
            EXPECT_EQ (e.getBackdrop()->getBounds(), Rect (0, 0, 1100, 600));

            // The synchronous notification applies the theme before the next line checks it.
            e.getPreferencePanel()->themeBox.setSelectedId (2, juce::sendNotificationSync); // Dark
            EXPECT_EQ (ThemeColours::currentTheme, ThemeColours::darkTheme);

            if (round == 0)
                e.togglePreferencePanel();
            else
                e.getBackdrop()->onClick();

            EXPECT_EQ (e.getPreferencePanel(), nullptr);
            EXPECT_EQ (e.getBackdrop(), nullptr);
            EXPECT_EQ (ThemeColours::currentTheme, ThemeColours::lightTheme);
        }
    }

    TEST_F (EditorTest, OverlaysReplaceEachOther)
    {
        auto& e = openEditor();
        e.toggleCalibrationPanel();
        ASSERT_NE (e.getCalibrationPanel(), nullptr);
        EXPECT_EQ (e.getCalibrationPanel()->getBounds(), Rect (712, 36, 380, 380));

        // Opening one overlay removes the other; a second toggle of the same one closes it and its
        // backdrop.
        e.togglePreferencePanel();
        EXPECT_EQ (e.getCalibrationPanel(), nullptr);
        EXPECT_NE (e.getPreferencePanel(), nullptr);

        e.toggleCalibrationPanel();
        EXPECT_EQ (e.getPreferencePanel(), nullptr);
        EXPECT_NE (e.getCalibrationPanel(), nullptr);

        e.toggleCalibrationPanel();
        EXPECT_EQ (e.getCalibrationPanel(), nullptr);
        EXPECT_EQ (e.getBackdrop(), nullptr);
    }
} // namespace

namespace
{
    // Builds a synthetic hover event at (5, 5) in the target, from the main mouse source, with no
    // modifier keys, default pressure, zero orientation, rotation and tilt, and no click or drag;
    // the target is both the event component and the originator.
    juce::MouseEvent enterEvent (juce::Component& target)
    {
        const juce::Point<float> at (5.0f, 5.0f);
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(),
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now,
                                 at, now, 0, false);
    }

    // Bars and panels still hold hover hints when the editor closes; releasing them must reach
    // neither a destroyed hint bar nor a destroyed hint manager (AddressSanitizer watches).
    TEST_F (EditorTest, ClosingWhileBarsHoldHintsTouchesNothingDestroyed)
    {
        saveMeteringPanelState (180, true);
        auto& e = openEditor();
        // The event for the freeze pill is sent to the footer bar, so the bar takes a hint for
        // that pill, and the stereo panel takes one of its own.
        e.footerBar.mouseEnter (enterEvent (e.footerBar.freezePill));
        e.stereoPanel.mouseEnter (enterEvent (e.stereoPanel));
        // Two hints are still held when the editor closes; the close itself is what the test
        // exercises.
        ASSERT_EQ (e.hintManager.getNumHints(), 2u);
        EXPECT_EQ (e.hintBar.getHintKey(), "CLICK | KEY Z");
        closeEditor();
    }
} // namespace

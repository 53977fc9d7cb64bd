/*
 * Tests PreferencePanel on fake display and oscilloscope settings, a real processor's parameters,
 * a ShortcutMap and a private settings folder. The fixture opens the panel with callbacks that
 * count theme changes and closes and record each scale sent. Tests drive its controls with
 * synchronous notifications, then check both what the fakes show and what the settings file holds.
 * The rules checked: Cancel restores the screen and gives the file back as it was when the panel
 * opened, even after one or two Resets, yet keeps values written at once that the user set after a
 * Reset. Key remaps are captured per row, marked on conflict and written only by Save, and leaving
 * the Keys tab or deleting the panel ends a capture. Layout and the static item-id and key-name
 * mappings are checked last.
 */
#include "editor/PreferencePanel.h"
#include "EditorTestSupport.h"
#include "FakeDisplaySettings.h"
#include "editor/ShortcutMap.h"
#include "engine/ParameterLayout.h"
#include "engine/VornalisAudioProcessor.h"
#include "services/MessagePump.h"
#include "services/SettingsStore.h"
#include "services/TemporaryHome.h"
#include "ui/ThemeColours.h"

#include <gtest/gtest.h>

namespace
{
    // Reads the whole file as text, so a test can prove it unchanged byte for byte.
    juce::String settingsText()
    {
        return getSettingsFile().loadFileAsString();
    }

    juce::var storedValue (const char* key)
    {
        auto file = openSettings();
        // Gives a void var when the file cannot be opened or lacks the key, so a missing key never
        // reads as a stored value.
        return file != nullptr && file->containsKey (key) ? juce::var (file->getValue (key)) : juce::var();
    }

    float transientMs (VornalisAudioProcessor& p)
    {
        auto* param = p.apvts.getParameter (ParamIds::transientLength);
        // The parameter stores a normalised 0 to 1 value; converting through its range gives
        // milliseconds, which the Reset test compares with 2.
        return param->convertFrom0to1 (param->getValue());
    }

    // A panel on fake views and the real processor's parameters, in a private settings folder.
    class PreferencePanelTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            // Starting on the light theme lets the tests tell a Reset, which goes to balanced,
            // apart from a Cancel, which goes back to light.
            applyTheme (ThemeColours::lightTheme);
            saveSplitView (true); // the value the fake oscilloscope shows, so a revert rewrites nothing new
            openPanel();
        }

        void openPanel()
        {
            // Each call builds a new panel and destroys the previous one, so tests that change
            // stored settings call this again to open the panel on them.
            panel = std::make_unique<PreferencePanel> (settings, processor.apvts, &scope, [this] { ++themeChanges; });
            panel->setSize (380, 360);
            panel->onClose = [this] { ++closes; };
            // Every scale the panel sends is recorded in order, so a test can check both that one
            // was sent and which came last.
            panel->onScaleChanged = [this] (float s) { scales.push_back (s); };
            panel->setShortcutMap (&shortcuts);
            panel->loadKeyCodes();
        }

        void TearDown() override
        {
            panel.reset();
            // The balanced theme is set back so later tests start from it; the panel is destroyed
            // first.
            applyTheme (ThemeColours::balancedTheme);
        }

        /** Saved settings away from every default, shown by the fakes as the file holds them. */
        void storeSettingsAwayFromEveryDefault()
        {
            // Every value set here differs from what Reset writes, for example key 3 is Q rather
            // than G, scale is 1.25 rather than 1.0 and brightness 1.3 rather than 1.0, so a Reset
            // always changes the file.
            settings = {};
            settings.lines[1] = {true, -12.0f, juce::Colours::gold, "Mine"};
            settings.brightness = scope.brightness = 1.3f;
            scope.split = true;
            applyTheme (ThemeColours::lightTheme);
            shortcuts.keyCodes[3] = 'Q';
            saveSpectrumSettings (settings);
            saveUiTheme (ThemeColours::lightTheme);
            saveKeyRemaps (shortcuts.keyCodes);
            saveDisplayBrightness (1.3f);
            saveSplitView (true);
            saveUiScale (1.25f);
            setAnalyticsConsent (true);
            saveKeyboardShortcutsEnabled (false);
        }

        // Declared first, so it is built before every other member and destroyed after them, the
        // panel included.
        TemporaryHome home;
        OfflineSettings offline;
        VornalisAudioProcessor processor;
        FakeDisplaySettings settings;
        FakeOscilloscopeControls scope;
        ShortcutMap shortcuts;
        std::unique_ptr<PreferencePanel> panel;
        int themeChanges = 0, closes = 0;
        std::vector<float> scales;
    };

    TEST_F (PreferencePanelTest, DarkThenCancelRestoresTheThemeAndLeavesTheFileUntouched)
    {
        const auto before = settingsText();
        // Choosing Dark applies the theme at once and fires the theme callback once, before any
        // Save.
        panel->themeBox.setSelectedId (PreferencePanel::itemIdForTheme (ThemeColours::darkTheme),
                                       juce::sendNotificationSync);
        EXPECT_EQ (ThemeColours::currentTheme, ThemeColours::darkTheme);
        EXPECT_EQ (themeChanges, 1);

        // Cancel must bring this back to -90, the value the fakes opened with.
        panel->minDbSlider.setValue (-100.0, juce::sendNotificationSync);
        panel->refLineLabelEditors[1].setText ("Mine", true);
        // Label edits reach the fakes live, so Cancel has to undo them as well.
        EXPECT_TRUE (pumpUntil ([this] { return settings.lines[1].label == "Mine"; }))
            << "labels reach the spectrum on every edit";

        panel->cancelPill->triggerClick();
        // The close callback may come after the click returns, so the message loop is pumped until
        // it has run.
        ASSERT_TRUE (pumpUntil ([this] { return closes == 1; }));

        EXPECT_EQ (closes, 1);
        EXPECT_EQ (ThemeColours::currentTheme, ThemeColours::lightTheme);
        // Cancel undoing Dark is the second theme change.
        EXPECT_EQ (themeChanges, 2);
        EXPECT_FLOAT_EQ (settings.minDb, -90.0f);
        EXPECT_EQ (settings.lines[1].label, "");
        // Nothing was saved, so the file text is identical.
        EXPECT_EQ (settingsText(), before);
    }

    TEST_F (PreferencePanelTest, ScaleIsStoredAtOnceAndKeptByCancel)
    {
        // Item 3 is 125 percent, as the mapping test below shows.
        panel->scaleBox.setSelectedId (3, juce::sendNotificationSync);
        panel->cancel();

        // Exactly one scale was sent, so Cancel sent none and the written 1.25 stays.
        EXPECT_EQ (scales, std::vector<float>{1.25f});
        EXPECT_FLOAT_EQ (loadUiScale (1.0f), 1.25f);
    }

    TEST_F (PreferencePanelTest, ResetAppliesAndWritesTheDefaultsAndStaysOpen)
    {
        panel->themeBox.setSelectedId (2, juce::sendNotificationSync); // Dark
        setAnalyticsConsent (true);
        shortcuts.keyCodes[3] = 'Q';

        // Reset applies the defaults to the fakes, the parameters, the shortcut map and the file,
        // while the panel stays open.
        panel->resetToDefaults();

        EXPECT_EQ (closes, 0);
        EXPECT_EQ (ThemeColours::currentTheme, ThemeColours::balancedTheme);
        EXPECT_EQ (settings.getPrimaryColour(), ThemeColours::primaryTrace);
        EXPECT_EQ (panel->traceSwatches[0].colour, ThemeColours::primaryTrace);
        EXPECT_FLOAT_EQ (settings.minDb, -70.0f);
        EXPECT_FLOAT_EQ (settings.maxHz, 20000.0f);
        EXPECT_EQ (settings.lines[2].label, "Beige");
        EXPECT_FALSE (scope.split);
        EXPECT_NEAR (transientMs (processor), 2.0f, 1.0e-4f);
        // G is the default code for row 3.
        EXPECT_EQ (shortcuts.keyCodes[3], 'G');
        EXPECT_EQ (scales, std::vector<float>{1.0f});

        // Each default is read back from the file as well as from what is shown.
        EXPECT_EQ ((int) storedValue (SettingsKeys::uiTheme), ThemeColours::balancedTheme);
        EXPECT_FALSE (getAnalyticsConsent());
        EXPECT_TRUE (loadKeyboardShortcutsEnabled());
        EXPECT_FLOAT_EQ (loadDisplayBrightness(), 1.0f);
        // The 0.75 fallback would show a missing value; 1.0 proves the scale was written.
        EXPECT_FLOAT_EQ (loadUiScale (0.75f), 1.0f);
        // Reset writes remaps at once, unlike a captured key, which waits for Save.
        EXPECT_EQ ((int) storedValue ("keyRemap_3"), 'G');

        FakeDisplaySettings reloaded;
        loadSpectrumSettings (reloaded);
        EXPECT_FLOAT_EQ (reloaded.minDb, -70.0f);
        EXPECT_EQ (reloaded.smoothing, 0);
    }

    // Every display value is put in one string, so two states compare in a single check and a
    // failure prints them all.
    juce::String describeDisplay (FakeDisplaySettings& s)
    {
        juce::StringArray parts{juce::String (s.minDb),         juce::String (s.maxDb),
                                juce::String (s.minHz),         juce::String (s.maxHz),
                                juce::String (s.smoothing),     juce::String ((int) s.solidFill),
                                juce::String (s.frequencyScale)};

        for (auto c : s.colours)
            parts.add (c.toDisplayString (true));

        for (const auto& line : s.lines)
            parts.add (juce::String ((int) line.enabled) + "/" + juce::String (line.anchorDb) + "/" +
                       line.colour.toDisplayString (true) + "/" + line.label);

        return parts.joinIntoString (" ");
    }

    // Everything Reset writes, as the next start reads it from the file.
    juce::String storedSettings()
    {
        FakeDisplaySettings display;
        loadSpectrumSettings (display);
        // Zeroed first, so a row the load leaves untouched shows as 0.
        int keys[numKeyRemaps]{};
        loadKeyRemaps (keys);
        juce::StringArray keyNames;

        for (int code : keys)
            keyNames.add (juce::String (code));

        // One line per setting; the 0.0 fallback for scale makes a missing value show as 0, not as
        // a real scale.
        return "display " + describeDisplay (display) + "\ntheme " + juce::String (loadUiTheme()) + "\nkeys " +
               keyNames.joinIntoString (",") + "\nbrightness " + juce::String (loadDisplayBrightness()) + "\nsplit " +
               juce::String ((int) loadSplitView()) + "\nscale " + juce::String (loadUiScale (0.0f)) + "\nconsent " +
               juce::String ((int) getAnalyticsConsent()) + "\nshortcuts " +
               juce::String ((int) loadKeyboardShortcutsEnabled());
    }

    TEST_F (PreferencePanelTest, ResetThenCancelGivesBackWhatThePanelOpenedWithOnScreenAndInTheFile)
    {
        struct Case
        {
            const char* name;
            std::function<void (PreferencePanel&)> close;
            bool keepsDefaults;
        };

        // Cancel and Reset-then-Cancel must bring the opening state back to file and screen, while
        // Save keeps the defaults. In the middle case scales is cleared after the second Reset, so
        // only what Cancel sends is checked.
        const Case cases[]{{"Cancel", [] (auto& p) { p.cancel(); }, false},
                           {"Reset again, then Cancel",
                            [this] (auto& p)
                            {
                                p.resetToDefaults();
                                scales.clear();
                                p.cancel();
                            },
                            false},
                           {"Save", [] (auto& p) { p.save(); }, true}};

        for (const auto& c : cases)
        {
            // Each case stores its settings and sets the fakes again, then reopens the panel,
            // since the case before left its own state behind.
            storeSettingsAwayFromEveryDefault();
            const auto opening = storedSettings();
            const auto shown = describeDisplay (settings);

            openPanel();
            panel->resetToDefaults();
            const auto defaults = storedSettings();
            // Without this guard, a Reset that changed nothing would make the later equality prove
            // nothing.
            ASSERT_NE (defaults, opening) << c.name;

            // Cleared so only the scale sent while closing is checked.
            scales.clear();
            c.close (*panel);
            EXPECT_EQ (storedSettings(), c.keepsDefaults ? defaults : opening) << c.name;

            if (!c.keepsDefaults)
            {
                EXPECT_EQ (describeDisplay (settings), shown) << c.name;
                EXPECT_EQ (ThemeColours::currentTheme, ThemeColours::lightTheme) << c.name;
                EXPECT_EQ (shortcuts.keyCodes[3], 'Q') << c.name;
                EXPECT_FLOAT_EQ (scope.brightness, 1.3f) << c.name;
                EXPECT_TRUE (scope.split) << c.name;
                // Cancel sends the opening 1.25 back to the editor.
                EXPECT_EQ (scales, std::vector<float>{1.25f}) << c.name;
            }
        }
    }

    // Cancel after a Reset gives the file back value for value: what this instance shows (an FFT size from
    // the host's project) is not written, and a key the file did not hold is not added.
    TEST_F (PreferencePanelTest, CancelAfterAResetGivesTheSettingsFileBackAsItWas)
    {
        struct Case
        {
            const char* name;
            std::function<void()> store;
            int resets;
            // Defaults to doing nothing, so only the split-view case needs to set this.
            std::function<void (PreferencePanel&)> beforeTheReset = [] (auto&) {};
        };

        const Case cases[]{
            {"settings never saved", [] {}, 1},
            {"not even split view",
             [this]
             {
                 // The file then lacks the split view key, so Cancel must not add it.
                 useSettings ([] (juce::PropertiesFile& s) { s.removeValue (SettingsKeys::splitView); });
                 scope.split = false;
             },
             1},
            // Split view is written at once, and Cancel gives back what the panel opened with.
            {"split view switched on first",
             [this]
             {
                 storeSettingsAwayFromEveryDefault();
                 saveSplitView (false);
                 scope.split = false;
             },
             1, [] (auto& p) { p.splitViewToggle.setToggleState (true, juce::sendNotificationSync); }},
            {"this instance's analyser settings from a project",
             [this]
             {
                 storeSettingsAwayFromEveryDefault();
                 // These are set on the fakes after the settings were saved, so the file holds
                 // different values; Cancel must not write the fakes' values.
                 settings.fftOrder = 11;
                 settings.overlap = 2;
                 settings.decay = 0.85f;
                 settings.slope = 0.0f;
             },
             1},
            {"Reset pressed twice", [this] { storeSettingsAwayFromEveryDefault(); }, 2},
        };

        for (const auto& c : cases)
        {
            c.store();
            const auto before = describeStoredSettings();
            openPanel();
            c.beforeTheReset (*panel);

            // The last case presses Reset twice, and Cancel must still go back to the state before
            // the first Reset.
            for (int i = 0; i < c.resets; ++i)
                panel->resetToDefaults();

            // A guard as above: the Reset must change the file for the check after Cancel to mean
            // anything.
            ASSERT_NE (describeStoredSettings(), before) << c.name;
            panel->cancel();
            EXPECT_EQ (describeStoredSettings(), before) << c.name;
        }

        // After every case the file still holds the saved order 13, never the 11 set on the fakes.
        EXPECT_EQ (storedValue ("fftOrder").toString(), "13") << "the stored size, not the project's 11";
    }

    // A value written at once that the user sets after a Reset is theirs: Cancel keeps it on the screen and in the
    // file, also where it equals the Reset's own value or comes between two Resets.
    TEST_F (PreferencePanelTest, WhatTheUserSetsAfterAResetIsKeptByCancel)
    {
        struct Case
        {
            const char* name;
            std::function<void (PreferencePanel&)> steps;
            float scale, brightness;
            bool consent, shortcuts;
        };

        // Each helper sends a synchronous notification, so its value is applied before the next
        // step.
        const auto reset = [] (auto& p) { p.resetToDefaults(); };
        const auto scale = [] (auto& p, int id) { p.scaleBox.setSelectedId (id, juce::sendNotificationSync); };
        const auto brightness = [] (auto& p, double v) { p.brightnessSlider.setValue (v, juce::sendNotificationSync); };

        // The first case expects item 4 as 1.5 scale, analytics item 2 as consent on and shortcuts
        // item 1 as off. The second sets values back to the Reset's own 1.0, which Cancel still
        // keeps rather than the opening 1.25 and 1.3. The third expects 0.4 after two Resets:
        // Cancel undoes both, keeping the brightness set between them and going back to the
        // opening scale.
        const Case cases[]{
            {"set after the Reset",
             [&] (auto& p)
             {
                 reset (p);
                 scale (p, 4);
                 brightness (p, 0.4);
                 p.analyticsBox.setSelectedId (2, juce::sendNotificationSync);
                 p.shortcutsBox.setSelectedId (1, juce::sendNotificationSync);
             },
             1.5f, 0.4f, true, false},
            {"set back to the Reset's own value",
             [&] (auto& p)
             {
                 reset (p);
                 scale (p, 4);
                 scale (p, 2);
                 brightness (p, 0.4);
                 brightness (p, 1.0);
             },
             1.0f, 1.0f, false, true},
            {"set between two Resets",
             [&] (auto& p)
             {
                 reset (p);
                 brightness (p, 0.4);
                 reset (p);
             },
             1.25f, 0.4f, false, true},
        };

        for (const auto& c : cases)
        {
            // Stored values are set again before reopening, since each case's Cancel leaves its
            // own values written.
            saveUiScale (1.25f);
            saveDisplayBrightness (1.3f);
            settings.brightness = scope.brightness = 1.3f;
            setAnalyticsConsent (false);
            saveKeyboardShortcutsEnabled (true);
            openPanel();
            scales.clear();
            c.steps (*panel);
            panel->cancel();

            EXPECT_FLOAT_EQ (loadUiScale (0.0f), c.scale) << c.name;
            // ASSERT, because scales.back() on an empty vector would be undefined.
            ASSERT_FALSE (scales.empty()) << c.name;
            EXPECT_FLOAT_EQ (scales.back(), c.scale) << c.name << ": the editor's scale";
            EXPECT_FLOAT_EQ (loadDisplayBrightness(), c.brightness) << c.name;
            EXPECT_FLOAT_EQ (scope.brightness, c.brightness) << c.name << ": the brightness shown";
            EXPECT_EQ (getAnalyticsConsent(), c.consent) << c.name;
            EXPECT_EQ (loadKeyboardShortcutsEnabled(), c.shortcuts) << c.name;
        }
    }

    TEST_F (PreferencePanelTest, RemappedKeyShowsTheConflictAndSaveWritesAllSeventeen)
    {
        // The colour a key button without a conflict has: the surface brightened by 0.15.
        const auto plain = ThemeColours::surface.brighter (0.15f);
        auto& primary = panel->keyRows[0].keyButton;

        // A click arms capture on row 0; the button then shows "?" and stays toggled on.
        primary.triggerClick();
        ASSERT_TRUE (pumpUntil ([&primary] { return primary.getButtonText() == "?"; }));
        EXPECT_EQ (primary.getButtonText(), "?");
        EXPECT_TRUE (primary.getToggleState());

        EXPECT_TRUE (shortcuts.handleKeyPress (juce::KeyPress ('r'))); // X11 reports the typed letter
        // The lowercase 'r' is stored as 82, the uppercase R.
        EXPECT_EQ (panel->getKeyCode (0), 82);
        EXPECT_EQ (primary.getButtonText(), "R");

        // Only rows 0 and 2 carry the conflict colour, so after the remap row 0 shares its key
        // with row 2 and no other row.
        for (int i = 0; i < PreferencePanel::numKeys; ++i)
            EXPECT_EQ (panel->keyRows[(size_t) i].keyButton.findColour (juce::TextButton::buttonColourId),
                       (i == 0 || i == 2) ? juce::Colour (PreferencePanel::conflictColourArgb) : plain)
                << "row " << i;

        EXPECT_EQ (shortcuts.keyCodes[0], '1') << "the map keeps the old key until Save";
        EXPECT_FALSE (storedValue ("keyRemap_0").isString());

        panel->save();
        EXPECT_EQ (closes, 1);
        EXPECT_EQ (shortcuts.keyCodes[0], 82);

        // Save writes all seventeen rows, unchanged defaults included, not just the remapped one.
        for (int i = 0; i < PreferencePanel::numKeys; ++i)
            EXPECT_EQ ((int) storedValue ((juce::String ("keyRemap_") + juce::String (i)).toRawUTF8()),
                       i == 0 ? 82 : ShortcutMap::getDefaultKeyCodes()[i])
                << "keyRemap_" << i;
    }

    TEST_F (PreferencePanelTest, CancelDuringCaptureWritesNothingAndKeepsTheOldKeys)
    {
        const auto before = settingsText();
        panel->startKeyCapture (4);
        // The second row's capture replaces the first, so row 4 shows its Z again.
        panel->startKeyCapture (5); // a second row takes over; the first shows its key again
        EXPECT_EQ (panel->keyRows[4].keyButton.getButtonText(), "Z");

        shortcuts.handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
        // Escape ends the capture and row 5 keeps its H.
        EXPECT_EQ (panel->keyRows[5].keyButton.getButtonText(), "H");
        panel->startKeyCapture (5);
        shortcuts.handleKeyPress (juce::KeyPress (juce::KeyPress::leftKey));
        // A non-letter key is named by getKeyName, here "Left", and stays pending in the panel.
        EXPECT_EQ (panel->keyRows[5].keyButton.getButtonText(), "Left");

        panel->cancel();
        EXPECT_EQ (shortcuts.keyCodes[5], 'H');
        EXPECT_FALSE (shortcuts.captureHook);
        // Cancel drops the pending Left, removes the capture hook and leaves the file untouched.
        EXPECT_EQ (settingsText(), before);
    }

    // A capture armed on the Keys tab ends, as Escape ends it, when the user goes to another tab: the key typed
    // there, a free one or one in use, changes nothing.
    TEST_F (PreferencePanelTest, LeavingTheKeysTabEndsACapture)
    {
        // Row 3, whose key is G.
        constexpr int ghost = 3;
        auto& button = panel->keyRows[(size_t) ghost].keyButton;

        // Every tab before the Keys tab is tried, each with two letters typed after leaving.
        for (int tab = PreferencePanel::lookTab; tab < PreferencePanel::keysTab; ++tab)
        {
            for (const int key : {'X', 'J'})
            {
                // The Keys tab is opened and the row armed anew for each key, since leaving the
                // tab ended the previous capture.
                panel->tabPills[PreferencePanel::keysTab]->triggerClick();
                ASSERT_TRUE (pumpUntil ([&] { return panel->getCurrentTab() == PreferencePanel::keysTab; }));
                button.triggerClick();
                ASSERT_TRUE (pumpUntil ([&] { return panel->getCaptureIndex() == ghost; })) << "tab " << tab;

                panel->tabPills[(size_t) tab]->triggerClick();
                ASSERT_TRUE (pumpUntil ([&] { return panel->getCurrentTab() == tab; }));
                EXPECT_EQ (panel->getCaptureIndex(), -1) << "tab " << tab;
                EXPECT_FALSE (shortcuts.captureHook) << "tab " << tab;
                shortcuts.handleKeyPress (juce::KeyPress (key));

                // Neither typed key reaches row 3, so it keeps G, shows it, and is no longer
                // toggled.
                EXPECT_EQ (panel->getKeyCode (ghost), 'G') << "tab " << tab << ", key " << (char) key;
                EXPECT_EQ (button.getButtonText(), "G") << "tab " << tab;
                EXPECT_FALSE (button.getToggleState()) << "tab " << tab;
            }
        }

        panel->save();
        // Save still writes G.
        EXPECT_EQ ((int) storedValue ("keyRemap_3"), 'G');
    }

    TEST_F (PreferencePanelTest, DeletingThePanelMidCaptureLeavesNoHookBehind)
    {
        panel->startKeyCapture (2);
        panel.reset();
        // Destroying the panel removes the hook its capture installed, and the map then no longer
        // reports the key as handled.
        EXPECT_FALSE (shortcuts.captureHook);
        EXPECT_FALSE (shortcuts.handleKeyPress (juce::KeyPress ('q')));
    }

    TEST_F (PreferencePanelTest, LayoutOfTheEditorsPanel)
    {
        // Laid out at the 380 by 360 set in openPanel; right-aligned controls end at x 364.
        panel->resized();
        // Five tabs share the row, so their widths differ by a pixel: 71 here, 72 for the last.
        EXPECT_EQ (panel->tabPills[0]->getBounds(), juce::Rectangle<int> (8, 42, 71, 28));
        EXPECT_EQ (panel->tabPills[4]->getBounds(), juce::Rectangle<int> (292, 42, 72, 28));
        EXPECT_EQ (panel->themeBox.getBounds(), juce::Rectangle<int> (128, 78, 236, 30));
        EXPECT_EQ (panel->traceSwatches[0].getBounds(), juce::Rectangle<int> (128, 146, 56, 30));
        EXPECT_EQ (panel->traceSwatches[1].getX(), 188);
        EXPECT_EQ (panel->savePill->getBounds(), juce::Rectangle<int> (128, 322, 74, 30));
        EXPECT_EQ (panel->resetPill->getBounds(), juce::Rectangle<int> (284, 322, 80, 30));

        panel->tabPills[PreferencePanel::keysTab]->triggerClick();
        ASSERT_TRUE (pumpUntil ([this] { return panel->getCurrentTab() == PreferencePanel::keysTab; }));
        EXPECT_EQ (panel->getCurrentTab(), (int) PreferencePanel::keysTab);
        EXPECT_TRUE (panel->keyViewport.isVisible());
        EXPECT_FALSE (panel->themeBox.isVisible());
        EXPECT_TRUE (panel->tabPills[PreferencePanel::keysTab]->getToggleState());
        EXPECT_FALSE (panel->tabPills[0]->getToggleState());
        EXPECT_EQ (panel->keyViewport.getBounds(), juce::Rectangle<int> (8, 78, 356, 236));
        // 17 rows at a 34 px pitch: row 16 starts at 544 and ends at 574, taller than the 236 px
        // viewport, so the list scrolls.
        EXPECT_EQ (panel->keyList.getHeight(), 574);
        EXPECT_EQ (panel->keyRows[16].keyButton.getBounds(), juce::Rectangle<int> (120, 544, 236, 30));
    }

    struct MappingCase
    {
        const char* name;
        int actual, expected;
    };

    TEST (PreferencePanelMappings, ComboIdsAndKeyNames)
    {
        // A scale maps to the nearest item: 1.3 goes to 125 percent (item 3), 1.4 to 150 percent
        // (item 4), and 0.5, below all items, to 75 percent (item 1). Theme 7 and item 9, both out
        // of range, fall back to Balanced.
        const MappingCase cases[]{
            {"scale 1.3 -> 125%", PreferencePanel::itemIdForScale (1.3f), 3},
            {"scale 0.5 -> 75%", PreferencePanel::itemIdForScale (0.5f), 1},
            {"scale 1.4 -> 150%", PreferencePanel::itemIdForScale (1.4f), 4},
            {"smoothing 7 -> 1/3 Oct", PreferencePanel::itemIdForSmoothing (7), 2},
            {"item Off -> smoothing 0", PreferencePanel::smoothingForItemId (1), 0},
            {"theme 7 -> Balanced", PreferencePanel::itemIdForTheme (7), 1},
            {"item 9 -> Balanced", PreferencePanel::themeForItemId (9), ThemeColours::balancedTheme},
        };

        for (const auto& c : cases)
            EXPECT_EQ (c.actual, c.expected) << c.name;

        EXPECT_EQ (PreferencePanel::getKeyName ('r'), "R");
        EXPECT_EQ (PreferencePanel::getKeyName (juce::KeyPress::tabKey), "Tab");
        EXPECT_EQ (PreferencePanel::getKeyName (juce::KeyPress::F5Key),
                   juce::KeyPress (juce::KeyPress::F5Key).getTextDescription());
        // Item 0, no selection, gives a scale of 1.0.
        EXPECT_FLOAT_EQ (PreferencePanel::scaleForItemId (0), 1.0f);
    }
} // namespace

/*
 * Checks HeaderBar's preset and help menus, its layout, how it shows a preset name, its delete
 * confirmation and its hover hints. Menus are compared by flattening them with itemsOf into
 * records of id, text, enabled and ticked, and describe turns such a list into one string for
 * failure messages. The HeaderBarPresets fixture empties the default preset folder, then builds a
 * PresetManager on a real processor and a bar attached to it. On teardown it cancels any modal box
 * and waits for it to close, then destroys the bar before the manager and deletes the folder
 * again.
 */
#include "../ui/ControlTestSupport.h"

#include "editor/HeaderBar.h"
#include "engine/ParameterLayout.h"
#include "engine/VornalisAudioProcessor.h"
#include "ui/VornalisLnfHolder.h"

#include <gtest/gtest.h>

namespace
{
    using controltest::eventAt;
    using controltest::pumpUntil;
    using controltest::RepaintCounter;
    using Entry = PresetManager::PresetEntry;

    struct Item
    {
        int id;
        juce::String text;
        bool enabled;
        bool ticked;
    };

    /** The menu's items in order; a separator reads as id 0 and text "-". */
    std::vector<Item> itemsOf (const juce::PopupMenu& menu)
    {
        std::vector<Item> items;
        // Constructed without recursion, the iterator visits top-level items only, so submenu
        // contents never appear in the list.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            items.push_back ({item.itemID, item.isSeparator ? "-" : item.text, item.isEnabled, item.isTicked});
        }
        return items;
    }

    std::string describe (const std::vector<Item>& items)
    {
        juce::String s;
        for (const auto& i : items)
            s << i.id << ":" << i.text << (i.enabled ? "" : "(disabled)") << (i.ticked ? "(ticked)" : "") << " | ";
        return s.toStdString();
    }

    TEST (HeaderBarMenus, PresetMenuItemsIdsTicksAndDelete)
    {
        juce::Array<Entry> two;
        two.add ({"Bass", {}});
        two.add ({"Lead", {}});
        // Ids as expected: Init 1, presets from 100 upward in list order, Save 50 and Delete 51;
        // Delete's label carries the current preset's name in quotes.
        const std::vector<Item> expectBassClean{{1, "Init", true, false},
                                                {0, "-", true, false},
                                                {100, "Bass", true, true},
                                                {101, "Lead", true, false},
                                                {0, "-", true, false},
                                                {50, "Save Preset...", true, false},
                                                {51, "Delete \"Bass\"", true, false}};
        // A modified current preset loses its tick; every other item stays the same.
        auto expectBassModified = expectBassClean;
        expectBassModified[2].ticked = false;

        // With no presets the list and its separator reduce to a single separator, and Delete is
        // disabled while Init is current.
        const std::vector<Item> expectInitEmpty{{1, "Init", true, false},
                                                {0, "-", true, false},
                                                {50, "Save Preset...", true, false},
                                                {51, "Delete \"Init\"", false, false}};

        struct Case
        {
            const char* what;
            juce::Array<Entry> list;
            juce::String current;
            bool modified;
            std::vector<Item> expected;
        };

        const Case cases[]{
            {"Bass current and clean: ticked", two, "Bass", false, expectBassClean},
            {"Bass modified: nothing ticked", two, "Bass", true, expectBassModified},
            {"Init current, no presets: delete disabled, one separator", {}, "Init", false, expectInitEmpty},
        };

        for (const auto& c : cases)
        {
            const auto items = itemsOf (HeaderBar::buildPresetMenu (c.list, c.current, c.modified));
            // Sizes are compared first, so the loop below never indexes past the end of either
            // vector.
            ASSERT_EQ (items.size(), c.expected.size()) << c.what << ": " << describe (items);
            for (size_t i = 0; i < items.size(); ++i)
            {
                const auto& a = items[i];
                const auto& e = c.expected[i];
                EXPECT_TRUE (a.id == e.id && a.text == e.text && a.enabled == e.enabled && a.ticked == e.ticked)
                    << c.what << ": item " << i << " is " << describe ({a}) << " expected " << describe ({e});
            }
        }

        // "Init" is never ticked, even as the clean current preset; "init" does not enable delete's guard.
        const auto initItems = itemsOf (HeaderBar::buildPresetMenu ({}, "init", false));
        // With no presets the last item is Delete, and its being enabled for "init" shows the
        // guard applies only to the exact name "Init".
        EXPECT_TRUE (initItems.back().enabled) << "the Init guard compares case-sensitively";
    }

    TEST (HeaderBarMenus, HelpMenuFollowsTheUpdateStateAndRepaintsOnlyOnChange)
    {
        int testSignal = 0;
        // The second constructor argument is the action behind Test Signal, counted here.
        HeaderBar bar ({}, [&] { ++testSignal; });
        bar.setBounds (0, 0, 600, 40);
        bar.setVisible (true);
        int repaints = 0;
        // The counter is zeroed after installing so only repaints caused by setUpdateAvailable are
        // counted.
        bar.setCachedComponentImage (new RepaintCounter (repaints));
        repaints = 0;

        EXPECT_EQ (itemsOf (bar.buildHelpMenu())[1].text, "Check for Updates");

        struct Step
        {
            bool available;
            const char* version;
            int repaintsAfter;
            const char* item2;
        };

        // Repeating the same availability and version leaves the count unchanged, while a new
        // version or a return to unavailable adds one repaint.
        const Step steps[]{
            {false, "", 0, "Check for Updates"},           {true, "1.2.0", 1, "Update available: 1.2.0"},
            {true, "1.2.0", 1, "Update available: 1.2.0"}, {true, "1.3.0", 2, "Update available: 1.3.0"},
            {false, "1.3.0", 3, "Check for Updates"},
        };

        for (const auto& s : steps)
        {
            bar.setUpdateAvailable (s.available, s.version);
            EXPECT_EQ (repaints, s.repaintsAfter) << s.available << " " << s.version;
            const auto items = itemsOf (bar.buildHelpMenu());
            // Five items, with the update entry at index 1, Manual at 3 and Test Signal at 4.
            ASSERT_EQ (items.size(), 5u);
            EXPECT_EQ (items[1].text, s.item2);
            EXPECT_EQ (items[3].text, "Manual");
            EXPECT_EQ (items[4].text, "Test Signal...");
        }

        int about = 0, updates = 0, manual = 0;
        bar.onAbout = [&] { ++about; };
        bar.onCheckForUpdates = [&] { ++updates; };
        bar.onOpenManual = [&] { ++manual; };
        // Result 1 runs About, 2 the update check, 3 Manual and 5 Test Signal; 0 and 4 reach none
        // of the four counters.
        for (auto result : {0, 1, 2, 2, 3, 3, 3, 4, 5})
            bar.handleHelpMenuResult (result);
        EXPECT_EQ (about, 1);
        EXPECT_EQ (updates, 2);
        EXPECT_EQ (manual, 3);
        EXPECT_EQ (testSignal, 1);
    }

    TEST (HeaderBarLayout, RightHandGroupAndBadge)
    {
        HeaderBar bar ({}, {});
        bar.setBounds (0, 0, 600, 40);

        // Laid out from the 600 px edge: Help 572 to 600, an 8 px gap, Settings 536 to 564, a 12
        // px gap, Preset 404 to 524, and the logo fills everything to the left; every pill is 28
        // px tall at y 6, centred in the 40 px bar.
        EXPECT_EQ (bar.getHelpPill().getBounds(), juce::Rectangle<int> (572, 6, 28, 28));
        EXPECT_EQ (bar.getSettingsPill().getBounds(), juce::Rectangle<int> (536, 6, 28, 28));
        EXPECT_EQ (bar.getPresetPill().getBounds(), juce::Rectangle<int> (404, 6, 120, 28));
        EXPECT_EQ (bar.getLogo().getBounds(), juce::Rectangle<int> (0, 6, 404, 28));

        // The badge sits in the Help pill's top right corner, only while an update is known.
        const auto badgeCentre = juce::Point<int> (572 + 28 - 8 + 3, 6 + 2 + 3);
        // The probe point works out to (595, 11); before any update is known it must not be within
        // 8 of the trace colour.
        EXPECT_FALSE (controltest::near (controltest::render (bar).getPixelAt (badgeCentre.x, badgeCentre.y),
                                         ThemeColours::primaryTrace, 8));
        bar.setUpdateAvailable (true, "9.9");
        // After an update is reported, the same pixel must match the trace colour within a
        // tolerance of 2.
        EXPECT_TRUE (controltest::pixelIs (controltest::render (bar), badgeCentre.x, badgeCentre.y,
                                           ThemeColours::primaryTrace, 2));
    }

    // A 150-character name: the pill shows one line, a prefix of the name with "…" (and the "*" of a
    // modified preset after it); the menu shortens it to the longest name a preset can be saved under.
    TEST (HeaderBarLayout, ALongPresetNameIsElidedOnThePillAndInTheMenu)
    {
        // Fifteen copies of "Kick Bass " make 150 characters; trimming the last space and adding
        // "!" keeps the length at 150.
        const auto longName = juce::String::repeatedString ("Kick Bass ", 15).trimEnd() + "!";
        ASSERT_EQ (longName.length(), 150);
        const auto ellipsis = juce::String::charToString (0x2026);

        HeaderBar bar ({}, {});
        bar.setBounds (0, 0, 600, 40);
        auto& pill = bar.getPresetPill();

        for (const bool modified : {false, true})
        {
            SCOPED_TRACE (modified ? "modified" : "clean");
            bar.showPresetName (longName, modified);
            auto shown = pill.getButtonText();
            EXPECT_EQ (shown.endsWith ("*"), modified) << shown;
            // Strips the modified marker so the remaining checks see only the elided name.
            shown = shown.trimCharactersAtEnd ("*");
            EXPECT_TRUE (shown.endsWith (ellipsis)) << shown;
            // Without its ellipsis, the shown text must be a true prefix of the full name.
            EXPECT_TRUE (longName.startsWith (shown.dropLastCharacters (1))) << shown;
            EXPECT_GT (shown.length(), 5) << "the pill shows as much of the name as fits";

            // One line of text: the rows where the label changes the pill span one line's height.
            const auto image = controltest::render (pill);
            const auto shownText = pill.getButtonText();
            // The pill is rendered again with an empty label and then restored, so the two images
            // differ only where text was drawn.
            pill.setButtonText ({});
            const auto empty = controltest::render (pill);
            pill.setButtonText (shownText);
            // top and bottom track the first and last rows that contain any differing pixel.
            int top = -1, bottom = -1;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (image.getPixelAt (x, y) != empty.getPixelAt (x, y))
                    {
                        top = top < 0 ? y : top;
                        bottom = y;
                    }
            EXPECT_GE (top, 0) << "a label is drawn";
            // The drawn rows may span at most the pill font height plus 2 px.
            EXPECT_LE (bottom - top + 1, (int) HeaderBar::pillFontHeightPx + 2) << "rows " << top << " to " << bottom;
        }

        juce::Array<Entry> list;
        list.add ({longName, {}});
        const auto items = itemsOf (HeaderBar::buildPresetMenu (list, longName, false));
        // The first maxNameLength - 1 characters plus the ellipsis give a name of exactly
        // maxNameLength characters.
        const auto menuName = longName.substring (0, PresetManager::maxNameLength - 1) + ellipsis;
        // Six items: Init, separator, the single preset, separator, Save and Delete.
        ASSERT_EQ (items.size(), 6u) << describe (items);
        EXPECT_EQ (items[2].text, menuName);
        EXPECT_EQ (items[5].text, "Delete \"" + menuName + "\"");
    }

    // The preset side runs against a real processor and real files in the private HOME.
    class HeaderBarPresets : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Starts from an empty folder so presets left by an earlier test cannot appear in this
            // one's list.
            PresetManager::getDefaultPresetFolder().deleteRecursively();
            manager = std::make_unique<PresetManager> (processor.apvts);
            makeBar();
        }

        void makeBar()
        {
            // Separate from SetUp so a test that destroys the bar can build a new one attached to
            // the same manager.
            bar = std::make_unique<HeaderBar> ([] {}, [] {});
            bar->setBounds (0, 0, 600, 40);
            bar->onPresetLoaded = [this] (const juce::String& name) { loadedNames.add (name); };
            bar->setPresetManager (manager.get());
        }

        void TearDown() override
        {
            // Closes any box left open by a failing test and waits until none remains, so nothing
            // modal outlives the bar.
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
            bar.reset();
            manager.reset();
            PresetManager::getDefaultPresetFolder().deleteRecursively();
        }

        void moveGain (float value)
        {
            auto* p = processor.apvts.getParameter (ParamIds::gain);
            // Converts the plain value into the parameter's 0..1 range before setting it, so gain
            // lands on exactly that value.
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        /** Chooses Delete in the preset menu and answers the box by clicking one of its buttons. */
        bool deleteThroughTheBox (const juce::String& button, bool destroyBarFirst = false)
        {
            // A Delete result opens the confirmation as the currently modal component; if none
            // appears, there is nothing to answer.
            bar->handlePresetMenuResult (HeaderBar::deleteItemId, manager->getPresetList());
            auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
            if (box == nullptr)
                return false;

            EXPECT_EQ (box->getName(), "Delete Preset");
            juce::Button* chosen = nullptr;
            for (auto* child : box->getChildren())
                if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == button)
                    chosen = b;
            EXPECT_NE (chosen, nullptr) << button;
            if (chosen == nullptr)
                return false;

            // With true, the bar is destroyed before the click, so answering checks what a box
            // does once its bar is gone.
            if (destroyBarFirst)
                bar.reset();

            chosen->triggerClick();
            // Returns whether every modal component closed after the answer.
            return pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
        }

        // Members are built top to bottom, so the shared look and feel exists before the
        // processor, manager and bar and is released after them.
        std::shared_ptr<VornalisLnfHolder> lookAndFeel = getSharedLookAndFeel();
        // The delete confirmation is a window of its own, which takes the keyboard focus.
        DisplayLock displayLock;
        VornalisAudioProcessor processor;
        std::unique_ptr<PresetManager> manager;
        std::unique_ptr<HeaderBar> bar;
        juce::StringArray loadedNames;
    };

    TEST_F (HeaderBarPresets, PillShowsTheNameWithAMarkerWhileModified)
    {
        EXPECT_EQ (bar->getPresetPill().getButtonText(), "Init");
        ASSERT_TRUE (manager->savePreset ("Bass"));
        bar->refreshPresetName();
        // Once saved, Bass becomes current and the pill shows its plain name.
        EXPECT_EQ (bar->getPresetPill().getButtonText(), "Bass");

        moveGain (-5.0f);
        bar->refreshPresetName();
        // Moving gain away from the saved value marks the preset as modified.
        EXPECT_EQ (bar->getPresetPill().getButtonText(), "Bass*");
    }

    TEST_F (HeaderBarPresets, ResultsUseTheListCopiedWhenTheMenuOpenedAndAnnounceEveryLoadThatMadeAPresetCurrent)
    {
        moveGain (-9.0f);
        ASSERT_TRUE (manager->savePreset ("Alpha"));
        moveGain (-3.0f);
        ASSERT_TRUE (manager->savePreset ("Beta"));
        // A copy taken before the folder changes, in place of the list captured when the menu
        // opened.
        const auto atOpening = manager->getPresetList();

        // The folder changes while the menu is open: a new first entry appears.
        PresetManager::getDefaultPresetFolder().getChildFile ("0 First.xml").replaceWithText ("<Preset/>");

        bar->handlePresetMenuResult (HeaderBar::firstPresetItemId, atOpening);
        EXPECT_EQ (manager->currentPresetName, "Alpha") << "the entry copied at opening, not the folder's new first";
        // Gain returns to the -9 saved with Alpha, proving the copied entry's file was loaded.
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (ParamIds::gain)->load(), -9.0f);

        // A listed file that vanished before it was chosen is not announced as loaded.
        ASSERT_TRUE (atOpening[1].file.deleteFile());
        // Beta's file is gone, so its load fails, Alpha stays current and nothing is announced.
        bar->handlePresetMenuResult (HeaderBar::firstPresetItemId + 1, atOpening);
        EXPECT_EQ (manager->currentPresetName, "Alpha");

        // An id past the end of the copied list and id 0 change nothing and announce nothing.
        bar->handlePresetMenuResult (HeaderBar::firstPresetItemId + 2, atOpening); // outside the copied list
        bar->handlePresetMenuResult (0, atOpening);

        // A preset without parameters still becomes current with its view state, and is announced.
        bar->handlePresetMenuResult (HeaderBar::firstPresetItemId, manager->getPresetList());
        // The list is read fresh here, so its first entry is the "0 First" file, whose empty
        // Preset element holds no parameters.
        EXPECT_EQ (manager->currentPresetName, "0 First");

        bar->handlePresetMenuResult (HeaderBar::initItemId, atOpening);
        EXPECT_EQ (bar->getPresetPill().getButtonText(), "Init");
        // Three announcements in order; the failed, out-of-range and zero results added none.
        EXPECT_EQ (loadedNames, juce::StringArray ({"Alpha", "0 First", "Init"}));

        int saves = 0;
        bar->onSavePreset = [&] { ++saves; };
        bar->handlePresetMenuResult (HeaderBar::saveItemId, atOpening);
        EXPECT_EQ (saves, 1);
    }

    TEST_F (HeaderBarPresets, DeleteConfirmationDeletesOnlyOnDeleteAndNeverShowsAFailureAsDone)
    {
        const auto options = HeaderBar::makeDeleteOptions ("Bass", bar.get());
        EXPECT_EQ (options.getMessage(), "Delete \"Bass\"? This cannot be undone.");
        EXPECT_EQ (options.getButtonText (0), "Delete");
        EXPECT_EQ (options.getButtonText (1), "Cancel");
        EXPECT_EQ (options.getIconType(), juce::MessageBoxIconType::WarningIcon);

        ASSERT_TRUE (manager->savePreset ("Bass"));
        const auto file = PresetManager::getDefaultPresetFolder().getChildFile ("Bass.xml");

        ASSERT_TRUE (deleteThroughTheBox ("Cancel"));
        // Cancel leaves the file in place.
        EXPECT_TRUE (file.existsAsFile());

        // With true, the bar is destroyed before Delete is clicked.
        ASSERT_TRUE (deleteThroughTheBox ("Delete", true));
        EXPECT_TRUE (file.existsAsFile()) << "the bar went while the box was open";
        // Rebuilt so the rest of the test has a bar attached to the manager.
        makeBar();

        // The file goes away on its own while the box is open: the preset stays current.
        bar->handlePresetMenuResult (HeaderBar::deleteItemId, manager->getPresetList());
        ASSERT_NE (juce::Component::getCurrentlyModalComponent(), nullptr);
        ASSERT_TRUE (file.deleteFile());
        // Closes the box with result 1 without clicking a button, after the file has already been
        // deleted.
        juce::Component::getCurrentlyModalComponent()->exitModalState (1);
        pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
        EXPECT_EQ (manager->currentPresetName, "Bass");
        EXPECT_EQ (bar->getPresetPill().getButtonText(), "Bass");

        // Saved again to recreate the file before the real delete.
        ASSERT_TRUE (manager->savePreset ("Bass"));
        ASSERT_TRUE (deleteThroughTheBox ("Delete"));
        EXPECT_FALSE (file.existsAsFile());
        // After a successful delete the pill falls back to Init.
        EXPECT_EQ (bar->getPresetPill().getButtonText(), "Init");

        // Delete with no file of the current name shows no box.
        bar->handlePresetMenuResult (HeaderBar::deleteItemId, manager->getPresetList());
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    }

    TEST_F (HeaderBarPresets, HoverOnEachPillPushesItsHint)
    {
        HintManager hints;
        bar->setHintManager (&hints);

        struct Case
        {
            juce::Component* pill;
            const char* description;
        };

        const Case cases[]{{&bar->getPresetPill(), "Preset menu"},
                           {&bar->getSettingsPill(), "Analyzer settings"},
                           {&bar->getHelpPill(), "Help menu"}};

        for (const auto& c : cases)
        {
            bar->mouseEnter (eventAt (*c.pill, 2.0f, 2.0f));
            EXPECT_EQ (hints.getCurrentHint().key, "CLICK");
            EXPECT_EQ (hints.getCurrentHint().description, c.description);
            // Leaving the pill removes its hint, so each case starts with none.
            bar->mouseExit (eventAt (*c.pill, 2.0f, 2.0f));
            EXPECT_EQ (hints.getNumHints(), 0u);
        }

        bar->mouseEnter (eventAt (*bar, 2.0f, 2.0f));
        EXPECT_EQ (hints.getNumHints(), 0u) << "the bar's own events push nothing";

        bar->mouseEnter (eventAt (bar->getHelpPill(), 2.0f, 2.0f));
        bar.reset(); // a held hint goes with the bar
        EXPECT_EQ (hints.getNumHints(), 0u);
    }
} // namespace

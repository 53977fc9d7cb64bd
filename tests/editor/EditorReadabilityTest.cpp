#include "EditorTestSupport.h"

#include "editor/CalibrationPanel.h"
#include "editor/PreferencePanel.h"
#include "support/DisplayLock.h"
#include "tools/GalleryRegistry.h"
#include "ui/ControlTestSupport.h"
#include "ui/ThemeColours.h"
#include "ui/VornalisLnfHolder.h"

#include <map>
#include <vector>

namespace
{
    using controltest::allThemes;
    using controltest::ThemeCase;

    /** The pixel of the area, outside `except`, that contrasts most with the given colour: the
        colour of text drawn on it. */
    juce::Colour strongestPixel (const juce::Image& image, juce::Rectangle<int> area, juce::Colour against,
                                 juce::Rectangle<int> except = {})
    {
        auto strongest = against;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto pixel = image.getPixelAt (x, y);
                    !except.contains (x, y) && contrastRatio (pixel, against) > contrastRatio (strongest, against))
                    strongest = pixel;

        return strongest;
    }

    /** The strongest contrast between any pixel of the area and the given colour. */
    double strongestContrast (const juce::Image& image, juce::Rectangle<int> area, juce::Colour against)
    {
        return contrastRatio (strongestPixel (image, area, against), against);
    }

    /** The colour most pixels of the area have: the background that text is drawn on. */
    juce::Colour dominantColour (const juce::Image& image, juce::Rectangle<int> area)
    {
        std::map<juce::uint32, int> counts;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ++counts[image.getPixelAt (x, y).getARGB()];

        const auto most =
            std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b) { return a.second < b.second; });
        return most == counts.end() ? juce::Colour() : juce::Colour (most->first);
    }

    // Text drawn in a theme's colours must read in that theme, as a user sees it in the editor.
    class EditorReadability : public EditorTest, public testing::WithParamInterface<ThemeCase>
    {
    protected:
        VornalisAudioProcessorEditor& openInTheme()
        {
            store (SettingsKeys::uiTheme, GetParam().index);
            auto& e = openEditor();
            e.setSize (VornalisAudioProcessorEditor::minWidthPx, VornalisAudioProcessorEditor::minHeightPx);
            return e;
        }
    };

    // Labels of the preference panel's tabs and Save, Cancel and Reset, and the header's preset
    // name, reach body-text contrast (4.5:1) against their pill.
    TEST_P (EditorReadability, PillLabelsReadOnTheirPills)
    {
        auto& e = openInTheme();
        e.togglePreferencePanel();
        auto* panel = e.getPreferencePanel();
        const auto picture = e.createComponentSnapshot (e.getLocalBounds(), true, 1.0f);

        std::vector<std::pair<juce::String, juce::Button*>> pills{{"preset", &e.headerBar->getPresetPill()},
                                                                  {"Save", panel->savePill.get()},
                                                                  {"Cancel", panel->cancelPill.get()},
                                                                  {"Reset", panel->resetPill.get()}};
        for (auto& tab : panel->tabPills)
            pills.emplace_back (tab->getButtonText(), tab.get());

        for (const auto& [name, pill] : pills)
        {
            const auto bounds = e.getLocalArea (pill, pill->getLocalBounds());
            const auto fill = picture.getPixelAt (bounds.getX() + 3, bounds.getCentreY());
            EXPECT_GE (strongestContrast (picture, bounds.reduced (4), fill), 4.5)
                << GetParam().name << ": " << name << " on " << fill.toDisplayString (true);
        }
    }

    // The spectrum's channel-mode watermark is faint by design but must show: the pixels where
    // "M/S" and "L/R" differ stand out from each other.
    TEST_P (EditorReadability, SpectrumWatermarkShows)
    {
        auto& e = openInTheme();
        auto& controls = static_cast<IVisualizerControls&> (e.spectrum);
        const auto area = e.spectrum.getLocalBounds().removeFromTop (80);

        controls.setChannelMode (0);
        const auto midSide = e.spectrum.createComponentSnapshot (area, true, 1.0f);
        controls.setChannelMode (1);
        const auto leftRight = e.spectrum.createComponentSnapshot (area, true, 1.0f);

        double strongest = 1.0;

        for (int y = 0; y < midSide.getHeight(); ++y)
            for (int x = 0; x < midSide.getWidth(); ++x)
                strongest =
                    std::max (strongest, contrastRatio (midSide.getPixelAt (x, y), leftRight.getPixelAt (x, y)));

        EXPECT_GE (strongest, 1.3) << GetParam().name;
    }

    INSTANTIATE_TEST_SUITE_P (AllThemes, EditorReadability, testing::ValuesIn (allThemes), controltest::themeName);

    /** Opens a slider's value box for typing, as a click on it does. */
    juce::TextEditor* editValueBox (juce::Slider& slider)
    {
        auto* box = valueBoxOf (slider);

        if (box == nullptr)
            return nullptr;

        box->showEditor();
        return box->getCurrentTextEditor();
    }

    juce::TextEditor* editBrightness (VornalisAudioProcessorEditor& e)
    {
        return editValueBox (preferencesOn (e, PreferencePanel::lookTab).brightnessSlider);
    }

    juce::TextEditor* editReferenceLabel (VornalisAudioProcessorEditor& e)
    {
        auto& field = preferencesOn (e, PreferencePanel::refLinesTab).refLineLabelEditors[0];
        field.grabKeyboardFocus();
        field.selectAll();
        return &field;
    }

    juce::TextEditor* editPresetName (VornalisAudioProcessorEditor& e)
    {
        e.showSavePresetDialog();
        auto* modal = juce::ModalComponentManager::getInstance();
        auto* alert = dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (0));
        return alert == nullptr ? nullptr : alert->getTextEditor ("name");
    }

    struct EditedBox
    {
        const char* name;
        /** The theme is picked in the open preference panel instead of being stored beforehand. */
        bool pickedLive;
        /** The palette colour of the box's text when it is not being edited. */
        const juce::Colour* shownText;
        /** Opens the box for typing and returns the field that takes the keys. */
        juce::TextEditor* (*open) (VornalisAudioProcessorEditor&);
    };

    void PrintTo (const EditedBox& b, std::ostream* os)
    {
        *os << b.name;
    }

    const EditedBox editedBoxes[]{
        {"TestSignalFreq", false, &ThemeColours::textStrong,
         [] (VornalisAudioProcessorEditor& e) { return editValueBox (calibrationOf (e).freqSlider); }},
        {"Brightness", false, &ThemeColours::textStrong, editBrightness},
        {"BrightnessAfterSwitch", true, &ThemeColours::textStrong, editBrightness},
        {"MinDbAfterSwitch", true, &ThemeColours::textStrong,
         [] (VornalisAudioProcessorEditor& e)
         { return editValueBox (preferencesOn (e, PreferencePanel::spectrumTab).minDbSlider); }},
        {"ReferenceLevel", false, &ThemeColours::textStrong,
         [] (VornalisAudioProcessorEditor& e)
         { return editValueBox (preferencesOn (e, PreferencePanel::refLinesTab).refLineSliders[0]); }},
        {"ReferenceLabel", false, &ThemeColours::textStrong, editReferenceLabel},
        {"ReferenceLabelAfterSwitch", true, &ThemeColours::textStrong, editReferenceLabel},
        {"SavePresetName", false, &ThemeColours::text, editPresetName},
    };

    // A box opened for typing shows the typed text in the colour of its text when not edited, and
    // the typed and then selected text as readably as body text must read (4.5:1) against what it
    // is drawn on, in every theme and also after the theme was switched while the box was on screen.
    class EditedBoxReadability : public EditorTest, public testing::WithParamInterface<std::tuple<ThemeCase, EditedBox>>
    {
    protected:
        void TearDown() override
        {
            // The save dialog is modal and would outlive the editor.
            auto* modal = juce::ModalComponentManager::getInstance();
            modal->cancelAllModalComponents();
            EXPECT_TRUE (pumpUntil ([modal] { return modal->getNumModalComponents() == 0; }));
            EditorTest::TearDown();
        }

        // The save dialog is a window of its own, which takes the keyboard focus.
        DisplayLock displayLock;

        struct Picture
        {
            juce::Image image;
            juce::Rectangle<int> text, caret;
        };

        /** The field rendered as its window shows it, with the areas of its text and caret in that
            picture. */
        static Picture picture (juce::TextEditor& field)
        {
            auto* top = field.getTopLevelComponent();
            const auto fieldArea = top->getLocalArea (&field, field.getLocalBounds());
            const auto inPicture = [&] (juce::Rectangle<int> r)
            { return top->getLocalArea (&field, r) - fieldArea.getPosition(); };

            auto image = top->createComponentSnapshot (fieldArea, true, 1.0f);
            const auto text = inPicture (field.getTextBounds ({0, field.getTotalNumChars()}).getBounds());
            return {image, text.getIntersection (image.getBounds()),
                    inPicture (field.getCaretRectangle().expanded (2))};
        }
    };

    TEST_P (EditedBoxReadability, TypedAndSelectedTextReads)
    {
        const auto& [theme, box] = GetParam();
        store (SettingsKeys::uiTheme, box.pickedLive ? (theme.index + 1) % 3 : theme.index);

        auto& e = openEditor();
        e.setSize (VornalisAudioProcessorEditor::minWidthPx, VornalisAudioProcessorEditor::minHeightPx);

        if (box.pickedLive)
        {
            auto& panel = preferencesOn (e, PreferencePanel::lookTab);
            panel.themeBox.setSelectedId (PreferencePanel::itemIdForTheme (theme.index), juce::sendNotificationSync);
            ASSERT_EQ (ThemeColours::currentTheme, theme.index);
        }

        auto* field = box.open (e);
        ASSERT_NE (field, nullptr);

        for (const auto c : juce::String ("2500"))
            field->keyPressed (juce::KeyPress (c, 0, c));

        ASSERT_EQ (field->getText(), "2500");

        for (const bool selected : {false, true})
        {
            if (selected)
                field->selectAll();

            const auto shown = picture (*field);
            const auto background = dominantColour (shown.image, shown.text);
            controltest::writePngIfAsked (shown.image, juce::String (theme.name) + "-" + box.name +
                                                           (selected ? "-selected" : "-typed"));

            const auto ink = strongestPixel (shown.image, shown.text, background, shown.caret);
            EXPECT_GE (contrastRatio (ink, background), 4.5)
                << (selected ? "selected" : "typed") << " text " << ink.toDisplayString (false) << " on "
                << background.toDisplayString (false);

            if (!selected)
                EXPECT_TRUE (controltest::near (ink, *box.shownText, 4))
                    << "typed text " << ink.toDisplayString (false) << ", shown text "
                    << box.shownText->toDisplayString (false);
        }
    }

    INSTANTIATE_TEST_SUITE_P (AllThemes, EditedBoxReadability,
                              testing::Combine (testing::ValuesIn (allThemes), testing::ValuesIn (editedBoxes)),
                              [] (const auto& info) {
                                  return std::string (std::get<0> (info.param).name) + "_" +
                                         std::get<1> (info.param).name;
                              });

    template <typename Type> std::vector<Type*> descendantsOf (juce::Component& root)
    {
        std::vector<Type*> found;

        for (auto* child : root.getChildren())
        {
            if (auto* match = dynamic_cast<Type*> (child))
                found.push_back (match);

            for (auto* deeper : descendantsOf<Type> (*child))
                found.push_back (deeper);
        }

        return found;
    }

    // JUCE's own windows as the product shows them, from the gallery's dialogs sheet, rendered in
    // each theme.
    class JuceWindowInTheme : public testing::TestWithParam<ThemeCase>
    {
    protected:
        void SetUp() override
        {
            applyTheme (GetParam().index);
            lookAndFeel->lookAndFeel.applyThemeColours();
        }

        void TearDown() override { applyTheme (ThemeColours::balancedTheme); }

        /** The entry's scene, built, shown and prepared as the gallery renders it. */
        static std::unique_ptr<juce::Component> scene (const juce::String& name)
        {
            for (const auto& entry : gallery::entriesOf ("dialogs"))
                if (entry.name == name)
                {
                    auto built = entry.make (1.0f);
                    built->setBounds (0, 0, entry.width, entry.height);
                    built->setVisible (true);
                    if (entry.prepare)
                        entry.prepare (*built);
                    return built;
                }

            return {};
        }

        std::shared_ptr<VornalisLnfHolder> lookAndFeel = getSharedLookAndFeel();
    };

    // The file chooser "Load Target Curve" opens where the desktop has no chooser of its own: every
    // text in it stands out from what it is drawn on as body text must (4.5:1). The title, the folder
    // and file-name boxes, the buttons, each listed name, and the size and date of each listed file,
    // the selected row included.
    TEST_P (JuceWindowInTheme, FileChooserTextStandsOut)
    {
        const auto patch = scene ("File chooser load target curve");
        ASSERT_NE (patch, nullptr);
        auto* dialog = descendantsOf<juce::FileChooserDialogBox> (*patch).at (0);
        auto* browser = descendantsOf<juce::FileBrowserComponent> (*patch).at (0);
        auto* list = dynamic_cast<juce::ListBox*> (browser->getDisplayComponent());
        ASSERT_NE (list, nullptr);
        ASSERT_GE (list->getSelectedRow(), 0) << "the folder was not listed";

        const auto image = patch->createComponentSnapshot (patch->getLocalBounds(), true, 1.0f);
        controltest::writePngIfAsked (image, juce::String (GetParam().name) + "-file-chooser");

        const auto inPatch = [&patch] (juce::Component* c, juce::Rectangle<int> r)
        { return patch->getLocalArea (c, r).getIntersection (patch->getLocalBounds()); };

        auto* content = dialog->getContentComponent();
        auto* pathBox = descendantsOf<juce::ComboBox> (*browser).at (0);
        auto* nameBox = descendantsOf<juce::TextEditor> (*browser).at (0);
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> texts{
            {"title", inPatch (content, content->getLocalBounds().withBottom (browser->getY()))},
            {"folder box", inPatch (pathBox, pathBox->getLocalBounds().reduced (2))},
            {"file name box", inPatch (nameBox, nameBox->getLocalBounds().reduced (2))}};

        for (auto* button : descendantsOf<juce::TextButton> (*content))
            if (button->isVisible())
                texts.emplace_back (button->getButtonText() + " button", inPatch (button, button->getLocalBounds()));

        for (int row = 0; row < list->getModel()->getNumRows(); ++row)
        {
            // The columns JUCE's row draws: an icon, the name, then size and date from 70% of the width.
            const auto rowArea = list->getRowPosition (row, true);
            const auto detailsX = juce::roundToInt ((float) rowArea.getWidth() * 0.7f);
            const auto label = "row " + juce::String (row) + (row == list->getSelectedRow() ? " (selected)" : "");
            texts.emplace_back (label + " name", inPatch (list, rowArea.withLeft (32).withRight (detailsX)));

            const auto details = inPatch (list, rowArea.withLeft (detailsX));
            // A folder's row has no size or date.
            if (strongestContrast (image, details, dominantColour (image, details)) > 1.0)
                texts.emplace_back (label + " size and date", details);
        }

        for (const auto& [name, area] : texts)
        {
            const auto background = dominantColour (image, area);
            EXPECT_GE (strongestContrast (image, area, background), 4.5)
                << GetParam().name << ": " << name << " on " << background.toDisplayString (false);
        }
    }

    // A swatch's colour selector and its call-out box are drawn in the theme's surface colour, as
    // the panel the swatch sits on, and their labels read on it.
    TEST_P (JuceWindowInTheme, ColourSelectorTakesTheTheme)
    {
        const auto patch = scene ("Colour selector");
        ASSERT_NE (patch, nullptr);
        auto* selector = descendantsOf<juce::ColourSelector> (*patch).at (0);
        const auto image = patch->createComponentSnapshot (patch->getLocalBounds(), true, 1.0f);
        controltest::writePngIfAsked (image, juce::String (GetParam().name) + "-colour-selector");

        const auto bounds = patch->getLocalArea (selector, selector->getLocalBounds());
        const std::pair<const char*, juce::Rectangle<int>> fills[]{
            // The box's fill shows in the 4.5 px between its outline and what it holds.
            {"call-out box", bounds.withWidth (2).translated (-3, 0).reduced (0, 30)},
            {"selector", bounds.withHeight (3)}}; // its margin above the colour shown

        for (const auto& [name, area] : fills)
            EXPECT_TRUE (controltest::near (dominantColour (image, area), ThemeColours::surface, 2))
                << GetParam().name << ": " << name << " is " << dominantColour (image, area).toDisplayString (false);

        for (auto* slider : descendantsOf<juce::Slider> (*selector))
        {
            if (!slider->isVisible())
                continue; // the alpha slider of a selector without an alpha channel

            const auto label = patch->getLocalArea (selector, slider->getBounds().withX (0).withRight (slider->getX()));
            const auto background = dominantColour (image, label);
            EXPECT_GE (strongestContrast (image, label, background), 4.5)
                << GetParam().name << ": label of " << slider->getName() << " on "
                << background.toDisplayString (false);
        }
    }

    INSTANTIATE_TEST_SUITE_P (AllThemes, JuceWindowInTheme, testing::ValuesIn (allThemes), controltest::themeName);
} // namespace

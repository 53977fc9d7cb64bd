// The dialogs sheet: JUCE's alert windows as the product opens them (a refused preset name, the
// delete confirmation, About, the save dialog), the file chooser of the target curves, a swatch's
// colour selector and the standalone application's audio settings, each drawn by the product's
// look-and-feel over a patch of the background it opens on.

#include "editor/ColourSwatch.h"
#include "services/MessagePump.h"
#include "services/PresetManager.h"
#include "support/UniqueTempFolder.h"
#include "ui/ThemeColours.h"

#include "GalleryRegistry.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace
{
    constexpr int patchWidth = 640, patchHeight = 300;

    /** An alert window taken off the desktop and centred on a patch of the editor's background. */
    class AlertPatch final : public juce::Component
    {
    public:
        explicit AlertPatch (juce::AlertWindow* window)
            : alert (window)
        {
            alert->removeFromDesktop();
            addAndMakeVisible (*alert);
        }

        void resized() override { alert->setCentrePosition (getLocalBounds().getCentre()); }
        void paint (juce::Graphics& g) override { g.fillAll (ThemeColours::background); }

    private:
        std::unique_ptr<juce::AlertWindow> alert;
    };

    /** The box JUCE builds for juce::AlertWindow::showAsync with these options. */
    std::unique_ptr<juce::Component> messageBox (juce::MessageBoxIconType icon, const juce::String& title,
                                                 const juce::String& message, const juce::StringArray& buttons)
    {
        auto& lf = juce::LookAndFeel::getDefaultLookAndFeel();
        return std::make_unique<AlertPatch> (
            lf.createAlertWindow (title, message, buttons[0], buttons[1], buttons[2], icon, buttons.size(), nullptr));
    }

    std::unique_ptr<juce::Component> saveDialog()
    {
        auto* window = new juce::AlertWindow ("Save Preset", "Enter preset name:", juce::MessageBoxIconType::NoIcon);
        window->addTextEditor ("name", "Bass");
        window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        return std::make_unique<AlertPatch> (window);
    }

    /** The chooser JUCE opens for "Load Target Curve" where the desktop has no chooser of its own:
        the same browser and dialog box, in a folder of curves with fixed names and dates, one of
        them selected. */
    class FileChooserPatch final : public juce::Component
    {
    public:
        FileChooserPatch()
        {
            // The dialog sits in the patch rather than on the desktop.
            dialog = std::make_unique<juce::FileChooserDialogBox> (
                "Load Target Curve", juce::String(), browser, false,
                browser.findColour (juce::AlertWindow::backgroundColourId), this);
            browser.setFileName ("Pink slope.json");
        }

        ~FileChooserPatch() override
        {
            dialog.reset();
            folder.getParentDirectory().deleteRecursively();
        }

        /** Waits until the folder is listed, as the dialog shows it a moment after opening. */
        void waitForListing()
        {
            auto* list = dynamic_cast<juce::ListBox*> (browser.getDisplayComponent());
            pumpUntil ([list] { return list != nullptr && list->getSelectedRow() >= 0; });
        }

        void resized() override { dialog->setBounds (getLocalBounds().reduced (20)); }
        void paint (juce::Graphics& g) override { g.fillAll (ThemeColours::background); }

    private:
        static juce::File makeCurveFolder()
        {
            const auto made = makeUniqueTempFolder ("vornalis-gallery").getChildFile ("Target curves");
            made.getChildFile ("Older").createDirectory();

            for (const auto* name : {"Flat.json", "Pink slope.json", "Room target.json", "Studio B.json"})
            {
                const auto file = made.getChildFile (name);
                file.replaceWithText ("{}");
                file.setLastModificationTime (juce::Time (2024, 1, 14, 9, 30));
            }

            return made;
        }

        const juce::File folder = makeCurveFolder();
        juce::WildcardFileFilter filter{"*.json", "*", "JSON files"};
        juce::FileBrowserComponent browser{juce::FileBrowserComponent::openMode |
                                               juce::FileBrowserComponent::canSelectFiles,
                                           folder, &filter, nullptr};
        std::unique_ptr<juce::FileChooserDialogBox> dialog;
    };

    /** A swatch's colour selector in its call-out box, as a click on the swatch opens it. */
    class ColourSelectorPatch final : public juce::Component
    {
    public:
        ColourSelectorPatch()
        {
            selector.setCurrentColour (juce::Colour (0xff45b97c));
            selector.setSize (ColourSwatch::selectorWidthPx, ColourSwatch::selectorHeightPx);
            swatch.colour = selector.getCurrentColour();
            swatch.label = "Prim";
            addAndMakeVisible (swatch);
        }

        void resized() override
        {
            swatch.setBounds (20, getHeight() / 2 - 15, 56, 30);
            callOut = std::make_unique<juce::CallOutBox> (selector, swatch.getBounds(), this);
        }

        void paint (juce::Graphics& g) override { g.fillAll (ThemeColours::surface); }

    private:
        juce::ColourSelector selector{juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders |
                                      juce::ColourSelector::showColourspace};
        ColourSwatch swatch;
        std::unique_ptr<juce::CallOutBox> callOut;
    };

    /** The standalone application's audio settings, as its Options menu opens them: JUCE's device
        selector and the feedback switch, on a device manager that has opened no device. */
    class AudioSettingsPatch final : public juce::Component
    {
    public:
        AudioSettingsPatch()
        {
            addAndMakeVisible (selector);
            addAndMakeVisible (muteInput);
            muteLabel.attachToComponent (&muteInput, true);
        }

        void resized() override
        {
            auto area = getLocalBounds();
            const auto row = area.removeFromTop (selector.getItemHeight());
            muteInput.setBounds (row.proportionOfWidth (0.35f), selector.getItemHeight() / 2,
                                 row.proportionOfWidth (0.6f), selector.getItemHeight());
            area.removeFromTop (selector.getItemHeight() / 2);
            selector.setBounds (area);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
        }

    private:
        juce::AudioDeviceManager devices;
        juce::AudioDeviceSelectorComponent selector{devices, 0, 2, 0, 2, true, false, true, false};
        juce::ToggleButton muteInput{"Mute audio input"};
        juce::Label muteLabel{"Feedback Loop:", "Feedback Loop:"};
    };

    const gallery::Registrar dialogs (
        "dialogs", 10,
        [] (std::vector<gallery::Entry>& entries)
        {
            entries.push_back ({"Alert refused preset name", patchWidth, patchHeight,
                                [] (float)
                                {
                                    return messageBox (juce::MessageBoxIconType::WarningIcon, "Save Preset",
                                                       "Could not save preset \"Bass/Kick\": " +
                                                           PresetManager::checkName ("Bass/Kick") + ".\n\n" +
                                                           PresetManager::describeNameRules(),
                                                       {"OK"});
                                }});
            entries.push_back ({"Alert delete preset", patchWidth, patchHeight,
                                [] (float)
                                {
                                    return messageBox (juce::MessageBoxIconType::WarningIcon, "Delete Preset",
                                                       "Delete \"Bass\"? This cannot be undone.", {"Delete", "Cancel"});
                                }});
            entries.push_back ({"Alert about", patchWidth, patchHeight,
                                [] (float)
                                {
                                    return messageBox (juce::MessageBoxIconType::InfoIcon, "Vornalis",
                                                       "Version: 1.1.0\nManufacturer: Tamberline\n\nSpectrum "
                                                       "Analyzer\nwww.tamberline.com",
                                                       {"OK"});
                                }});
            entries.push_back ({"Save preset dialog", patchWidth, patchHeight, [] (float) { return saveDialog(); }});
            entries.push_back ({"File chooser load target curve", patchWidth, 540,
                                [] (float) { return std::make_unique<FileChooserPatch>(); },
                                [] (juce::Component& c) { static_cast<FileChooserPatch&> (c).waitForListing(); }});
            entries.push_back (
                {"Colour selector", 340, 300, [] (float) { return std::make_unique<ColourSelectorPatch>(); }});
            entries.push_back (
                {"Audio settings", 500, 420, [] (float) { return std::make_unique<AudioSettingsPatch>(); }});
        });
} // namespace

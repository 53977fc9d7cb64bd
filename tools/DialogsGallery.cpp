// The dialogs sheet: JUCE's alert windows as the product opens them (a refused preset name, the
// delete confirmation, About, the save dialog), each drawn by the product's look-and-feel over a
// patch of editor background.

#include "services/PresetManager.h"
#include "ui/ThemeColours.h"

#include "GalleryRegistry.h"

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
        });
} // namespace

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The asynchronous save and load dialogs of target-curve files. The caller owns the chooser
    (one at a time: launching replaces, and so closes, an open one) and destroys it before
    anything its completion touches. Message thread only.
*/
class TargetCurveFiles final
{
public:
    static constexpr const char* extension = "json";

    // The user's documents folder, or none when it cannot be found.
    static juce::File startFolder();

    // "Save Target Curve"; the chosen file receives text through writeChosen. The dialog asks
    // before it overwrites.
    static void launchSave (std::unique_ptr<juce::FileChooser>& chooser, const juce::String& text);

    // "Load Target Curve"; onChosen gets the chosen file, or a default File when cancelled.
    static void launchLoad (std::unique_ptr<juce::FileChooser>& chooser,
                            std::function<void (const juce::File&)> onChosen);

    // The end of a save: ".json" is put in place of a missing or other extension; the dialog only
    // confirmed the name the user typed, so an existing file of the new name is left alone and
    // nothing is written. True when the text was written.
    static bool writeChosen (const juce::File& chosen, const juce::String& text);

    TargetCurveFiles() = delete;
};

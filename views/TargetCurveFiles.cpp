/*
 * Runs the asynchronous save and load dialogs for target-curve files, both filtered to "*.json"
 * and opened in the user's documents folder. Save writes the text through writeChosen, and load
 * passes the chosen file to the caller's callback. Each launch replaces the caller's chooser
 * before showing it, then focuses the dialog's name box.
 */
#include "views/TargetCurveFiles.h"

#include "ui/DialogFieldFocus.h"

namespace
{
    constexpr const char* pattern = "*.json";
}

juce::File TargetCurveFiles::startFolder()
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    return documents.isDirectory() ? documents : juce::File();
}

void TargetCurveFiles::launchSave (std::unique_ptr<juce::FileChooser>& chooser, const juce::String& text)
{
    chooser = std::make_unique<juce::FileChooser> ("Save Target Curve", startFolder(), pattern);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                              juce::FileBrowserComponent::warnAboutOverwriting,
                          [text] (const juce::FileChooser& fc)
                          {
                              const auto chosen = fc.getResult();
                              // A cancelled dialog gives an empty path, so nothing is written.
                              if (chosen.getFullPathName().isNotEmpty())
                                  writeChosen (chosen, text);
                          });
    DialogFieldFocus::giveFileChooserNameBoxWhenShown();
}

void TargetCurveFiles::launchLoad (std::unique_ptr<juce::FileChooser>& chooser,
                                   std::function<void (const juce::File&)> onChosen)
{
    chooser = std::make_unique<juce::FileChooser> ("Load Target Curve", startFolder(), pattern);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [onChosen = std::move (onChosen)] (const juce::FileChooser& fc)
                          {
                              // On cancel the callback still runs, with a default File, and an
                              // empty callback is skipped.
                              if (onChosen)
                                  onChosen (fc.getResult());
                          });
    DialogFieldFocus::giveFileChooserNameBoxWhenShown();
}

bool TargetCurveFiles::writeChosen (const juce::File& chosen, const juce::String& text)
{
    if (chosen.getFullPathName().isEmpty())
        return false;
    auto target = chosen;
    // For example, "curve.txt" becomes "curve.json", and an existing "curve.json" is refused
    // because the overwrite warning covered only "curve.txt".
    if (!chosen.hasFileExtension (extension))
    {
        target = chosen.withFileExtension (extension);
        if (target.exists())
            return false;
    }
    return target.replaceWithText (text);
}

#pragma once

#include "services/InputCheck.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

/** Stores and restores presets: one XML file per preset in the per-user preset folder, holding the
    processor's parameter state and the editor's "Display" view state. Knows nothing of the editor:
    the editor installs the callbacks.

    Message thread only, except parameterValueChanged, which runs on whichever thread changed the
    parameter (host automation on the audio thread included).
*/
class PresetManager final : public juce::AudioProcessorParameter::Listener
{
public:
    struct PresetEntry
    {
        juce::String name;
        juce::File file;
    };

    /** The built-in preset, also used by the header and the save dialog. */
    static constexpr const char* initPresetName = "Init";

    /** The longest name a preset can be saved under, in characters. A name becomes a file name,
        and JUCE writes through a temporary file named after it with about 17 characters more; 50
        characters of up to 4 UTF-8 bytes each stay within the 255 bytes a file name may have on
        every file system the product runs on, and well inside Windows' 260-character paths. */
    static constexpr int maxNameLength = 50;

    /** Preset > Parameters > PARAM is three deep; one level spare for a view state that gains
        children. */
    static constexpr InputCheck::Limits presetFileLimits{1u << 20, 4};

    explicit PresetManager (juce::AudioProcessorValueTreeState& parameterTree);
    ~PresetManager() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    /** The preset files directly in the folder, sorted by name ignoring case. */
    juce::Array<PresetEntry> getPresetList() const;

    /** Saves under the trimmed name. Refuses a name that checkName refuses; nothing is written then. */
    bool savePreset (const juce::String& name);

    /** Why a trimmed name cannot be saved, as a clause for the user ("a preset name cannot ..."); empty
        when it can. Refused: blank names, names longer than maxNameLength, and names that would not
        name a file directly in the preset folder ("/" or "\", "." or "..", and outside Windows a
        leading "~", which JUCE reads as the home folder). */
    static juce::String checkName (const juce::String& trimmedName);

    /** The rules checkName applies, as one sentence for the user. */
    static juce::String describeNameRules();

    /** The name as menus and messages show it: shortened to maxNameLength characters with "…". */
    static juce::String shortenedName (const juce::String& name);

    struct LoadResult
    {
        bool becameCurrent = false;     // the file parsed: its name and view state are current now
        bool parametersApplied = false; // it also carried a parameter state, which was applied
    };

    /** A file that does not parse changes nothing; one without usable parameters still becomes
        current with its view state. */
    LoadResult loadPreset (const PresetEntry& entry);

    void loadInit();

    /** True when the file was deleted; a current preset deleted makes "Init" current. */
    bool deletePreset (const PresetEntry& entry);

    bool isModified() const;

    /** Makes the name current (an empty one reads as "Init") without loading anything. */
    void setCurrentPresetName (const juce::String& name);

    static juce::ValueTree makeDefaultUiState();

    /** userApplicationDataDirectory / "Tamberline/Vornalis/Presets", resolved afresh. */
    static juce::File getDefaultPresetFolder();

    const juce::File& getPresetFolder() const noexcept { return presetFolder; }

    /** The file a trimmed name is saved to, or an empty File when the name is not acceptable. */
    juce::File getFileForName (const juce::String& trimmedName) const;

    std::function<juce::ValueTree()> getUiState;
    std::function<void (const juce::ValueTree&)> applyUiState;
    std::function<void()> onParametersLoaded;
    /** After every change of the current preset's name: a load that made a preset current, "Init",
        a save, the current preset deleted, setCurrentPresetName. */
    std::function<void()> onCurrentPresetChanged;

    juce::String currentPresetName{initPresetName};

private:
    juce::ValueTree currentUiStateOrDefault() const;
    void announceCurrentPreset();
    juce::ValueTree sanitisedParameterState (const juce::ValueTree& loaded) const;

    juce::AudioProcessorValueTreeState& parameters;
    juce::File presetFolder;
    // Set from any thread that moves a parameter; read and cleared on the message thread.
    std::atomic<bool> modified{false};
    juce::ValueTree snapshot;
    juce::Array<juce::AudioProcessorParameter*> listenedParameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};

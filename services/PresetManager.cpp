/*
 * Saves, lists, loads and deletes presets as XML files in one folder under the user's application
 * data, each file a "Preset" element holding the parameter tree and the display tree. It also
 * tracks the current preset and whether the state has moved away from it. Every parameter change
 * sets an atomic flag, and UI changes are found by comparing getUiState's tree with a snapshot
 * taken at each save, load or rename. Outside code plugs in through optional callbacks, each
 * checked for null before use. Save, load, init and setCurrentPresetName each end by clearing the
 * flag and announcing the current preset.
 */
#include "services/PresetManager.h"

#include "engine/PluginState.h"

namespace
{
    const juce::Identifier presetTag{"Preset"};

    /** The analyser keys: a preset that lacks one leaves the analyser's current setting alone. */
    const juce::Identifier* const analyserKeys[]{&StateIds::fftOrder, &StateIds::overlapFactor, &StateIds::curveDecay,
                                                 &StateIds::slope};
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameterTree)
    : parameters (parameterTree)
    , presetFolder (getDefaultPresetFolder())
    , snapshot (makeDefaultUiState())
{
    // The result is ignored. If the folder cannot be made, the list stays empty and saves fail at
    // writeTo.
    presetFolder.createDirectory();

    // The listened list lets the destructor remove the listener from exactly these parameters.
    for (auto* parameter : parameters.processor.getParameters())
    {
        parameter->addListener (this);
        listenedParameters.add (parameter);
    }
}

PresetManager::~PresetManager()
{
    for (auto* parameter : listenedParameters)
        parameter->removeListener (this);
}

// Can be called from any thread, the audio thread included, hence only a relaxed atomic store.
void PresetManager::parameterValueChanged (int, float)
{
    modified.store (true, std::memory_order_relaxed);
}

void PresetManager::parameterGestureChanged (int, bool) {}

juce::File PresetManager::getDefaultPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Tamberline")
        .getChildFile ("Vornalis")
        .getChildFile ("Presets");
}

// Searches only the folder itself, not subfolders. The sort ignores case and is stable, so names
// that differ only in case keep the order findChildFiles gave them.
juce::Array<PresetManager::PresetEntry> PresetManager::getPresetList() const
{
    juce::Array<PresetEntry> list;

    for (const auto& file : presetFolder.findChildFiles (juce::File::findFiles, false, "*.xml"))
        list.add ({file.getFileNameWithoutExtension(), file});

    std::stable_sort (list.begin(), list.end(),
                      [] (const PresetEntry& a, const PresetEntry& b)
                      { return a.name.compareIgnoreCase (b.name) < 0; });
    return list;
}

// Returns a message for the user, or an empty string when the name is accepted; the rules match
// describeNameRules.
juce::String PresetManager::checkName (const juce::String& trimmedName)
{
    // The name is the file name unchanged, so files saved earlier keep loading; only names that
    // would leave the folder, address it or not fit a file name are refused.
    if (trimmedName.isEmpty())
        return "a preset name cannot be empty";

    if (trimmedName.containsAnyOf ("/\\"))
        return "a preset name cannot contain \"/\" or \"\\\"";

    if (trimmedName == "." || trimmedName == "..")
        return "a preset name cannot be \".\" or \"..\"";

#if !JUCE_WINDOWS
    if (trimmedName.startsWithChar ('~'))
        return "a preset name cannot start with \"~\"";
#endif

    if (trimmedName.length() > maxNameLength)
        return "a preset name can have at most " + juce::String (maxNameLength) + " characters, and this one has " +
               juce::String (trimmedName.length());

    return {};
}

juce::String PresetManager::describeNameRules()
{
    juce::StringArray rules{"have at most " + juce::String (maxNameLength) + " characters",
                            "cannot contain \"/\" or \"\\\"", "cannot be \".\" or \"..\""};
#if !JUCE_WINDOWS
    rules.add ("cannot start with \"~\"");
#endif
    // All rules but the last are joined by commas and the last by "and". Off Windows there are
    // four rules, ending "... cannot be "." or ".." and cannot start with "~"."
    return "Preset names " + rules.joinIntoString (", ", 0, rules.size() - 1) + " and " + rules[rules.size() - 1] + ".";
}

// A name over the limit keeps maxNameLength - 1 characters, loses trailing spaces and gains an
// ellipsis, so the result never exceeds maxNameLength characters.
juce::String PresetManager::shortenedName (const juce::String& name)
{
    if (name.length() <= maxNameLength)
        return name;

    return name.substring (0, maxNameLength - 1).trimEnd() + juce::String::charToString ((juce::juce_wchar) 0x2026);
}

// A refused name gives a default File, which savePreset tests for. The parent check then makes
// sure only a direct child of the folder is returned.
juce::File PresetManager::getFileForName (const juce::String& trimmedName) const
{
    if (checkName (trimmedName).isNotEmpty())
        return {};

    const auto file = presetFolder.getChildFile (trimmedName + ".xml");

    if (file.getParentDirectory() != presetFolder)
        return {};

    return file;
}

juce::ValueTree PresetManager::currentUiStateOrDefault() const
{
    return getUiState != nullptr ? getUiState() : makeDefaultUiState();
}

// A file with the same name is overwritten. On failure the current name, snapshot and flag stay
// unchanged. Without a UI source the defaults are written.
bool PresetManager::savePreset (const juce::String& name)
{
    const auto trimmed = name.trim();
    const auto file = getFileForName (trimmed);

    if (file == juce::File())
        return false;

    const auto parameterState = parameters.copyState();
    const auto uiState = currentUiStateOrDefault();

    juce::XmlElement root (presetTag);

    if (parameterState.isValid())
        if (auto xml = parameterState.createXml())
            root.addChildElement (xml.release());

    if (uiState.isValid())
        if (auto xml = uiState.createXml())
            root.addChildElement (xml.release());

    if (!root.writeTo (file))
        return false;

    currentPresetName = trimmed;
    snapshot = uiState;
    modified.store (false, std::memory_order_relaxed);
    announceCurrentPreset();
    return true;
}

// Copies the properties and deep copies of the children under the live tree's type, then lets
// sanitiseParameterValues adjust the copy before replaceState sees it.
juce::ValueTree PresetManager::sanitisedParameterState (const juce::ValueTree& loaded) const
{
    // Under the tree's own type, whatever case the file spelt it in.
    juce::ValueTree result (parameters.state.getType());
    result.copyPropertiesFrom (loaded, nullptr);

    for (const auto& child : loaded)
        result.appendChild (child.createCopy(), nullptr);

    sanitiseParameterValues (parameters, result);
    return result;
}

// An unreadable or malformed file returns the default LoadResult and changes nothing; otherwise it
// returns {true, applied}, where applied says whether a parameter block was found and used.
PresetManager::LoadResult PresetManager::loadPreset (const PresetEntry& entry)
{
    const auto xml = InputCheck::parseXmlFile (entry.file, presetFileLimits);

    if (xml == nullptr)
        return {};

    auto applied = false;

    if (const auto* parametersXml = xml->getChildByName (parameters.state.getType()))
    {
        const auto loaded = juce::ValueTree::fromXml (*parametersXml);

        if (loaded.isValid())
        {
            parameters.replaceState (sanitisedParameterState (loaded));
            applied = true;

            if (onParametersLoaded != nullptr)
                onParametersLoaded();
        }
    }

    // The UI starts from defaults, so a preset with no valid display block resets the UI to
    // defaults, analyser keys included: keys are removed only when such a block exists. File
    // properties that are not among the defaults are copied too.
    auto uiState = makeDefaultUiState();

    if (const auto* displayXml = xml->getChildByName (StateIds::display))
    {
        auto display = juce::ValueTree::fromXml (*displayXml);

        if (display.isValid())
        {
            sanitiseDisplayNumbers (display);

            for (int i = 0; i < display.getNumProperties(); ++i)
            {
                const auto key = display.getPropertyName (i);
                uiState.setProperty (key, display[key], nullptr);
            }

            for (const auto* key : analyserKeys)
                if (!display.hasProperty (*key))
                    uiState.removeProperty (*key, nullptr);
        }
    }

    if (applyUiState != nullptr)
        applyUiState (uiState);

    // The snapshot and flag are reset only after both trees are applied, so isModified compares
    // against the state just loaded.
    snapshot = uiState;
    currentPresetName = entry.name;
    modified.store (false, std::memory_order_relaxed);
    announceCurrentPreset();
    return {true, applied};
}

// Non-ranged parameters keep their values. Each setValueNotifyingHost reaches this manager's
// listener and sets modified, which the store below clears.
void PresetManager::loadInit()
{
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());

    const auto uiState = makeDefaultUiState();

    if (applyUiState != nullptr)
        applyUiState (uiState);

    currentPresetName = initPresetName;
    snapshot = uiState;
    modified.store (false, std::memory_order_relaxed);
    announceCurrentPreset();
}

bool PresetManager::deletePreset (const PresetEntry& entry)
{
    if (!entry.file.existsAsFile() || !entry.file.deleteFile())
        return false;

    // The name falls back to init and the snapshot to the present UI, while the modified flag is
    // left as it was.
    if (entry.name == currentPresetName)
    {
        currentPresetName = initPresetName;
        snapshot = currentUiStateOrDefault();
        announceCurrentPreset();
    }

    return true;
}

// The parameter flag wins. Otherwise, given a UI source and a valid snapshot, any UI difference
// counts; without getUiState only parameter changes count.
bool PresetManager::isModified() const
{
    if (modified.load (std::memory_order_relaxed))
        return true;

    if (getUiState == nullptr || !snapshot.isValid())
        return false;

    return !getUiState().isEquivalentTo (snapshot);
}

void PresetManager::setCurrentPresetName (const juce::String& name)
{
    // An empty name means init. Without getUiState the previous snapshot is kept.
    currentPresetName = name.isEmpty() ? juce::String (initPresetName) : name;

    if (getUiState != nullptr)
        snapshot = getUiState();

    modified.store (false, std::memory_order_relaxed);
    announceCurrentPreset();
}

void PresetManager::announceCurrentPreset()
{
    if (onCurrentPresetChanged != nullptr)
        onCurrentPresetChanged();
}

juce::ValueTree PresetManager::makeDefaultUiState()
{
    juce::ValueTree state (StateIds::display);
    state.setProperty (StateIds::channelMode, 0, nullptr);
    state.setProperty (StateIds::viewMode, 0, nullptr);
    state.setProperty (StateIds::vScale, 1, nullptr);
    state.setProperty (StateIds::timeDivision, 2, nullptr);
    state.setProperty (StateIds::spectralColoring, false, nullptr);
    state.setProperty (StateIds::fftOrder, 13, nullptr);
    state.setProperty (StateIds::overlapFactor, 4, nullptr);
    state.setProperty (StateIds::curveDecay, (double) 0.95f, nullptr);
    state.setProperty (StateIds::slope, 0.0, nullptr);
    return state;
}

#include "engine/PluginState.h"

const juce::Identifier StateIds::pluginState{"PluginState"};
const juce::Identifier StateIds::version{"version"};
const juce::Identifier StateIds::display{"Display"};
const juce::Identifier StateIds::displaySettingsLegacy{"DisplaySettings"};
const juce::Identifier StateIds::channelMode{"channelMode"};
const juce::Identifier StateIds::viewMode{"viewMode"};
const juce::Identifier StateIds::vScale{"vScale"};
const juce::Identifier StateIds::timeDivision{"timeDivision"};
const juce::Identifier StateIds::spectralColoring{"spectralColoring"};
const juce::Identifier StateIds::fftOrder{"fftOrder"};
const juce::Identifier StateIds::overlapFactor{"overlapFactor"};
const juce::Identifier StateIds::curveDecay{"curveDecay"};
const juce::Identifier StateIds::slope{"slope"};
const juce::Identifier StateIds::presetName{"presetName"};
const juce::Identifier StateIds::primaryVisible{"primaryVisible"};
const juce::Identifier StateIds::secondaryVisible{"secondaryVisible"};

void saveState (juce::AudioProcessorValueTreeState& apvts, const juce::ValueTree& displayState,
                juce::MemoryBlock& destination)
{
    juce::ValueTree root (StateIds::pluginState);
    root.setProperty (StateIds::version, StateIds::currentVersion, nullptr);
    root.appendChild (apvts.copyState(), nullptr);

    if (displayState.isValid())
        root.appendChild (displayState.createCopy(), nullptr);

    if (auto xml = root.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

bool restoreState (juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& displayState, const void* data,
                   int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return false;

    auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return false;

    auto root = juce::ValueTree::fromXml (*xml);
    if (!root.isValid() || !root.hasType (StateIds::pluginState))
        return false;

    auto parameters = root.getChildWithName (apvts.state.getType());
    if (parameters.isValid())
        apvts.replaceState (parameters);

    auto display = root.getChildWithName (displayState.getType());
    if (!display.isValid() && displayState.hasType (StateIds::display))
        display = root.getChildWithName (StateIds::displaySettingsLegacy);

    if (display.isValid())
        displayState = display.createCopy();

    return parameters.isValid();
}

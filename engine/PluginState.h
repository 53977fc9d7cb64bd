#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Identifiers of the plug-in state and of the "Display" tree of view settings.
namespace StateIds
{
    extern const juce::Identifier pluginState;
    extern const juce::Identifier version;
    extern const juce::Identifier display;
    extern const juce::Identifier displaySettingsLegacy; // the display child's name in older states
    extern const juce::Identifier channelMode;
    extern const juce::Identifier viewMode;
    extern const juce::Identifier vScale;
    extern const juce::Identifier timeDivision;
    extern const juce::Identifier spectralColoring;
    extern const juce::Identifier fftOrder;
    extern const juce::Identifier overlapFactor;
    extern const juce::Identifier curveDecay;
    extern const juce::Identifier slope;
    extern const juce::Identifier presetName;
    extern const juce::Identifier primaryVisible;
    extern const juce::Identifier secondaryVisible;

    inline constexpr int currentVersion = 1;
} // namespace StateIds

// Writes "PluginState" {version, parameters, copy of the display tree} as JUCE binary XML.
void saveState (juce::AudioProcessorValueTreeState& apvts, const juce::ValueTree& displayState,
                juce::MemoryBlock& destination);

// Makes every value of a restored "Parameters" tree (host state, presets) one its parameter can
// take: a finite number is held to the parameter's range, as the parameter tree itself does and
// as states from other versions rely on; a value that is not a finite number, or not a number at
// all, keeps the parameter's current value rather than reaching the host or the DSP.
void sanitiseParameterValues (juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& parameters);

// Reads the "Display" tree's numbers once, strictly, for every path that restores one (host
// state, presets): they reach JUCE's number readers, which overflow on long digit runs, and int
// and float casts wherever the editor reads them. One that is not a number its reader can hold is
// dropped, so the reader keeps its default.
void sanitiseDisplayNumbers (juce::ValueTree& display);

// Applies a blob written by saveState. Returns true when it carried a parameter state; a blob
// that does not match the format changes nothing.
bool restoreState (juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& displayState, const void* data,
                   int sizeInBytes);

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Parameter identifiers, in the host's parameter order.
namespace ParamIds
{
    inline constexpr const char* gain = "gain";
    inline constexpr const char* dryWet = "dryWet";
    inline constexpr const char* bypass = "bypass";
    inline constexpr const char* outputPrimaryEnable = "outputPrimaryEnable";
    inline constexpr const char* outputSecondaryEnable = "outputSecondaryEnable";
    inline constexpr const char* transientLength = "transientLength";
    inline constexpr const char* testSignalEnable = "testSignalEnable";
    inline constexpr const char* testSignalType = "testSignalType";
    inline constexpr const char* testSignalFreq = "testSignalFreq";
    inline constexpr const char* testSignalLevelDb = "testSignalLevelDb";
    inline constexpr const char* testSignalStereoMode = "testSignalStereoMode";
    inline constexpr const char* testSignalSweepRate = "testSignalSweepRate";

    // The six that drive the DSP, in the order they are forwarded.
    inline constexpr const char* processing[] = {
        gain, dryWet, bypass, outputPrimaryEnable, outputSecondaryEnable, transientLength};
} // namespace ParamIds

namespace ParamChoices
{
    // Indices are the generator's type and stereo-mode values.
    extern const juce::StringArray testSignalTypes;
    extern const juce::StringArray testSignalStereoModes;
} // namespace ParamChoices

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

#pragma once

#include "engine/IDSPProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Forwards the six processing parameters to the DSP. parameterChanged runs on whichever thread
// changed the parameter (host automation included); the DSP setters it calls are lock-free.
class ParameterListener final : public juce::AudioProcessorValueTreeState::Listener
{
public:
    ParameterListener (juce::AudioProcessorValueTreeState& tree, IDSPProcessor& dspToDrive);
    ~ParameterListener() override;

    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Message thread: after construction, a state restore or a preset load.
    void pushAllParameters();

private:
    juce::AudioProcessorValueTreeState& apvts;
    IDSPProcessor& dsp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterListener)
};

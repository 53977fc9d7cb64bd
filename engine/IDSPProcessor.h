#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

// The audio-side processing as the processor, the parameter listener and the footer see it.
class IDSPProcessor
{
public:
    virtual ~IDSPProcessor() = default;

    virtual void prepare (const juce::dsp::ProcessSpec& spec) = 0;
    virtual void process (juce::AudioBuffer<float>& buffer) = 0; // audio thread, in place
    virtual void reset() = 0;

    virtual void setChannelMode (int mode) = 0;       // message thread: 0 M/S, 1 L/R, 2 TRN
    virtual void setGain (float gainDb) = 0;          // dB
    virtual void setDryWet (float wetProportion) = 0; // 0..1
    virtual void setBypass (bool shouldBypass) = 0;
    virtual void setPrimaryEnable (bool enabled) = 0;
    virtual void setSecondaryEnable (bool enabled) = 0;
    virtual void setTransientLength (float milliseconds) = 0;
};

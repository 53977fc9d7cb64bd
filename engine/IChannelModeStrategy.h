#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

// In-place stereo processing for one channel mode. Strategies keep no state: the DSP owns the
// enables, ramps, coefficients and envelopes and passes them in, so a mode change swaps only code.
// Every strategy works on channels 0 and 1 and leaves a block with fewer than two channels alone.
class IChannelModeStrategy
{
public:
    using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

    virtual ~IChannelModeStrategy() = default;

    virtual void prepare (const juce::dsp::ProcessSpec& spec) = 0;

    // Audio thread. The ramps are output-enable gains (0 or 1) ramped over 0.01 s; the coefficients
    // are one-pole smoothing factors per sample.
    virtual void process (const juce::dsp::ProcessContextReplacing<float>& context, const bool& primaryEnable,
                          const bool& secondaryEnable, Ramp& primaryRamp, Ramp& secondaryRamp, float fastCoeff,
                          float slowCoeff, float& fastEnvelope, float& slowEnvelope) = 0;

    virtual void reset() = 0;
};

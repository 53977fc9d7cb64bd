#pragma once

#include "engine/IChannelModeStrategy.h"

// Transient (primary) and tonal (secondary) parts: a fast envelope standing above a slow one marks
// a sample as transient. The enables fade over the DSP's 0.01 s ramps.
class TonalTransientStrategy final : public IChannelModeStrategy
{
public:
    TonalTransientStrategy() = default;

    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>& context, const bool& primaryEnable,
                  const bool& secondaryEnable, Ramp& primaryRamp, Ramp& secondaryRamp, float fastCoeff, float slowCoeff,
                  float& fastEnvelope, float& slowEnvelope) override;
    void reset() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonalTransientStrategy)
};

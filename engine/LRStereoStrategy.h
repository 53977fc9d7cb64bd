#pragma once

#include "engine/IChannelModeStrategy.h"

// Left (primary) and right (secondary). Enables switch at block boundaries without a ramp.
class LRStereoStrategy final : public IChannelModeStrategy
{
public:
    LRStereoStrategy() = default;

    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>& context, const bool& primaryEnable,
                  const bool& secondaryEnable, Ramp& primaryRamp, Ramp& secondaryRamp, float fastCoeff, float slowCoeff,
                  float& fastEnvelope, float& slowEnvelope) override;
    void reset() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LRStereoStrategy)
};

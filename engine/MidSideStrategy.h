#pragma once

#include "engine/IChannelModeStrategy.h"

// Mid (primary) and side (secondary). Enables switch at block boundaries without a ramp.
class MidSideStrategy final : public IChannelModeStrategy
{
public:
    MidSideStrategy() = default;

    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>& context, const bool& primaryEnable,
                  const bool& secondaryEnable, Ramp& primaryRamp, Ramp& secondaryRamp, float fastCoeff, float slowCoeff,
                  float& fastEnvelope, float& slowEnvelope) override;
    void reset() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidSideStrategy)
};

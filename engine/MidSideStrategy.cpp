/*
 * Rebuilds left and right in place from mid and side, each part dropped by its enable; the ramps,
 * coefficients and envelopes go unused.
 */
#include "engine/MidSideStrategy.h"

void MidSideStrategy::process (const juce::dsp::ProcessContextReplacing<float>& context, const bool& primaryEnable,
                               const bool& secondaryEnable, Ramp&, Ramp&, float, float, float&, float&)
{
    auto& block = context.getOutputBlock();
    if (block.getNumChannels() < 2)
        return;

    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);
    const auto numSamples = block.getNumSamples();
    // With both enables on, the 0.5 gains return the input unchanged: L=1, R=0 gives mid 0.5 and
    // side 0.5, so L=1 and R=0 again.
    const float midGain = primaryEnable ? 0.5f : 0.0f;
    const float sideGain = secondaryEnable ? 0.5f : 0.0f;

    for (size_t i = 0; i < numSamples; ++i)
    {
        // Mid and side are both taken before either sample is overwritten.
        const float mid = (left[i] + right[i]) * midGain;
        const float side = (left[i] - right[i]) * sideGain;
        left[i] = mid + side;
        right[i] = mid - side;
    }
}

/*
 * Silences the left channel when the primary output is off and the right when the secondary is;
 * the ramps, coefficients and envelopes go unused.
 */
#include "engine/LRStereoStrategy.h"

void LRStereoStrategy::process (const juce::dsp::ProcessContextReplacing<float>& context, const bool& primaryEnable,
                                const bool& secondaryEnable, Ramp&, Ramp&, float, float, float&, float&)
{
    auto& block = context.getOutputBlock();
    if (block.getNumChannels() < 2)
        return;

    if (!primaryEnable)
        block.getSingleChannelBlock (0).clear();

    if (!secondaryEnable)
        block.getSingleChannelBlock (1).clear();
}

/*
 * Splits a stereo block into transient and tonal parts by gain alone. For each sample, the
 * magnitude of the mid signal drives a fast and a slow one-pole envelope, and transientness is
 * (fast - slow) / fast, clamped to [0, 1]. The gain crossfades between the primary and secondary
 * ramps. The envelopes live with the caller and are written back, so they carry on across blocks.
 */
#include "engine/TonalTransientStrategy.h"

void TonalTransientStrategy::process (const juce::dsp::ProcessContextReplacing<float>& context,
                                      const bool& primaryEnable, const bool& secondaryEnable, Ramp& primaryRamp,
                                      Ramp& secondaryRamp, float fastCoeff, float slowCoeff, float& fastEnvelope,
                                      float& slowEnvelope)
{
    // Below this the fast envelope counts as silence, where transientness has no meaning.
    static constexpr float silentEnvelope = 1.0e-9f;

    auto& block = context.getOutputBlock();
    // Blocks with fewer than two channels pass through unchanged.
    if (block.getNumChannels() < 2)
        return;

    primaryRamp.setTargetValue (primaryEnable ? 1.0f : 0.0f);
    secondaryRamp.setTargetValue (secondaryEnable ? 1.0f : 0.0f);

    auto* left = block.getChannelPointer (0);
    auto* right = block.getChannelPointer (1);
    const auto numSamples = block.getNumSamples();
    float fast = fastEnvelope;
    float slow = slowEnvelope;

    for (size_t i = 0; i < numSamples; ++i)
    {
        const float x = std::abs (left[i] + right[i]) * 0.5f;
        fast += (x - fast) * fastCoeff;
        slow += (x - slow) * slowCoeff;

        float transientness = 0.0f;
        if (fast > silentEnvelope)
            transientness = juce::jlimit (0.0f, 1.0f, (fast - slow) / fast);

        const float primaryGain = primaryRamp.getNextValue();
        const float secondaryGain = secondaryRamp.getNextValue();
        const float gain = primaryGain * transientness + (1.0f - transientness) * secondaryGain;
        left[i] *= gain;
        right[i] *= gain;
    }

    fastEnvelope = fast;
    slowEnvelope = slow;
}

#include "engine/CascadedBandpass.h"

#include <cmath>

CascadedBandpass::CascadedBandpass() = default;

void CascadedBandpass::set (bool shouldBeEnabled, float newFrequencyHz, float newQ)
{
    const bool usable = std::isfinite (newFrequencyHz) && std::isfinite (newQ);
    if (usable)
    {
        frequencyHz.store (newFrequencyHz, std::memory_order_relaxed);
        q.store (newQ, std::memory_order_relaxed);
    }

    enabled.store (shouldBeEnabled && usable, std::memory_order_release);
}

void CascadedBandpass::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate > 0.0 ? spec.sampleRate : 44100.0;
    preparedChannels = spec.numChannels;
    stage1.prepare (spec);
    stage2.prepare (spec);
    clearStates();
}

void CascadedBandpass::reset()
{
    clearStates();
}

void CascadedBandpass::clearStates()
{
    stage1.reset();
    stage2.reset();
    lastFrequencyHz = -1.0f;
    lastQ = -1.0f;
}

void CascadedBandpass::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (preparedChannels == 0)
        return;

    if (!enabled.load (std::memory_order_acquire))
    {
        if (lastFrequencyHz > 0.0f)
            clearStates();
        return;
    }

    // At or above Nyquist, or with Q <= 0, the band-pass design has poles on or outside the unit
    // circle; clamping keeps every request stable.
    const auto maxFrequencyHz = (float) (sampleRate * maxFrequencyPerSampleRate);
    const float frequency = juce::jlimit (minFrequencyHz, maxFrequencyHz, frequencyHz.load (std::memory_order_relaxed));
    const float quality = juce::jlimit (minQ, maxQ, q.load (std::memory_order_relaxed));

    if (std::abs (frequency - lastFrequencyHz) > redesignThreshold || std::abs (quality - lastQ) > redesignThreshold)
    {
        // The array maker does not allocate, and assigning into the shared coefficient objects
        // reuses their storage, so a redesign is safe on the audio thread.
        const auto coefficients =
            juce::dsp::IIR::ArrayCoefficients<float>::makeBandPass (sampleRate, frequency, quality);
        *stage1.state = coefficients;
        *stage2.state = coefficients;
        lastFrequencyHz = frequency;
        lastQ = quality;
    }

    auto block = context.getOutputBlock().getSubsetChannelBlock (
        0, juce::jmin (preparedChannels, context.getOutputBlock().getNumChannels()));
    const juce::dsp::ProcessContextReplacing<float> prepared (block);
    stage1.process (prepared);
    stage2.process (prepared);
}

#pragma once

#include "engine/IDSPProcessor.h"
#include "engine/LoudnessMeter.h"

#include <atomic>

// The audio-side processing. Placeholder: passes audio through unchanged.
class VornalisDSP final : public IDSPProcessor
{
public:
    VornalisDSP() = default;

    void prepare (const juce::dsp::ProcessSpec& newSpec) override;
    void process (juce::AudioBuffer<float>& buffer) override;
    void reset() override;

    void setChannelMode (int mode) override;
    void setGain (float gainDb) override;
    void setDryWet (float wet) override;
    void setBypass (bool shouldBypass) override;
    void setPrimaryEnable (bool enabled) override;
    void setSecondaryEnable (bool enabled) override;
    void setTransientLength (float milliseconds) override;

    LoudnessMeter loudnessMeter;

private:
    juce::dsp::ProcessSpec spec {};
    bool prepared = false;

    // Written by whichever thread changes a parameter, read once per block by the audio thread.
    std::atomic<bool> bypass { false };
    std::atomic<bool> primaryEnable { true };
    std::atomic<bool> secondaryEnable { true };
    std::atomic<int> channelMode { 0 };
    std::atomic<float> gainDb { 0.0f };
    std::atomic<float> wetProportion { 1.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornalisDSP)
};

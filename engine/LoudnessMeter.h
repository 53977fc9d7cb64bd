#pragma once

#include "engine/ILufsSource.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>

// BS.1770 loudness of the processed output. Placeholder: reports "no measurement".
class LoudnessMeter final : public ILufsSource
{
public:
    LoudnessMeter() = default;

    void prepare (double newSampleRate);
    void process (const juce::AudioBuffer<float>& buffer);

    float getShortTermLufs() const override { return -100.0f; }
    float getIntegratedLufs() const override { return -100.0f; }
    float getPsr() const override { return 0.0f; }
    float getLoudnessRange() const override { return -100.0f; }
    float getMomentaryMax() const override { return -100.0f; }
    float getShortTermMax() const override { return -100.0f; }
    float getPeakMax() const override { return -100.0f; }
    float getPlr() const override { return 0.0f; }
    void requestReset() override { resetRequested.store (true); }

private:
    double sampleRate = 48000.0;
    std::atomic<bool> resetRequested { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessMeter)
};

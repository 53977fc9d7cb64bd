#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>

// One audition band: two identical band-pass biquads in series, so the skirts fall at 12 dB per
// octave instead of 6. A disabled filter leaves the signal untouched.
class CascadedBandpass final
{
public:
    static constexpr float minFrequencyHz = 10.0f;
    static constexpr double maxFrequencyPerSampleRate = 0.45; // keeps the design clear of Nyquist
    static constexpr float minQ = 0.1f;
    static constexpr float maxQ = 50.0f;
    static constexpr float redesignThreshold = 0.01f; // Hz for the frequency, plain units for Q

    CascadedBandpass();

    // Message thread. A request with a non-finite frequency or Q turns the audition off.
    void set (bool shouldBeEnabled, float newFrequencyHz, float newQ);

    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (const juce::dsp::ProcessContextReplacing<float>& context); // audio thread
    void reset();

private:
    using Duplicator =
        juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>>;

    void clearStates();

    // The audition setting: frequency and Q are published before `enabled` (release) and read
    // after it (acquire), so an enabled block never sees values older than the request enabling it.
    std::atomic<bool> enabled{false};
    std::atomic<float> frequencyHz{1000.0f};
    std::atomic<float> q{1.0f};

    // Audio thread only (and prepare/reset, which never run during process).
    Duplicator stage1, stage2;
    double sampleRate = 44100.0;
    size_t preparedChannels = 0; // stages exist for this many channels
    float lastFrequencyHz = -1.0f;
    float lastQ = -1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CascadedBandpass)
};

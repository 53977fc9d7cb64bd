#pragma once

#include "engine/PinkNoiseFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

// Replaces the main input with a test signal while active. Audio thread only, apart from
// prepare and reset on the preparing thread.
class TestSignalGenerator final
{
public:
    enum Type
    {
        sine = 0,
        sweep,
        whiteNoise,
        pinkNoise,
        silence
    };

    enum StereoMode
    {
        mono = 0,
        antiPhase,
        leftOnly,
        rightOnly,
        decorrelated,
        quadrature
    };

    static constexpr float minFrequencyHz = 20.0f;
    static constexpr float maxFrequencyHz = 20000.0f;
    static constexpr float minSweepSecondsPerDecade = 1.0f;
    static constexpr float maxSweepSecondsPerDecade = 60.0f;
    static constexpr float floorDb = -100.0f;

    TestSignalGenerator() = default;

    void prepare (double newSampleRate);
    void reset();
    void render (juce::AudioBuffer<float>& buffer);

    // Copied from the parameters by the processor at the start of every block.
    bool active = false;
    int type = sine;
    int stereoMode = mono;
    float frequencyHz = 1000.0f;
    float levelDb = -18.0f;
    float sweepRate = 10.0f; // seconds per decade; the sweep spans three decades

private:
    float nextWhite (uint64_t& state) noexcept;
    static double advancePhase (double phase, double increment) noexcept;

    double sampleRate = 44100.0;
    double phase = 0.0;       // radians, [0, 2 pi)
    double secondPhase = 0.0; // radians, the Decorrelated second oscillator
    double sweepFrequencyHz = 20.0;
    // drand48's generator: deterministic across runs and platforms, unlike std::rand.
    uint64_t noiseState = 0x12345679u;
    uint64_t secondNoiseState = 0x7abcdef1u;
    PinkNoiseFilter pinkFilter, secondPinkFilter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestSignalGenerator)
};

#pragma once

#include "engine/PinkNoiseFilter.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// A sine over pink noise, stereo (the noise differs between the channels, so M/S shows a side
// trace), continuing from call to call; what the gallery pictures and the benchmark times.
struct SpectrumFeed final
{
    double sampleRate = 48000.0;
    double sineHz = 1000.0;
    float sineGain = 0.25f;
    float noiseGain = 0.2f;
    float sideNoiseGain = 0.5f; // share of the right channel's noise that is its own

    explicit SpectrumFeed (juce::int64 seed)
        : random (seed)
    {
    }

    void fill (juce::AudioBuffer<float>& buffer, int numSamples)
    {
        buffer.setSize (2, numSamples, false, false, true);
        for (int i = 0; i < numSamples; ++i)
        {
            const auto tone = sineGain * (float) std::sin (juce::MathConstants<double>::twoPi * sineHz *
                                                           (double) (sampleIndex++) / sampleRate);
            const auto common = pinkLeft.process (random.nextFloat() * 2.0f - 1.0f);
            const auto own = pinkRight.process (random.nextFloat() * 2.0f - 1.0f);
            buffer.setSample (0, i, tone + noiseGain * common);
            buffer.setSample (1, i, 0.7f * tone + noiseGain * ((1.0f - sideNoiseGain) * common + sideNoiseGain * own));
        }
    }

    juce::Random random;
    PinkNoiseFilter pinkLeft, pinkRight;
    long long sampleIndex = 0;
};

/*
 * Writes a test signal into the first two channels of a buffer, replacing their contents, and
 * clears any further channels. The public settings are re-read on every render: non-finite values
 * fall back to defaults and the frequency and sweep rate are clamped. Noise comes from two 48-bit
 * linear congruential states, passed through PinkNoiseFilter for pink noise. The stereo mode
 * decides the right channel. prepare sets the rate and calls reset, which restarts the phases, the
 * sweep and the filters.
 */
#include "engine/TestSignalGenerator.h"

#include <cmath>

namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    constexpr double halfPi = juce::MathConstants<double>::halfPi;
    constexpr uint64_t lcgMultiplier = 25214903917ull;
    constexpr uint64_t lcgIncrement = 11ull;
    constexpr uint64_t lcgMask = (1ull << 48) - 1;

    float finiteOr (float value, float fallback)
    {
        return std::isfinite (value) ? value : fallback;
    }
} // namespace

void TestSignalGenerator::prepare (double newSampleRate)
{
    // A rate of zero or below falls back to 44100, so the phase increments never divide by zero.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    reset();
}

void TestSignalGenerator::reset()
{
    phase = 0.0;
    secondPhase = 0.0;
    // Every reset restarts the sweep at the bottom of the range.
    sweepFrequencyHz = minFrequencyHz;
    pinkFilter.reset();
    secondPinkFilter.reset();
}

float TestSignalGenerator::nextWhite (uint64_t& state) noexcept
{
    state = (state * lcgMultiplier + lcgIncrement) & lcgMask;
    // Bits 16 to 47 of the state, scaled by 2^-32, give [0, 1). Float rounding can turn values
    // near the top into exactly 1.0, which the clamp pulls back so the output stays within [-1,
    // 1).
    const float unit = (float) (uint32_t) (state >> 16) * 0x1.0p-32f;
    return juce::jmin (unit, 0.9999999f) * 2.0f - 1.0f;
}

double TestSignalGenerator::advancePhase (double current, double increment) noexcept
{
    current += increment;
    // One subtraction is enough for any step below 2 pi.
    if (current >= twoPi)
        current -= twoPi;

    // A step above 2 pi (a tone beyond the device's rate) would leave the phase growing, and the
    // sine losing precision, sample after sample.
    if (current >= twoPi)
        current = std::fmod (current, twoPi);
    return current;
}

void TestSignalGenerator::render (juce::AudioBuffer<float>& buffer)
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (!active || numSamples == 0 || numChannels == 0)
        return;

    const float level = finiteOr (levelDb, floorDb);
    // A level at or below the floor gives exact silence; -20 dB gives a gain of 0.1.
    const float gain = level > floorDb ? std::pow (10.0f, level / 20.0f) : 0.0f;
    const double sineIncrement =
        juce::jlimit (minFrequencyHz, maxFrequencyHz, finiteOr (frequencyHz, 1000.0f)) * twoPi / sampleRate;
    const double secondsPerDecade =
        juce::jlimit (minSweepSecondsPerDecade, maxSweepSecondsPerDecade, finiteOr (sweepRate, 10.0f));
    const double sweepSpanHz = maxFrequencyHz - minFrequencyHz;
    // The sweep rises linearly in Hz and covers 20 Hz to 20 kHz in three times secondsPerDecade.
    // At 10 s per decade and 48 kHz, each sample adds 19980 / 1440000 ≈ 0.0139 Hz.
    const double sweepStepHz = sweepSpanHz / (secondsPerDecade * 3.0 * sampleRate);
    const bool needsSecond = stereoMode == decorrelated || stereoMode == quadrature;

    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        float primary = 0.0f;
        float second = 0.0f;

        switch (type)
        {
        case sine:
        case sweep:
        {
            double increment = sineIncrement;
            if (type == sweep)
            {
                sweepFrequencyHz += sweepStepHz;
                // Passing the top wraps the frequency by the whole span, so the sweep restarts
                // near the bottom.
                while (sweepFrequencyHz > maxFrequencyHz)
                    sweepFrequencyHz -= sweepSpanHz;
                while (sweepFrequencyHz < minFrequencyHz)
                    sweepFrequencyHz += sweepSpanHz;
                increment = sweepFrequencyHz * twoPi / sampleRate;
            }

            phase = advancePhase (phase, increment);
            primary = (float) std::sin (phase);

            if (stereoMode == quadrature)
            {
                // Quadrature writes both channels here and skips the stereo switch below. The
                // right channel is the same sine a quarter cycle behind.
                left[i] = primary * gain;
                if (right != nullptr)
                    right[i] = (float) std::sin (phase - halfPi) * gain;
                continue;
            }

            if (stereoMode == decorrelated)
            {
                secondPhase = advancePhase (secondPhase, increment);
                second = (float) std::sin (secondPhase);
            }
            break;
        }

        case whiteNoise:
            primary = nextWhite (noiseState);
            // The second channel draws from its own state, so its noise differs from the first
            // channel's.
            if (needsSecond)
                second = nextWhite (secondNoiseState);
            break;

        case pinkNoise:
            primary = pinkFilter.process (nextWhite (noiseState));
            if (needsSecond)
                second = secondPinkFilter.process (nextWhite (secondNoiseState));
            break;

        // Silence, and any type number outside the enum, leaves primary at 0.
        default:
            break;
        }

        float l = gain * primary;
        float r = l;
        switch (stereoMode)
        {
        case antiPhase:
            r = -l;
            break;
        case leftOnly:
            r = 0.0f;
            break;
        case rightOnly:
            l = 0.0f;
            break;
        case decorrelated:
        case quadrature:
            r = gain * second;
            break;
        // Mono, and any unknown stereo mode, copies left to right.
        default:
            break;
        }

        left[i] = l;
        if (right != nullptr)
            right[i] = r;
    }

    // Channels beyond the second are cleared so they carry no leftover input.
    for (int ch = 2; ch < numChannels; ++ch)
        buffer.clear (ch, 0, numSamples);
}

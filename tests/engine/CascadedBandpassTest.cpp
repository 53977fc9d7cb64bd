/*
 * Checks the two-stage band-pass against the gain of its analogue prototype. It also covers what
 * the filter does when never enabled, retuned by a tiny amount, disabled mid-signal, or given
 * out-of-range or non-finite settings. Every test prepares a stereo Fixture at 48 kHz, calls set
 * with the enable flag, centre frequency and Q, and pushes whole buffers through run, which cuts
 * them into blocks no longer than the prepared 512 samples. Inputs are a phase-zero unit sine or
 * seeded noise, so a copy of each buffer can be compared sample for sample with what came out.
 */
#include "engine/CascadedBandpass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    struct Fixture
    {
        CascadedBandpass filter;

        explicit Fixture (int numChannels = 2)
        {
            // The spec passes sample rate, maximum block size and channel count, and run never
            // hands process a block longer than this.
            filter.prepare ({sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels});
        }

        void run (juce::AudioBuffer<float>& buffer)
        {
            for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
            {
                // The last block takes what is left: 48000 samples give 93 full blocks and one of
                // 384.
                const int length = juce::jmin (blockSize, buffer.getNumSamples() - start);
                // The block points into the buffer at start, so the filter overwrites the buffer
                // in place.
                juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) buffer.getNumChannels(),
                                                    (size_t) start, (size_t) length);
                filter.process (juce::dsp::ProcessContextReplacing<float> (block));
            }
        }
    };

    juce::AudioBuffer<float> makeSine (double frequencyHz, int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            const auto value = (float) std::sin (juce::MathConstants<double>::twoPi * frequencyHz * i / sampleRate);
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);
        }
        return buffer;
    }

    juce::AudioBuffer<float> makeNoise (int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        // Seed 7 makes every call return the same samples, uniform in [-1, 1) on each channel.
        juce::Random random (7);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        return buffer;
    }

    // Gain of two cascaded analogue band-passes at the frequency the bilinear transform maps
    // `frequencyHz` to, with the centre pre-warped as the digital design does.
    double expectedCascadeDb (double frequencyHz, double centreHz, double q)
    {
        // Bilinear pre-warping gives the analogue frequency that matches the digital frequency f,
        // up to a constant factor that cancels in the ratio below.
        const auto warp = [] (double f) { return std::tan (juce::MathConstants<double>::pi * f / sampleRate); };
        const double ratio = warp (frequencyHz) / warp (centreHz);
        // One second-order band-pass stage has magnitude 1 / sqrt(1 + Q² (w − 1/w)²), which is
        // exactly 1 at w = 1.
        const double single = 1.0 / std::sqrt (1.0 + q * q * std::pow (ratio - 1.0 / ratio, 2.0));
        // Two equal stages multiply, so the dB figure doubles: 100 Hz against a 1000 Hz centre
        // with Q 1 gives w ≈ 0.0999, one stage at about −20 dB and the cascade at about −40 dB.
        return 2.0 * 20.0 * std::log10 (single);
    }

    double steadyLevelDb (const juce::AudioBuffer<float>& buffer, int skipSamples)
    {
        // Multiplying by √2 turns a sine's RMS into its amplitude, so a unit sine at unity gain
        // reads 0 dB; −300 dB stands in for silence.
        return juce::Decibels::gainToDecibels (
            (double) buffer.getRMSLevel (0, skipSamples, buffer.getNumSamples() - skipSamples) * std::sqrt (2.0),
            -300.0);
    }
} // namespace

TEST (CascadedBandpass, ResponseAtCentreAndOneDecadeAway)
{
    struct Case
    {
        double frequencyHz;
        double toleranceDb;
        const char* name;
    } cases[] = {
        {1000.0, 0.05, "centre"},
        {100.0, 0.3, "one decade below"},
        {10000.0, 0.3, "one decade above"},
    };

    for (const auto& c : cases)
    {
        Fixture fixture;
        fixture.filter.set (true, 1000.0f, 1.0f);
        // One second of sine; steadyLevelDb skips the first 24000 samples, so only the second
        // half, after the start-up transient, is measured.
        auto buffer = makeSine (c.frequencyHz, 48000);
        fixture.run (buffer);
        EXPECT_NEAR (steadyLevelDb (buffer, 24000), expectedCascadeDb (c.frequencyHz, 1000.0, 1.0), c.toleranceDb)
            << c.name;
    }
}

TEST (CascadedBandpass, NeverEnabledPassesUnchanged)
{
    Fixture fixture;
    const auto input = makeNoise (4096);
    auto buffer = input;
    fixture.run (buffer);
    // Exact equality on channel 0, stopping at the first difference.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i));
}

TEST (CascadedBandpass, KeepsCoefficientsForMovesWithinOneHundredthHz)
{
    // A filter that is moved by a tiny amount must run exactly like one that was never moved.
    struct Case
    {
        float movedToHz;
        bool expectIdentical;
        const char* name;
    } cases[] = {
        {1000.005f, true, "0.005 Hz keeps the design"},
        {1000.05f, false, "0.05 Hz redesigns"},
    };

    for (const auto& c : cases)
    {
        // Both filters start alike and take the same first buffer, so their states match before
        // one of them is retuned.
        Fixture steady, moved;
        steady.filter.set (true, 1000.0f, 1.0f);
        moved.filter.set (true, 1000.0f, 1.0f);

        auto first = makeNoise (1024);
        auto firstMoved = first;
        steady.run (first);
        moved.run (firstMoved);

        // Only moved is retuned: 0.005 Hz must leave its channel 0 bit-identical to steady, while
        // 0.05 Hz must change at least one sample.
        moved.filter.set (true, c.movedToHz, 1.0f);
        auto second = makeNoise (1024);
        auto secondMoved = second;
        steady.run (second);
        moved.run (secondMoved);

        bool identical = true;
        for (int i = 0; i < second.getNumSamples(); ++i)
            identical = identical && second.getSample (0, i) == secondMoved.getSample (0, i);
        EXPECT_EQ (identical, c.expectIdentical) << c.name;
    }
}

TEST (CascadedBandpass, DisablingClearsTheStatesOnce)
{
    Fixture fixture;
    fixture.filter.set (true, 1000.0f, 1.0f);
    auto loud = makeSine (1000.0, 2048);
    // A sine at the centre leaves the filter ringing at full level when it is disabled.
    fixture.run (loud);

    fixture.filter.set (false, 1000.0f, 1.0f);
    const auto passing = makeNoise (512);
    auto passed = passing;
    fixture.run (passed);
    EXPECT_EQ (passed.getSample (0, 100), passing.getSample (0, 100)) << "a disabled filter passes the signal";

    fixture.filter.set (true, 1000.0f, 1.0f);
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    // Zero in gives exactly zero out only if disabling cleared the state the sine left behind; any
    // leftover would ring into this block.
    fixture.run (silence);
    EXPECT_EQ (silence.getMagnitude (0, 512), 0.0f) << "the next audition starts from silence in the filters";
}

TEST (CascadedBandpass, StaysStableAndFiniteForAnyRequest)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float frequencyHz, q;
        bool passesUnchanged;
        const char* name;
    } cases[] = {
        {24000.0f, 1.0f, false, "at Nyquist"},
        {40000.0f, 1.0f, false, "above Nyquist"},
        {21000.0f, 50.0f, false, "near Nyquist, narrow"},
        {0.0f, 1.0f, false, "0 Hz"},
        {-500.0f, 1.0f, false, "negative frequency"},
        {1000.0f, 0.0f, false, "Q 0"},
        {1000.0f, -2.0f, false, "negative Q"},
        {1000.0f, 1.0e6f, false, "huge Q"},
        {nan, 1.0f, true, "NaN frequency leaves the filter off"},
        {inf, 1.0f, true, "infinite frequency leaves the filter off"},
        {1000.0f, nan, true, "NaN Q leaves the filter off"},
    };

    for (const auto& c : cases)
    {
        Fixture fixture;
        fixture.filter.set (true, c.frequencyHz, c.q);
        const auto input = makeNoise (48000);
        auto buffer = input;
        // A full second of noise, so a filter that grows unstable slowly still shows up.
        fixture.run (buffer);

        bool finite = true, unchanged = true;
        float peak = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float y = buffer.getSample (ch, i);
                finite = finite && std::isfinite (y);
                unchanged = unchanged && y == input.getSample (ch, i);
                peak = juce::jmax (peak, std::abs (y));
            }

        EXPECT_TRUE (finite) << c.name;
        // The noise stays inside ±1, so a peak of 10 or more means the filter has blown up.
        EXPECT_LT (peak, 10.0f) << c.name;
        // Finite but out-of-range settings must still change the signal, while non-finite ones
        // must leave the fresh, never-enabled filter passing its input unchanged.
        EXPECT_EQ (unchanged, c.passesUnchanged) << c.name;
    }
}

/*
 * Tests TestSignalGenerator by driving it through Fixture, which prepares it at 48 kHz, sets its
 * public fields and renders into buffers prefilled with 0.25 in blocks of at most 512 samples, so
 * the generator's state must carry across block boundaries. Two helpers measure the output:
 * crossingFrequencyHz estimates pitch from sign changes on channel 0, and correlation gives the
 * zero-lag correlation of channels 0 and 1. The cases cover the seeded noise sequences, frequency
 * clamping, sweep timing, the stereo arrangements, the pink spectrum's slope, level and
 * inactivity, quadrature lag and long-run phase accuracy.
 */
#include "engine/TestSignalGenerator.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
    // Both helpers turn seconds into sample indices with this rate, so they only measure buffers
    // rendered at 48 kHz.
    constexpr double sampleRate = 48000.0;

    struct Fixture
    {
        TestSignalGenerator generator;

        // prepare runs before any field is set, and levelDb defaults to 0 dB, so a sine peaks at
        // 1.
        Fixture (int type, int stereoMode, float levelDb = 0.0f)
        {
            generator.prepare (sampleRate);
            generator.active = true;
            generator.type = type;
            generator.stereoMode = stereoMode;
            generator.levelDb = levelDb;
        }

        // The 0.25 fill marks samples the generator leaves alone: an inactive generator must
        // return it unchanged, while any active type overwrites it. For example, 1300 samples
        // render as blocks of 512, 512 and 276.
        juce::AudioBuffer<float> render (int numSamples, int numChannels = 2)
        {
            juce::AudioBuffer<float> buffer (numChannels, numSamples);
            for (int ch = 0; ch < numChannels; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, numSamples);
            for (int start = 0; start < numSamples; start += 512)
            {
                // This AudioBuffer constructor refers to the outer buffer's channel memory from
                // `start` on, so the generator writes straight into `buffer` and nothing has to be
                // copied back.
                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), numChannels, start,
                                                juce::jmin (512, numSamples - start));
                generator.render (block);
            }
            return buffer;
        }
    };

    // Frequency from zero crossings over a window; one crossing of error is 1 / (2 x window) Hz.
    double crossingFrequencyHz (const juce::AudioBuffer<float>& buffer, double startSeconds, double windowSeconds)
    {
        // The window must lie inside the buffer, because getSample is not bounds-checked here.
        const int start = (int) (startSeconds * sampleRate);
        const int length = (int) (windowSeconds * sampleRate);
        int crossings = 0;
        for (int i = start + 1; i < start + length; ++i)
            if ((buffer.getSample (0, i - 1) < 0.0f) != (buffer.getSample (0, i) < 0.0f))
                ++crossings;
        // Each period crosses zero twice, so at 1 kHz a 2 s window holds about 4000 crossings, and
        // 4000 / 4 gives 1000 Hz.
        return crossings / (2.0 * windowSeconds);
    }

    // Means are not removed, so the result is the cosine of the angle between the two channels, in
    // [-1, 1]. If a channel is all zero the division is 0 / 0 and the result is NaN.
    double correlation (const juce::AudioBuffer<float>& buffer)
    {
        double lr = 0.0, ll = 0.0, rr = 0.0;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const double l = buffer.getSample (0, i), r = buffer.getSample (1, i);
            lr += l * r;
            ll += l * l;
            rr += r * r;
        }
        return lr / std::sqrt (ll * rr);
    }
} // namespace

TEST (TestSignalGenerator, WhiteNoiseStartsFromTheFixedSeed)
{
    // drand48's recurrence from 0x12345679, upper 32 of 48 bits, scaled to [-1, 1).
    const float expected[] = {0.843640804f, 0.652697563f, 0.987304091f};

    Fixture fixture (TestSignalGenerator::whiteNoise, TestSignalGenerator::mono);
    const auto buffer = fixture.render (3);
    for (int i = 0; i < 3; ++i)
    {
        // EXPECT_FLOAT_EQ allows a few ULPs, while the mono check below requires right to equal
        // left exactly.
        EXPECT_FLOAT_EQ (buffer.getSample (0, i), expected[i]) << "sample " << i;
        EXPECT_EQ (buffer.getSample (1, i), buffer.getSample (0, i)) << "mono";
    }

    Fixture other (TestSignalGenerator::whiteNoise, TestSignalGenerator::mono);
    // Calling reset on a fresh generator must not move where the noise sequence starts.
    other.generator.reset();
    EXPECT_EQ (other.render (3).getSample (0, 0), expected[0]) << "reset leaves the noise state alone";
}

TEST (TestSignalGenerator, SineFrequencyIsClampedToTheAudioBand)
{
    struct Case
    {
        float requestedHz;
        double expectedHz;
        double toleranceHz;
        const char* name;
    } cases[] = {
        {1000.0f, 1000.0, 2.0, "in range"},
        {10.0f, 20.0, 1.0, "below 20 Hz plays at 20 Hz"},
        {30000.0f, 20000.0, 2.0, "above 20 kHz plays at 20 kHz"},
        {std::nanf (""), 1000.0, 2.0, "NaN plays at the default"},
    };

    // Each case renders 2 s and measures the whole window, so one crossing of error is 0.25 Hz.
    // The 1 to 2 Hz tolerances absorb the partial periods at either end.
    for (const auto& c : cases)
    {
        Fixture fixture (TestSignalGenerator::sine, TestSignalGenerator::mono);
        fixture.generator.frequencyHz = c.requestedHz;
        const auto buffer = fixture.render (96000);
        EXPECT_NEAR (crossingFrequencyHz (buffer, 0.0, 2.0), c.expectedHz, c.toleranceHz) << c.name;
    }
}

TEST (TestSignalGenerator, SweepCoversTheBandInThreeTimesItsRate)
{
    // Rate 10 s per decade: 20 Hz to 20 kHz in 30 s, rising 666 Hz per second, then again from 20 Hz.
    Fixture fixture (TestSignalGenerator::sweep, TestSignalGenerator::mono);
    fixture.generator.sweepRate = 10.0f;
    // 31 s covers one full 30 s sweep plus the first second of the restart.
    const auto buffer = fixture.render ((int) (31.0 * sampleRate));

    struct Case
    {
        double atSeconds;
        double expectedHz;
        const char* name;
    } cases[] = {
        {1.0, 20.0 + 666.0, "after 1 s"},
        {15.0, 20.0 + 666.0 * 15.0, "half way"},
        {29.97, 20.0 + 666.0 * 29.97, "just before the end"},
        {30.5, 20.0 + 666.0 * 0.5, "restarted near 20 Hz"},
    };

    // A 20 ms window makes one crossing worth 25 Hz, and the frequency also rises by about 13 Hz
    // across it, hence the 40 Hz tolerance. The 29.97 s window ends at 29.98 s, before the wrap.
    for (const auto& c : cases)
        EXPECT_NEAR (crossingFrequencyHz (buffer, c.atSeconds - 0.01, 0.02), c.expectedHz, 40.0) << c.name;
}

TEST (TestSignalGenerator, StereoArrangements)
{
    struct Case
    {
        int type, stereoMode;
        const char* name;
        std::function<bool (float l, float r, float g)> holds;
    } cases[] = {
        {TestSignalGenerator::sine, TestSignalGenerator::mono, "Mono", [] (float l, float r, float) { return l == r; }},
        {TestSignalGenerator::sine, TestSignalGenerator::antiPhase, "Anti-Phase",
         [] (float l, float r, float) { return r == -l; }},
        {TestSignalGenerator::sine, TestSignalGenerator::leftOnly, "L Only",
         [] (float, float r, float) { return r == 0.0f; }},
        {TestSignalGenerator::sine, TestSignalGenerator::rightOnly, "R Only",
         [] (float l, float, float) { return l == 0.0f; }},
        {TestSignalGenerator::sine, TestSignalGenerator::decorrelated, "Decorrelated sine after reset",
         [] (float l, float r, float) { return l == r; }},
        {TestSignalGenerator::sine, TestSignalGenerator::quadrature, "Quadrature sine keeps a constant envelope",
         [] (float l, float r, float g) { return std::abs (l * l + r * r - g * g) < 1.0e-5f; }},
    };

    // Each case runs at -6 dB, so g is about 0.501 and the quadrature check is the sin² + cos²
    // identity scaled by g².
    for (const auto& c : cases)
    {
        Fixture fixture (c.type, c.stereoMode, -6.0f);
        // A third channel checks that channels past stereo are cleared even though they start at
        // 0.25.
        const auto buffer = fixture.render (4800, 3);
        const float g = juce::Decibels::decibelsToGain (-6.0f);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (c.holds (buffer.getSample (0, i), buffer.getSample (1, i), g)) << c.name << ", sample " << i;
        // Peak is over all channels; 0.4 sits below the -6 dB peak of about 0.5, so every mode
        // must put real signal out.
        EXPECT_GT (buffer.getMagnitude (0, buffer.getNumSamples()), 0.4f) << c.name << ": signal present";
        EXPECT_EQ (buffer.getMagnitude (2, 0, buffer.getNumSamples()), 0.0f)
            << c.name << ": channels beyond two cleared";
    }
}

TEST (TestSignalGenerator, NoiseInTwoChannelModesIsIndependent)
{
    struct Case
    {
        int type, stereoMode;
        const char* name;
    } cases[] = {
        {TestSignalGenerator::whiteNoise, TestSignalGenerator::decorrelated, "white, Decorrelated"},
        {TestSignalGenerator::whiteNoise, TestSignalGenerator::quadrature, "white, Quadrature"},
        {TestSignalGenerator::pinkNoise, TestSignalGenerator::decorrelated, "pink, Decorrelated"},
        {TestSignalGenerator::pinkNoise, TestSignalGenerator::quadrature, "pink, Quadrature"},
    };

    for (const auto& c : cases)
    {
        Fixture fixture (c.type, c.stereoMode);
        const auto buffer = fixture.render (48000);
        // One second of noise; shared left and right samples would give 1, and independent streams
        // stay near 0.
        EXPECT_LT (std::abs (correlation (buffer)), 0.1) << c.name;
    }
}

TEST (TestSignalGenerator, PinkNoiseFallsThreeDecibelsPerOctave)
{
    // Energy per octave is flat for pink noise; compare the 1-2 kHz and 4-8 kHz octaves through
    // the DFT of a long stretch.
    Fixture fixture (TestSignalGenerator::pinkNoise, TestSignalGenerator::mono);
    constexpr int order = 16;
    // 65536 samples at 48 kHz make bins about 0.732 Hz wide, so the 1 to 2 kHz octave spans bins
    // 1365 to 2729 and the 4 to 8 kHz octave spans bins 5461 to 10921.
    constexpr int size = 1 << order;
    const auto buffer = fixture.render (size);

    juce::dsp::FFT fft (order);
    // The frequency-only transform works in place on 2 × size floats and leaves magnitudes in the
    // first half, so only the first size entries are copied and read.
    std::vector<float> data (2 * size, 0.0f);
    std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + size, data.begin());
    fft.performFrequencyOnlyForwardTransform (data.data());

    const auto octaveEnergy = [&] (double lowHz)
    {
        double sum = 0.0;
        for (int bin = (int) (lowHz * size / sampleRate); bin < (int) (2.0 * lowHz * size / sampleRate); ++bin)
            sum += (double) data[(size_t) bin] * data[(size_t) bin];
        return sum;
    };
    EXPECT_NEAR (10.0 * std::log10 (octaveEnergy (4000.0) / octaveEnergy (1000.0)), 0.0, 1.0);
}

TEST (TestSignalGenerator, LevelAndInactivity)
{
    Fixture quiet (TestSignalGenerator::sine, TestSignalGenerator::mono, -100.0f);
    // -100 dBFS must come out as exact zeros, not as a tiny sine.
    EXPECT_EQ (quiet.render (512).getMagnitude (0, 512), 0.0f) << "-100 dBFS renders silence";

    Fixture loud (TestSignalGenerator::sine, TestSignalGenerator::mono, -20.0f);
    // -20 dB is a gain of 0.1; 4800 samples hold enough sine peaks for the peak to land within
    // 1e-4 of it.
    EXPECT_NEAR (loud.render (4800).getMagnitude (0, 0, 4800), 0.1f, 1.0e-4f) << "-20 dBFS peaks at 0.1";

    Fixture idle (TestSignalGenerator::sine, TestSignalGenerator::mono);
    idle.generator.active = false;
    // Channel 1, sample 10 keeps the 0.25 fill, so an inactive generator writes nothing at all.
    EXPECT_EQ (idle.render (64).getSample (1, 10), 0.25f) << "inactive leaves the input";

    Fixture silent (TestSignalGenerator::silence, TestSignalGenerator::mono);
    EXPECT_EQ (silent.render (64).getMagnitude (0, 64), 0.0f);
}

TEST (TestSignalGenerator, PinkNoiseStartsFromTheFixedSeed)
{
    // The white values above through the pink filter, worked out by hand: b0..b5 from their
    // recurrences, b6 delayed by one sample, (b0 + .. + b6 + 0.5362 x) x 0.11.
    const float expected[] = {0.152859628f, 0.208285196f, 0.309643502f, 0.267882027f, 0.243444970f};

    Fixture fixture (TestSignalGenerator::pinkNoise, TestSignalGenerator::mono);
    const auto buffer = fixture.render (5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (buffer.getSample (0, i), expected[i], 1.0e-7f) << "sample " << i;
}

TEST (TestSignalGenerator, QuadratureRightLagsByAQuarterPeriod)
{
    // At 1 kHz and 48 kHz a quarter period is 12 samples.
    Fixture fixture (TestSignalGenerator::sine, TestSignalGenerator::quadrature);
    fixture.generator.frequencyHz = 1000.0f;
    const auto buffer = fixture.render (480);
    // At 1 kHz the quarter period is 48000 / 1000 / 4 = 12 samples; the loop starts at 12 so that
    // i - 12 stays in range.
    for (int i = 12; i < buffer.getNumSamples(); ++i)
        ASSERT_NEAR (buffer.getSample (1, i), buffer.getSample (0, i - 12), 1.0e-5f) << "sample " << i;
}

TEST (TestSignalGenerator, SineAboveTheDeviceRateStaysAccurate)
{
    // 19 kHz on an 8 kHz device advances the phase by more than 2 pi per sample. Sample n must be
    // sin (2 pi frac (19000 (n + 1) / 8000)) however long the generator has run; letting the phase
    // grow costs precision with every sample.
    constexpr double rate = 8000.0;
    // 2,000,000 / 8000 = 250 s of output.
    constexpr int numSamples = 2000000; // about four minutes
    Fixture fixture (TestSignalGenerator::sine, TestSignalGenerator::mono);
    // Re-preparing at 8 kHz replaces the Fixture's 48 kHz.
    fixture.generator.prepare (rate);
    fixture.generator.frequencyHz = 19000.0f;
    const auto buffer = fixture.render (numSamples);

    double worst = 0.0;
    for (int n = 0; n < numSamples; ++n)
    {
        // 19000 / 8000 = 2.375 cycles per sample. The reference is built in long double from the
        // fractional part alone, and n + 1 means the first output sample already sits one step
        // into the cycle.
        const long double cycles = 19000.0L * (n + 1) / (long double) rate;
        const auto expected =
            (double) std::sin (2.0L * juce::MathConstants<long double>::pi * (cycles - std::floor (cycles)));
        worst = std::max (worst, std::abs (buffer.getSample (0, n) - expected));
    }
    EXPECT_LT (worst, 1.0e-6);
}

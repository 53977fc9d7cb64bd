/*
 * Runs the mid/side, left/right and tonal/transient channel-mode strategies through the single
 * process call they share. StrategyState holds the enable flags, two ramps, envelope coefficients
 * and envelope state that each call receives. The split modes must rebuild each sample from
 * whichever of their two parts is enabled and leave the ramps alone. The tonal/transient mode must
 * weight the signal by a transientness taken from a fast and a slow envelope, and fade enable
 * changes through the ramps over 480 samples. The split modes must leave a third channel
 * untouched, and every mode must leave a one-channel block untouched; seeded noise and constant
 * inputs let the expected outputs follow from closed forms.
 */
#include "engine/LRStereoStrategy.h"
#include "engine/MidSideStrategy.h"
#include "engine/TonalTransientStrategy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
    using Ramp = IChannelModeStrategy::Ramp;
    constexpr double sampleRate = 48000.0;
    constexpr int rampSamples = 480; // 0.01 s at 48 kHz

    // The DSP's envelope state and ramps, as the strategies receive them.
    struct StrategyState
    {
        // Both parts start enabled, matching the ramps the constructor settles at 1, so no fade
        // runs unless a test changes a flag or a ramp.
        bool primary = true, secondary = true;
        Ramp primaryRamp, secondaryRamp;
        float fastEnvelope = 0.0f, slowEnvelope = 0.0f;

        StrategyState()
        {
            for (auto* ramp : {&primaryRamp, &secondaryRamp})
            {
                // Each ramp fades over 0.01 s, the rampSamples count, and starts settled at 1.
                ramp->reset (sampleRate, 0.01);
                ramp->setCurrentAndTargetValue (1.0f);
            }
        }

        void run (IChannelModeStrategy& strategy, juce::AudioBuffer<float>& buffer)
        {
            juce::dsp::AudioBlock<float> block (buffer);
            // The whole buffer goes in as one block. 0.02 and 0.0003 are the fast and slow
            // envelope coefficients, as the closed forms in the envelope-ratio test show. The
            // envelopes are passed by reference, so tests can read them after the call.
            strategy.process (juce::dsp::ProcessContextReplacing<float> (block), primary, secondary, primaryRamp,
                              secondaryRamp, 0.02f, 0.0003f, fastEnvelope, slowEnvelope);
        }
    };

    // Three channels: the third must never be touched.
    juce::AudioBuffer<float> makeInput (int numSamples)
    {
        juce::AudioBuffer<float> buffer (3, numSamples);
        // Seed 42 makes every call return the same noise in [-1, 1).
        juce::Random random (42);
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        return buffer;
    }

    struct SplitCase
    {
        const char* name;
        // make builds a fresh strategy for each case, and expected maps an input left and right
        // sample to the output pair.
        std::function<std::unique_ptr<IChannelModeStrategy>()> make;
        bool primary, secondary;
        std::function<std::pair<float, float> (float, float)> expected;
    };

    std::unique_ptr<IChannelModeStrategy> midSide()
    {
        return std::make_unique<MidSideStrategy>();
    }
    std::unique_ptr<IChannelModeStrategy> leftRight()
    {
        return std::make_unique<LRStereoStrategy>();
    }
} // namespace

TEST (ChannelModeStrategy, SplitsAndRecombinesPerEnable)
{
    // Worked for M/S: l = 0.6 and r = 0.2 give mid 0.4 and side 0.2; mid only outputs 0.4, 0.4,
    // side only 0.2, −0.2, and both parts rebuild 0.6, 0.2 as mid ± side.
    const SplitCase cases[] = {
        {"M/S both on reproduces the input", midSide, true, true,
         [] (float l, float r) {
             return std::pair{l, r};
         }},
        {"M/S mid only", midSide, true, false,
         [] (float l, float r) {
             return std::pair{(l + r) * 0.5f, (l + r) * 0.5f};
         }},
        {"M/S side only", midSide, false, true,
         [] (float l, float r) {
             return std::pair{(l - r) * 0.5f, (r - l) * 0.5f};
         }},
        {"M/S both off", midSide, false, false,
         [] (float, float) {
             return std::pair{0.0f, 0.0f};
         }},
        {"L/R both on", leftRight, true, true,
         [] (float l, float r) {
             return std::pair{l, r};
         }},
        {"L/R left only", leftRight, true, false,
         [] (float l, float) {
             return std::pair{l, 0.0f};
         }},
        {"L/R right only", leftRight, false, true,
         [] (float, float r) {
             return std::pair{0.0f, r};
         }},
        {"L/R both off", leftRight, false, false,
         [] (float, float) {
             return std::pair{0.0f, 0.0f};
         }},
    };

    for (const auto& c : cases)
    {
        const auto input = makeInput (256);
        auto buffer = input;
        StrategyState state;
        state.primary = c.primary;
        state.secondary = c.secondary;
        auto strategy = c.make();
        state.run (*strategy, buffer);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto [l, r] = c.expected (input.getSample (0, i), input.getSample (1, i));
            ASSERT_NEAR (buffer.getSample (0, i), l, 1.0e-6f) << c.name << ", sample " << i;
            ASSERT_NEAR (buffer.getSample (1, i), r, 1.0e-6f) << c.name << ", sample " << i;
            ASSERT_EQ (buffer.getSample (2, i), input.getSample (2, i)) << c.name << ": third channel touched";
        }
        // The ramp starts at 1, and the split modes must leave it there even when a part is
        // disabled.
        EXPECT_EQ (state.primaryRamp.getCurrentValue(), 1.0f) << c.name << ": ramps belong to TRN only";
    }
}

TEST (ChannelModeStrategy, TransientModePassesInputOnceRampsSettle)
{
    const auto input = makeInput (2048);
    auto buffer = input;
    StrategyState state;
    TonalTransientStrategy strategy;
    // Both parts are enabled and both ramps sit at 1, so the transient share t and the tonal share
    // 1 − t sum back to the input at every sample, from the first on.
    state.run (strategy, buffer);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_NEAR (buffer.getSample (ch, i), input.getSample (ch, i), 1.0e-6f)
                << "channel " << ch << ", sample " << i;
}

TEST (ChannelModeStrategy, TransientModeFadesAnEnableOverTenMilliseconds)
{
    // Equal envelopes on a steady signal give transientness 0, so the output gain is the secondary ramp.
    StrategyState state;
    state.fastEnvelope = state.slowEnvelope = 1.0f;
    // The secondary ramp starts at 1 while its part is now disabled, so it runs to 0 over 480
    // samples; with t = 0 the primary part adds nothing.
    state.secondary = false;

    juce::AudioBuffer<float> buffer (2, 1024);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, buffer.getNumSamples());

    TonalTransientStrategy strategy;
    state.run (strategy, buffer);

    int samplesInFade = 0;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float gain = buffer.getSample (0, i);
        EXPECT_LE (gain, i == 0 ? 1.0f : buffer.getSample (0, i - 1)) << "fade must fall monotonically, sample " << i;
        if (gain > 1.0e-6f && gain < 1.0f - 1.0e-6f)
            ++samplesInFade;
    }
    // The expectations put sample k at gain 1 − (k + 1) / 480: samples 0 to 478, which is 479 of
    // them, lie strictly between 0 and 1, and sample 479 is exactly 0.
    EXPECT_EQ (samplesInFade, rampSamples - 1) << "fade lasts 0.01 s";
    EXPECT_EQ (buffer.getSample (0, rampSamples - 1), 0.0f);
    // Sample 239 is 1 − 240/480 = 0.5, checked here on the second channel.
    EXPECT_NEAR (buffer.getSample (1, rampSamples / 2 - 1), 0.5f, 1.0e-4f);
}

TEST (ChannelModeStrategy, TransientModeOnSilenceUsesTheSecondaryRamp)
{
    StrategyState state;
    state.primary = false;
    // 600 samples outlast the 480-sample ramp, so the disabled primary ramp must reach exactly 0
    // within this one block.
    juce::AudioBuffer<float> buffer (2, 600);
    buffer.clear();

    TonalTransientStrategy strategy;
    state.run (strategy, buffer);

    EXPECT_EQ (state.fastEnvelope, 0.0f);
    EXPECT_EQ (state.slowEnvelope, 0.0f);
    EXPECT_EQ (state.primaryRamp.getCurrentValue(), 0.0f) << "primary ramp ran down during the block";
    EXPECT_EQ (state.secondaryRamp.getCurrentValue(), 1.0f);
    // Silence in must stay silence out, with both envelopes left at 0.
    EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f);
}

TEST (ChannelModeStrategy, OneChannelBlockIsLeftAloneByEveryMode)
{
    // TonalTransientStrategy has no helper, so a lambda builds it, and its unique_ptr converts to
    // the base-class pointer the function returns.
    const std::function<std::unique_ptr<IChannelModeStrategy>()> makers[] = {
        midSide, leftRight, [] { return std::make_unique<TonalTransientStrategy>(); }};

    for (const auto& make : makers)
    {
        juce::AudioBuffer<float> buffer (1, 128);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.7f, 128);
        StrategyState state;
        // Both parts disabled: in stereo this would silence the split modes and start the ramps,
        // so an unchanged 0.7 and idle ramps show that the block was skipped.
        state.primary = state.secondary = false;
        auto strategy = make();
        state.run (*strategy, buffer);

        EXPECT_EQ (buffer.getMagnitude (0, 0, 128), 0.7f);
        EXPECT_EQ (buffer.getSample (0, 127), 0.7f);
        EXPECT_EQ (state.fastEnvelope, 0.0f);
        EXPECT_EQ (state.primaryRamp.getCurrentValue(), 1.0f);
        EXPECT_FALSE (state.primaryRamp.isSmoothing()) << "ramps must not start on a one-channel block";
    }
}

TEST (ChannelModeStrategy, TransientModeSplitsByEnvelopeRatio)
{
    // From zero envelopes on a constant x, after n + 1 samples fast = x (1 - 0.98^(n+1)) and
    // slow = x (1 - 0.9997^(n+1)); transientness t = 1 - slow / fast. The first sample has
    // t = 1 - 0.0003 / 0.02 = 0.985; after seconds of steady signal t approaches 0.
    constexpr float x = 0.5f;
    // Five seconds, so the last checked sample lies deep in the steady state.
    constexpr int numSamples = 5 * 48000;
    const auto transientness = [] (int n)
    {
        const double fast = 1.0 - std::pow (1.0 - 0.02, n + 1);
        const double slow = 1.0 - std::pow (1.0 - 0.0003, n + 1);
        return 1.0 - slow / fast;
    };

    struct Case
    {
        bool primary, secondary;
        // gain maps a transientness t to the expected output gain: primary scales the transient
        // share t, secondary the tonal share 1 − t.
        std::function<double (double t)> gain;
        const char* name;
    } cases[] = {
        {true, false, [] (double t) { return t; }, "transient part only"},
        {false, true, [] (double t) { return 1.0 - t; }, "tonal part only"},
        {true, true, [] (double) { return 1.0; }, "both parts"},
        {false, false, [] (double) { return 0.0; }, "neither part"},
    };

    for (const auto& c : cases)
    {
        StrategyState state;
        state.primary = c.primary;
        state.secondary = c.secondary;
        // The ramps are set to match the enables, so no fade runs and the gains follow the enables
        // alone.
        state.primaryRamp.setCurrentAndTargetValue (c.primary ? 1.0f : 0.0f);
        state.secondaryRamp.setCurrentAndTargetValue (c.secondary ? 1.0f : 0.0f);

        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), x, numSamples);
        TonalTransientStrategy strategy;
        state.run (strategy, buffer);

        // Transient only gives 0.5 × 0.985 = 0.4925 here, and tonal only gives 0.0075.
        EXPECT_NEAR (buffer.getSample (0, 0), x * c.gain (0.985), 1.0e-6f) << c.name << ": first sample";
        // Worked: at n = 1000 fast is about 1 and slow is 1 − 0.9997^1001 ≈ 0.259, so t ≈ 0.741
        // and transient only expects about 0.370; by n = 48000, t is below 1e-6.
        for (int n : {1, 10, 100, 1000, 10000, 48000, numSamples - 1})
        {
            const auto expected = (float) (x * c.gain (transientness (n)));
            EXPECT_NEAR (buffer.getSample (0, n), expected, 2.0e-4f) << c.name << ", sample " << n;
            // Both channels carry the same constant, so they must come out bit-identical.
            EXPECT_EQ (buffer.getSample (1, n), buffer.getSample (0, n)) << c.name << ", sample " << n;
        }
    }
}

/*
 * Tests VornalisDSP on its own and through VornalisAudioProcessor, plus StrategyHandOver with a
 * counting strategy. The helpers build seeded stereo noise or constant buffers, prepare at 48 kHz
 * with a maximum block, and run a buffer through host-sized sub-blocks that alias it, so the DSP
 * sees block boundaries as it would under a host. identical checks bitwise equality and
 * maxDifference gives the largest absolute difference. Many tests set values before prepare, after
 * it, or both, to check that each order takes effect, and cover ramps, channel-mode hand-over,
 * audition limits, reset and setter edge cases.
 */
#include "engine/VornalisDSP.h"
#include "engine/ParameterLayout.h"
#include "engine/StrategyHandOver.h"
#include "engine/VornalisAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // juce::Random with a fixed seed gives the same sequence each time, so two calls with one seed
    // give equal buffers. Values lie in [-1, 1).
    juce::AudioBuffer<float> makeNoise (int numSamples, int seed = 3)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::Random random (seed);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        return buffer;
    }

    juce::AudioBuffer<float> makeConstant (int numSamples, float left, float right)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (0), left, numSamples);
        juce::FloatVectorOperations::fill (buffer.getWritePointer (1), right, numSamples);
        return buffer;
    }

    void prepare (VornalisDSP& dsp, int maxBlock = blockSize)
    {
        // The spec always declares two channels, matching the helpers' buffers.
        dsp.prepare ({sampleRate, (juce::uint32) maxBlock, 2});
    }

    // Runs the buffer through in host blocks of `hostBlock` samples.
    void run (VornalisDSP& dsp, juce::AudioBuffer<float>& buffer, int hostBlock = blockSize)
    {
        // The last sub-block is shorter when the length is not a multiple, and hostBlock may
        // exceed the prepared maximum.
        for (int start = 0; start < buffer.getNumSamples(); start += hostBlock)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                            juce::jmin (hostBlock, buffer.getNumSamples() - start));
            dsp.process (block);
        }
    }

    // Both buffers must have the same shape. Floats are compared with !=, so a NaN sample never
    // counts as identical.
    bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (a.getSample (ch, i) != b.getSample (ch, i))
                    return false;
        return true;
    }

    float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float worst = 0.0f;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                worst = juce::jmax (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
        return worst;
    }
} // namespace

TEST (VornalisDSP, UnpreparedAndBypassedBlocksPassBitExact)
{
    const auto input = makeNoise (2048);
    {
        VornalisDSP dsp;
        // Neither setting may act without prepare: the unprepared DSP must pass the input bit for
        // bit.
        dsp.setGain (-12.0f);
        dsp.setPrimaryEnable (false);
        auto buffer = input;
        run (dsp, buffer);
        EXPECT_TRUE (identical (buffer, input)) << "unprepared";
    }
    {
        VornalisDSP dsp;
        prepare (dsp);
        dsp.setGain (-12.0f);
        dsp.setChannelMode (2);
        dsp.bandAudition.set (true, 500.0f, 2.0f);
        // Bypass wins over gain, channel mode and audition, bit for bit.
        dsp.setBypass (true);
        auto buffer = input;
        run (dsp, buffer);
        EXPECT_TRUE (identical (buffer, input)) << "bypassed";
    }
}

TEST (VornalisDSP, MidSideWithBothEnablesReproducesTheInput)
{
    VornalisDSP dsp;
    prepare (dsp);
    const auto input = makeNoise (4096);
    auto buffer = input;
    run (dsp, buffer);
    // Default settings split into mid and side and recombine; 1e-6 leaves room for that round
    // trip's rounding.
    EXPECT_LT (maxDifference (buffer, input), 1.0e-6f);
}

TEST (VornalisDSP, GainAndDryWetCases)
{
    struct Case
    {
        float gainDb, wet;
        bool primary, secondary;
        float expectedLeft, expectedRight;
        const char* name;
    } cases[] = {
        {-6.0206f, 1.0f, true, true, 0.4f, 0.1f, "half gain, all wet"},
        {-120.0f, 1.0f, true, true, 0.0f, 0.0f, "gain at or below -100 dB is silence"},
        {-20.0f, 0.0f, true, true, 0.8f, 0.2f, "all dry: gain has no effect"},
        {-20.0f, 0.0f, true, false, 0.5f, 0.5f, "all dry: the channel mode still acts"},
        {0.0f, 0.5f, false, true, 0.3f, -0.3f, "side only"},
    };

    for (const auto& c : cases)
    {
        // Set before prepare, so the values hold from the first sample.
        VornalisDSP dsp;
        dsp.setGain (c.gainDb);
        dsp.setDryWet (c.wet);
        dsp.setPrimaryEnable (c.primary);
        dsp.setSecondaryEnable (c.secondary);
        prepare (dsp);

        auto buffer = makeConstant (1024, 0.8f, 0.2f);
        run (dsp, buffer);
        // Sample 1023 is checked, but the values were set before prepare, so no ramp is involved.
        EXPECT_NEAR (buffer.getSample (0, 1023), c.expectedLeft, 1.0e-5f) << c.name;
        EXPECT_NEAR (buffer.getSample (1, 1023), c.expectedRight, 1.0e-5f) << c.name;
    }
}

TEST (VornalisDSP, GainChangeRampsOverFiftyMilliseconds)
{
    VornalisDSP dsp;
    prepare (dsp);
    auto first = makeConstant (blockSize, 1.0f, 1.0f);
    run (dsp, first);

    dsp.setGain (-6.0206f);
    auto buffer = makeConstant (4096, 1.0f, 1.0f);
    // One 4096-sample call is eight times the prepared 512, so the gain ramp must hold across an
    // oversized block.
    run (dsp, buffer, 4096); // one host block longer than the prepared size

    int rampSamples = 0;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float y = buffer.getSample (1, i);
        // The ramp must fall monotonically from 1 towards 0.5 and never overshoot upward.
        ASSERT_LE (y, i == 0 ? 1.0f : buffer.getSample (1, i - 1)) << "sample " << i;
        if (y > 0.5f + 1.0e-5f)
            ++rampSamples;
    }
    // 0.05 s × 48000 = 2400, so samples 0 to 2398 lie above 0.5 and sample 2399 meets it.
    EXPECT_EQ (rampSamples, 2399) << "the ramp reaches its target at sample 2400 (0.05 s)";
    EXPECT_NEAR (buffer.getSample (0, 4095), 0.5f, 1.0e-5f);
}

TEST (VornalisDSP, FirstGainChangeAfterPrepareRampsFromTheCurrentGain)
{
    // A smoother restarted at unity would ramp -60 dB -> -54 dB through 0 dB: a +60 dB burst.
    VornalisDSP dsp;
    dsp.setGain (-60.0f);
    prepare (dsp);
    auto settled = makeConstant (blockSize, 1.0f, 1.0f);
    run (dsp, settled);
    // -60 dB is a gain of 0.001.
    EXPECT_NEAR (settled.getSample (0, blockSize - 1), 0.001f, 1.0e-6f);

    prepare (dsp); // a host re-prepares, for example on a block-size change
    dsp.setGain (-54.0f);
    auto buffer = makeConstant (4800, 1.0f, 1.0f);
    run (dsp, buffer);
    EXPECT_LE (buffer.getMagnitude (0, buffer.getNumSamples()), 0.002f) << "no burst above the new gain";
    EXPECT_GE (buffer.getSample (0, 0), 0.001f);
    // -54 dB is about 0.001995; 4800 samples is 100 ms, well past the 50 ms ramp.
    EXPECT_NEAR (buffer.getSample (0, 4799), 0.001995f, 1.0e-5f);
}

TEST (VornalisDSP, TwoModeChangesBeforeOneBlockAdoptOnlyTheSecond)
{
    // L/R with the left output off silences the left channel at once; TRN would fade it over 0.01 s
    // and M/S would give both channels the side signal.
    VornalisDSP dsp;
    prepare (dsp);
    dsp.setPrimaryEnable (false);
    dsp.setChannelMode (2);
    dsp.setChannelMode (1);

    const auto input = makeNoise (blockSize);
    auto buffer = input;
    run (dsp, buffer);
    // The left channel is exactly zero over the whole first block, so the adopted mode applies
    // with no fade.
    EXPECT_EQ (buffer.getMagnitude (0, 0, blockSize), 0.0f);
    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (buffer.getSample (1, i), input.getSample (1, i));
    // The first strategy was deleted by the second call; the leak checker at exit sees the rest.
}

TEST (VornalisDSP, ModeChangeBeforePrepareIsBuiltAtPrepare)
{
    VornalisDSP dsp;
    dsp.setChannelMode (1);
    dsp.setSecondaryEnable (false);
    prepare (dsp);
    auto buffer = makeConstant (blockSize, 0.5f, 0.5f);
    run (dsp, buffer);
    // Exact values at sample 10 show the mode set before prepare was built at prepare and applies
    // from the first block.
    EXPECT_EQ (buffer.getSample (0, 10), 0.5f);
    EXPECT_EQ (buffer.getSample (1, 10), 0.0f);
}

namespace
{
    // Counts live instances, so a test can see every strategy handed over is deleted exactly once.
    struct CountedStrategy final : IChannelModeStrategy
    {
        static inline int live = 0;
        explicit CountedStrategy (int idIn)
            : id (idIn)
        {
            ++live;
        }
        ~CountedStrategy() override { --live; }
        void prepare (const juce::dsp::ProcessSpec&) override {}
        void process (const juce::dsp::ProcessContextReplacing<float>&, const bool&, const bool&, Ramp&, Ramp&, float,
                      float, float&, float&) override
        {
        }
        void reset() override {}
        const int id;
    };

    int idOf (const std::unique_ptr<IChannelModeStrategy>& s)
    {
        // The static_cast holds only because these tests hand over nothing but CountedStrategy.
        return static_cast<CountedStrategy&> (*s).id;
    }
} // namespace

TEST (StrategyHandOver, WaitingStrategyNeverOverwritesAnUncollectedRetiredOne)
{
    // The interleaving that leaked with a plain store: the message thread collects the retired slot,
    // the audio thread then retires one, and a second strategy arrives before the next collection.
    {
        StrategyHandOver handOver;
        std::unique_ptr<IChannelModeStrategy> current = std::make_unique<CountedStrategy> (0);

        handOver.collectRetired();
        handOver.publish (std::make_unique<CountedStrategy> (1));
        // Adopting moves strategy 1 into `current` and puts 0 in the retired slot.
        handOver.adopt (current);
        EXPECT_EQ (idOf (current), 1);

        handOver.publish (std::make_unique<CountedStrategy> (2));
        handOver.adopt (current);
        EXPECT_EQ (idOf (current), 1) << "retired slot still full: the new strategy waits";
        // Strategy 0 is retired and uncollected, 1 is current and 2 is waiting.
        EXPECT_EQ (CountedStrategy::live, 3) << "nothing deleted, nothing lost";

        // Collecting deletes strategy 0, which lets strategy 2 be adopted; 1 then takes the
        // retired slot.
        handOver.collectRetired();
        EXPECT_EQ (CountedStrategy::live, 2);
        handOver.adopt (current);
        EXPECT_EQ (idOf (current), 2);
        EXPECT_EQ (CountedStrategy::live, 2) << "the audio side deletes nothing";
    }
    // `current` was declared after handOver, so it is destroyed first and deletes 2, then the
    // hand-over deletes 1 from its retired slot.
    EXPECT_EQ (CountedStrategy::live, 0) << "the hand-over deletes what its slots hold";
}

TEST (VornalisDSP, TransientLengthGivenBeforePrepareCounts)
{
    // A restored state reaches the DSP before the host prepares it; its transient length must hold.
    const auto runTransient = [] (std::function<void (VornalisDSP&)> setUp)
    {
        VornalisDSP dsp;
        dsp.setChannelMode (2);
        dsp.setPrimaryEnable (false);
        setUp (dsp);
        auto buffer = makeNoise (8192, 11);
        run (dsp, buffer);
        return buffer;
    };

    const auto before = runTransient (
        [] (VornalisDSP& dsp)
        {
            dsp.setTransientLength (8.0f);
            prepare (dsp);
        });
    const auto after = runTransient (
        [] (VornalisDSP& dsp)
        {
            prepare (dsp);
            dsp.setTransientLength (8.0f);
        });
    const auto unset = runTransient ([] (VornalisDSP& dsp) { prepare (dsp); });

    // Lengths given before and after prepare must produce the same output bit for bit, and the
    // default length a different one.
    EXPECT_TRUE (identical (before, after));
    EXPECT_FALSE (identical (before, unset)) << "the length changes the transient split";
}

TEST (VornalisDSP, AuditionRequestsStayFinite)
{
    struct Case
    {
        float frequencyHz, q;
        const char* name;
    } cases[] = {
        {30000.0f, 1.0f, "above Nyquist"},
        {24000.0f, 0.0f, "at Nyquist with Q 0"},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, "NaN"},
    };

    for (const auto& c : cases)
    {
        // Band audition runs at a sane 1 kHz alongside the extreme free audition, so both filters
        // are in the path.
        VornalisDSP dsp;
        prepare (dsp);
        dsp.bandAudition.set (true, 1000.0f, 1.0f);
        dsp.freeAudition.set (true, c.frequencyHz, c.q);
        auto buffer = makeNoise (48000);
        run (dsp, buffer);
        bool finite = true;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                finite = finite && std::isfinite (buffer.getSample (ch, i));
        EXPECT_TRUE (finite) << c.name;
        // The noise peaks below 1, so a peak below 4 rules out a runaway filter without demanding
        // a particular gain.
        EXPECT_LT (buffer.getMagnitude (0, buffer.getNumSamples()), 4.0f) << c.name;
    }
}

TEST (VornalisDSP, SetterEdgeValues)
{
    VornalisDSP dsp;
    // The order matters: 1.5 clamps to all wet, then the NaN calls are ignored, so gain stays 0 dB
    // and the mix stays all wet.
    dsp.setDryWet (1.5f);
    dsp.setGain (std::numeric_limits<float>::quiet_NaN());
    dsp.setDryWet (std::numeric_limits<float>::quiet_NaN());
    prepare (dsp);
    auto buffer = makeConstant (blockSize, 0.25f, 0.25f);
    run (dsp, buffer);
    EXPECT_EQ (buffer.getSample (0, blockSize - 1), 0.25f) << "NaN is ignored, 1.5 is all wet at 0 dB";

    VornalisDSP dry;
    dry.setGain (-40.0f);
    dry.setDryWet (-0.5f);
    prepare (dry);
    auto dryBuffer = makeConstant (blockSize, 0.25f, 0.25f);
    run (dry, dryBuffer);
    // All dry means the -40 dB gain never reaches the output.
    EXPECT_EQ (dryBuffer.getSample (0, blockSize - 1), 0.25f) << "-0.5 is all dry";
}

TEST (VornalisAudioProcessor, OutputIsTheProcessedSignal)
{
    VornalisAudioProcessor processor;
    // prepareToPlay alone, with no setRateAndBufferSizeDetails, must be enough for processBlock.
    processor.prepareToPlay (sampleRate, blockSize);
    processor.apvts.getParameter (ParamIds::outputSecondaryEnable)->setValueNotifyingHost (0.0f);

    auto buffer = makeConstant (blockSize, 0.8f, 0.2f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    // Mid only: both channels carry (L + R) / 2.
    EXPECT_NEAR (buffer.getSample (0, blockSize - 1), 0.5f, 1.0e-6f);
    EXPECT_NEAR (buffer.getSample (1, blockSize - 1), 0.5f, 1.0e-6f);
}

TEST (VornalisDSP, TransientLengthSetsTheFastEnvelope)
{
    // A step from silence with only the transient part kept: the first output sample is
    // x (1 - 0.0003 / c), with c = 1 - exp (-1 / (rate x length)) the fast envelope's coefficient.
    struct Case
    {
        double rate;
        float lengthMs;
        const char* name;
    } cases[] = {
        {48000.0, 8.0f, "8 ms at 48 kHz"},
        {44100.0, 1.0f, "1 ms at 44.1 kHz"},
        {96000.0, 5.0f, "5 ms at 96 kHz"},
    };

    constexpr float x = 0.5f;
    for (const auto& c : cases)
    {
        VornalisDSP dsp;
        dsp.setChannelMode (2);
        dsp.setSecondaryEnable (false);
        dsp.prepare ({c.rate, (juce::uint32) blockSize, 2});
        // Here the length is set after prepare. For 8 ms at 48 kHz, rate × length is 384 samples,
        // c ≈ 0.0026008, and the first sample ≈ 0.5 × (1 − 0.11535) ≈ 0.4423.
        dsp.setTransientLength (c.lengthMs);

        auto buffer = makeConstant (blockSize, x, x);
        run (dsp, buffer);

        const double coeff = 1.0 - std::exp (-1.0 / (c.rate * c.lengthMs * 0.001));
        EXPECT_NEAR (buffer.getSample (0, 0), x * (1.0 - 0.0003 / coeff), 1.0e-5) << c.name;
        // Left and right are equal because both inputs are the same constant.
        EXPECT_EQ (buffer.getSample (1, 0), buffer.getSample (0, 0)) << c.name;
    }
}

TEST (VornalisDSP, TransientModeEnableFadesOverTenMilliseconds)
{
    // After a second at 1.0 the input drops to 0.5: the fast envelope falls below the slow one at
    // once, so transientness is 0 and the output is the input times the tonal part's ramp.
    VornalisDSP dsp;
    dsp.setChannelMode (2);
    prepare (dsp);
    auto loud = makeConstant (48000, 1.0f, 1.0f);
    // One second at 1.0 lets both envelopes settle before the step down.
    run (dsp, loud);

    dsp.setSecondaryEnable (false);
    auto buffer = makeConstant (2048, 0.5f, 0.5f);
    run (dsp, buffer);

    constexpr int fadeSamples = 480; // 0.01 s at 48 kHz
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // Sample 0 is already one step into the fade: 0.5 × 479 / 480 ≈ 0.49896, and sample 478 is
        // 0.5 / 480 ≈ 0.00104.
        const float expected = 0.5f * juce::jmax (0.0f, 1.0f - (float) (i + 1) / fadeSamples);
        ASSERT_NEAR (buffer.getSample (0, i), expected, 1.0e-5f) << "sample " << i;
        ASSERT_EQ (buffer.getSample (1, i), buffer.getSample (0, i)) << "sample " << i;
    }
    EXPECT_GT (buffer.getSample (0, fadeSamples - 2), 0.0f) << "still fading one sample before the end";
    EXPECT_EQ (buffer.getSample (0, fadeSamples - 1), 0.0f) << "silent from the fade's last sample on";
}

TEST (VornalisDSP, ResetLeavesNoTraceOfEarlierAudio)
{
    // Audition filters, dry/wet and the transient envelopes all hold state between blocks.
    const auto configure = [] (VornalisDSP& dsp)
    {
        dsp.setChannelMode (2);
        dsp.setTransientLength (5.0f);
        dsp.setDryWet (0.5f);
        dsp.bandAudition.set (true, 1000.0f, 4.0f);
        dsp.freeAudition.set (true, 3000.0f, 2.0f);
        prepare (dsp);
    };

    VornalisDSP fresh, used, unreset;
    configure (fresh);
    configure (used);
    configure (unreset);

    // Both warm-ups use seed 5, so `used` and `unreset` see the same audio and differ only by the
    // reset.
    auto warmUpA = makeNoise (24000, 5), warmUpB = makeNoise (24000, 5);
    run (used, warmUpA);
    run (unreset, warmUpB);
    used.reset();

    const auto input = makeNoise (4096, 9);
    auto fromFresh = input, fromUsed = input, fromUnreset = input;
    run (fresh, fromFresh);
    run (used, fromUsed);
    run (unreset, fromUnreset);

    EXPECT_LT (maxDifference (fromUsed, fromFresh), 1e-6f);
    // This guards the first check: without it, a warm-up that left no state would make the reset
    // test pass trivially.
    EXPECT_GT (maxDifference (fromUnreset, fromFresh), 1e-3f) << "the warm-up does leave state behind";

    VornalisDSP unprepared;
    unprepared.reset(); // before prepare: nothing to clear, and nothing may break
    auto passed = input;
    run (unprepared, passed);
    EXPECT_TRUE (identical (passed, input));
}

TEST (VornalisAudioProcessor, ResetRestartsTheTestSignalAndTheDsp)
{
    const auto makePrepared = [] (VornalisAudioProcessor& p)
    {
        const auto set = [&p] (const char* id, float value)
        {
            auto* parameter = p.apvts.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        };
        set (ParamIds::testSignalEnable, 1.0f);
        set (ParamIds::testSignalType, (float) TestSignalGenerator::sweep);
        set (ParamIds::testSignalStereoMode, (float) TestSignalGenerator::decorrelated);
        set (ParamIds::dryWet, 60.0f);
        p.dsp.setChannelMode (2);
        p.setRateAndBufferSizeDetails (sampleRate, blockSize);
        p.prepareToPlay (sampleRate, blockSize);
    };
    const auto block = [] (VornalisAudioProcessor& p)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        return buffer;
    };

    VornalisAudioProcessor fresh, used;
    makePrepared (fresh);
    makePrepared (used);

    // 40 blocks are 20480 samples, about 0.43 s of sweep, auditions and mix state.
    for (int i = 0; i < 40; ++i)
        block (used);
    used.reset();

    const auto fromFresh = block (fresh);
    // used's first block after reset must match fresh's first block.
    EXPECT_LT (maxDifference (block (used), fromFresh), 1e-6f);
    // This is used's second block after reset compared with fresh's first; it must differ, which
    // shows the check above compares real signal.
    EXPECT_GT (maxDifference (block (used), fromFresh), 1e-3f) << "without a reset the sweep runs on";
}

TEST (VornalisAudioProcessor, StateRestoreLeavesTheDspChannelModeAlone)
{
    // The channel mode is the editor's to push; a restore only hands the display tree over.
    VornalisAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    // Mode 1 is pushed straight to the DSP, the way the editor would push it.
    processor.dsp.setChannelMode (1);

    VornalisAudioProcessor source;
    source.displayState.setProperty ("channelMode", 0, nullptr);
    source.apvts.getParameter (ParamIds::outputSecondaryEnable)->setValueNotifyingHost (0.0f);
    juce::MemoryBlock blob;
    source.getStateInformation (blob);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    // The restored display tree carries channelMode 0, while the DSP keeps mode 1.
    EXPECT_EQ ((int) processor.displayState["channelMode"], 0);

    juce::AudioBuffer<float> buffer;
    // Ten blocks are 5120 samples, about 107 ms.
    for (int i = 0; i < 10; ++i) // past the 10 ms enable ramp
    {
        buffer = makeConstant (blockSize, 0.5f, 0.25f);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    // Left/right with the right output off: the left passes alone. Mid/side would put the mid,
    // 0.375, on both channels.
    EXPECT_NEAR (buffer.getSample (0, blockSize - 1), 0.5f, 1e-5f);
    EXPECT_NEAR (buffer.getSample (1, blockSize - 1), 0.0f, 1e-5f);
}

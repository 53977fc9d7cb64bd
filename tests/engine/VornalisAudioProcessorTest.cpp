/*
 * Tests VornalisAudioProcessor: its bus layouts, the data it hands to recording sinks and the
 * ghost sink, play-head tempo and position, refused sample rates, state restore, a NaN switch
 * value and its single program. ProcessorFixture owns a processor and both sinks. Its prepare
 * optionally switches on the stereo sidechain bus, then calls setRateAndBufferSizeDetails and
 * prepareToPlay, the order a host's wrapper follows. makeBlock fills every channel with its own
 * constant, so a test can tell which input reached a sink or the output. setRaw writes parameters
 * in their real units through the host-notifying path.
 */
#include "engine/VornalisAudioProcessor.h"
#include "engine/PluginState.h"
#include "support/RecordingSinks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using Set = juce::AudioChannelSet;

    // One row of the layout table; `what` names the row in failure messages.
    struct LayoutCase
    {
        Set mainIn, sidechain, mainOut;
        bool supported;
        const char* what;
    };

    // Main input goes on input bus 0 and the sidechain on bus 1, the same order the processor
    // declares its buses in.
    juce::AudioProcessor::BusesLayout makeLayout (const LayoutCase& c)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.mainIn);
        layout.inputBuses.add (c.sidechain);
        layout.outputBuses.add (c.mainOut);
        return layout;
    }

    struct FakePlayHead final : juce::AudioPlayHead
    {
        // An empty Optional stands for a host that reports no position at all.
        juce::Optional<PositionInfo> getPosition() const override { return position; }
        juce::Optional<PositionInfo> position;
    };

    // Stereo processor, optionally with the sidechain bus switched on, prepared at 48 kHz.
    struct ProcessorFixture : ::testing::Test
    {
        void prepare (bool withSidechain)
        {
            if (withSidechain)
            {
                auto layout = processor.getBusesLayout();
                layout.inputBuses.getReference (1) = Set::stereo();
                // Inside a void helper ASSERT_TRUE only returns from prepare, so a refused layout
                // leaves the processor unprepared while the test goes on and fails later.
                ASSERT_TRUE (processor.setBusesLayout (layout));
            }
            processor.setRateAndBufferSizeDetails (48000.0, 512);
            processor.prepareToPlay (48000.0, 512);
        }

        // Channel ch of the process buffer holds the constant (ch + 1) / 10.
        juce::AudioBuffer<float> makeBlock (int samples)
        {
            // With the sidechain on there are four channels: main 0.1 and 0.2, then sidechain 0.3
            // and 0.4.
            juce::AudioBuffer<float> b (juce::jmax (processor.getTotalNumInputChannels(), 2), samples);
            for (int ch = 0; ch < b.getNumChannels(); ++ch)
                juce::FloatVectorOperations::fill (b.getWritePointer (ch), (float) (ch + 1) / 10.0f, samples);
            return b;
        }

        void run (juce::AudioBuffer<float>& b)
        {
            juce::MidiBuffer midi;
            processor.processBlock (b, midi);
        }

        void setRaw (const char* id, float value)
        {
            auto* p = processor.apvts.getParameter (id);
            // convertTo0to1 maps a real-unit value, such as -20 dB of gain, to the normalised
            // value that setValueNotifyingHost expects.
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        VornalisAudioProcessor processor;
        RecordingSink sink;
        RecordingGhostSink ghost;
    };
} // namespace

TEST (VornalisAudioProcessor, DeclaresThreeBusesWithSidechainOff)
{
    VornalisAudioProcessor processor;
    ASSERT_EQ (processor.getBusCount (true), 2);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());
    // The sidechain bus exists but starts disabled; its default layout is still stereo.
    EXPECT_FALSE (processor.getBus (true, 1)->isEnabled());
    EXPECT_EQ (processor.getBus (true, 1)->getDefaultLayout(), Set::stereo());
    EXPECT_EQ (processor.getName(), "Vornalis");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi() || processor.producesMidi() || processor.isMidiEffect());
}

TEST (VornalisAudioProcessor, SupportsOnlyStereoWithOptionalStereoSidechain)
{
    // Only a stereo main bus with a disabled or stereo sidechain is accepted; mono or surround
    // anywhere, or a missing main input, is refused.
    const LayoutCase cases[] = {
        {Set::stereo(), Set::disabled(), Set::stereo(), true, "stereo, no sidechain"},
        {Set::stereo(), Set::stereo(), Set::stereo(), true, "stereo with stereo sidechain"},
        {Set::stereo(), Set::mono(), Set::stereo(), false, "mono sidechain"},
        {Set::mono(), Set::disabled(), Set::mono(), false, "mono in and out"},
        {Set::mono(), Set::disabled(), Set::stereo(), false, "mono in, stereo out"},
        {Set::stereo(), Set::disabled(), Set::create5point1(), false, "surround out"},
        {Set::disabled(), Set::disabled(), Set::stereo(), false, "no main input"},
    };

    VornalisAudioProcessor processor;
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (makeLayout (c)), c.supported) << c.what;

    // This layout has a single input bus, not a disabled second one, and goes through the public
    // isBusesLayoutSupported.
    juce::AudioProcessor::BusesLayout mainOnly;
    mainOnly.inputBuses.add (Set::stereo());
    mainOnly.outputBuses.add (Set::stereo());
    EXPECT_TRUE (processor.isBusesLayoutSupported (mainOnly)) << "a host that offers no sidechain bus";
}

TEST_F (ProcessorFixture, EmptyBlockTouchesNothing)
{
    prepare (false);
    processor.addDataSink (&sink);
    // A zero-sample block must return before any sink call or statistics update.
    juce::AudioBuffer<float> empty (2, 0);
    run (empty);
    EXPECT_EQ (sink.blocks, 0);
    EXPECT_EQ (sink.transportCalls, 0);
    EXPECT_EQ (processor.performanceStats.blockCount.load(), 0);
}

TEST_F (ProcessorFixture, SinksSeeInputAndStatisticsCountBlocks)
{
    prepare (false);
    processor.addDataSink (&sink);
    processor.setGhostDataSink (&ghost);
    // Registering after prepare hands the sink the current rate at once, so it need not wait for
    // the next prepare.
    EXPECT_EQ (sink.sampleRate, 48000.0) << "registering hands a sink the rate the processor was prepared at";
    processor.prepareToPlay (44100.0, 256);
    EXPECT_EQ (sink.sampleRate, 44100.0) << "prepare tells registered sinks the rate";

    auto block = makeBlock (256);
    run (block);
    EXPECT_EQ (sink.blocks, 1);
    EXPECT_EQ (sink.last.getNumChannels(), 2);
    // Sink channel 1 carries makeBlock's 0.2, so the sink sees the main input unchanged.
    EXPECT_FLOAT_EQ (sink.last.getSample (1, 10), 0.2f);
    EXPECT_FALSE (processor.sidechainPresent.load());
    EXPECT_EQ (ghost.blocks, 0) << "no sidechain, nothing for the ghost";
    EXPECT_EQ (processor.performanceStats.blockCount.load(), 1);
    EXPECT_GE (processor.performanceStats.peakMs.load(), 0.0);

    // Reference listen only copies a sidechain over the main input; with no sidechain the main
    // input still reaches the sink.
    processor.referenceListen = true;
    auto second = makeBlock (256);
    run (second);
    EXPECT_FLOAT_EQ (sink.last.getSample (0, 0), 0.1f) << "reference listen without a sidechain has no effect";

    processor.removeDataSink (&sink);
    processor.setGhostDataSink (nullptr);
}

TEST_F (ProcessorFixture, ReferenceListenCopiesSidechainOverMainAndFeedsGhost)
{
    prepare (true);
    // Two main channels plus two sidechain channels.
    ASSERT_EQ (processor.getTotalNumInputChannels(), 4);
    processor.addDataSink (&sink);
    processor.setGhostDataSink (&ghost);

    auto block = makeBlock (64);
    run (block);
    EXPECT_TRUE (processor.sidechainPresent.load());
    ASSERT_EQ (ghost.blocks, 1);
    EXPECT_FLOAT_EQ (ghost.last.getSample (0, 0), 0.3f) << "ghost gets the sidechain";
    EXPECT_FLOAT_EQ (sink.last.getSample (0, 0), 0.1f) << "views get the main input";

    processor.referenceListen = true;
    auto listened = makeBlock (64);
    run (listened);
    // With reference listen on, the sink sees the sidechain's constants, 0.3 and 0.4, in place of
    // the main's 0.1 and 0.2.
    EXPECT_FLOAT_EQ (sink.last.getSample (0, 0), 0.3f);
    EXPECT_FLOAT_EQ (sink.last.getSample (1, 0), 0.4f);
    EXPECT_FLOAT_EQ (ghost.last.getSample (1, 0), 0.4f) << "ghost gets the listened main input";

    // Test signal (silence) replaces even the listened reference, and the ghost hears it too.
    setRaw ("testSignalType", 4.0f);
    setRaw ("testSignalEnable", 1.0f);
    auto tested = makeBlock (64);
    run (tested);
    EXPECT_EQ (sink.last.getMagnitude (0, 64), 0.0f);
    EXPECT_EQ (ghost.last.getMagnitude (0, 64), 0.0f);

    processor.removeDataSink (&sink);
    processor.setGhostDataSink (nullptr);
}

TEST_F (ProcessorFixture, PlayHeadTempoAndPositionReachSinks)
{
    prepare (false);
    processor.addDataSink (&sink);
    FakePlayHead playHead;
    processor.setPlayHead (&playHead);

    auto block = makeBlock (480);
    run (block);
    // Without a position the sink gets ppq 0 and not-playing, and hostBpm falls back to 120.
    EXPECT_EQ (sink.lastPpq, 0.0) << "no position: 0";
    EXPECT_FALSE (sink.lastPlaying);
    EXPECT_EQ (processor.hostBpm.load(), 120.0);

    juce::AudioPlayHead::PositionInfo tempoOnly;
    tempoOnly.setBpm (90.0);
    tempoOnly.setIsPlaying (true);
    playHead.position = tempoOnly;
    // The reused block now holds processed audio, which does not matter because only transport
    // values are checked.
    run (block);
    EXPECT_EQ (processor.hostBpm.load(), 90.0);
    EXPECT_EQ (sink.lastPpq, 0.0) << "tempo without musical position";
    EXPECT_TRUE (sink.lastPlaying);

    juce::AudioPlayHead::PositionInfo full;
    full.setBpm (150.0);
    full.setPpqPosition (8.0);
    playHead.position = full;
    run (block);
    // 480 samples at 48 kHz = 10 ms = 0.025 beats at 150 BPM.
    EXPECT_NEAR (sink.lastPpq, 8.025, 1e-12);
    // setIsPlaying was never called on `full`, so playing reads as false.
    EXPECT_FALSE (sink.lastPlaying);

    processor.setPlayHead (nullptr);
    processor.removeDataSink (&sink);
}

// A host can report any double as its rate. Absurd ones must not reach the engine or the views:
// the processor keeps the last usable rate, and blocks go on with finite positions and figures.
TEST_F (ProcessorFixture, AbsurdSampleRatesAreRefusedWhereTheyEnter)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* name;
        double rate;
        bool usable;
    } cases[]{{"NaN", std::numeric_limits<double>::quiet_NaN(), false},
              {"+inf", inf, false},
              {"-inf", -inf, false},
              {"1e300 Hz", 1.0e300, false},
              {"just above 10 MHz", 10.0e6 * (1.0 + 1.0e-9), false},
              {"0 Hz", 0.0, false},
              {"-48 kHz", -48000.0, false},
              {"half a hertz", 0.5, false},
              {"1 Hz", 1.0, true},
              {"192 kHz", 192000.0, true},
              {"10 MHz", 10.0e6, true}};

    prepare (false);
    processor.addDataSink (&sink);
    FakePlayHead playHead;
    juce::AudioPlayHead::PositionInfo position;
    position.setBpm (120.0);
    position.setPpqPosition (4.0);
    playHead.position = position;
    processor.setPlayHead (&playHead);
    setRaw ("testSignalEnable", 1.0f);

    double engineRate = 48000.0;
    for (const auto& c : cases)
    {
        // -1 is a sentinel: it survives only if prepare forwarded nothing to the sink.
        sink.sampleRate = -1.0;
        processor.setRateAndBufferSizeDetails (c.rate, 512); // what a host's wrapper does first
        processor.prepareToPlay (c.rate, 512);
        EXPECT_EQ (sink.sampleRate, c.usable ? c.rate : -1.0) << c.name;
        if (c.usable)
            engineRate = c.rate;
        // The cases put the usable range at 1 Hz to 10 MHz inclusive. A refused rate leaves
        // preparedSampleRate at the last usable one; the first three refused cases keep 48 kHz
        // from the fixture.
        EXPECT_EQ (processor.preparedSampleRate.load(), engineRate) << c.name;

        auto block = makeBlock (512);
        run (block);
        // The engine runs on at its last usable rate, and the block's length in beats follows it.
        EXPECT_EQ (sink.lastPpq, 4.0 + 512.0 * 120.0 / (engineRate * 60.0)) << c.name;
        EXPECT_TRUE (std::isfinite (processor.performanceStats.cpuLoadPercent.load())) << c.name;
        // The test signal is switched on, so the output comes from the generator, which must stay
        // finite at whatever rate the processor kept.
        EXPECT_TRUE (std::isfinite (block.getSample (0, 100)) && std::isfinite (block.getSample (1, 100))) << c.name;
    }

    processor.setPlayHead (nullptr);
    processor.removeDataSink (&sink);
}

TEST_F (ProcessorFixture, ForeignStateBlobChangesNothing)
{
    prepare (false);
    setRaw ("gain", -20.0f);
    juce::MemoryBlock blob;
    // The root tag is Preset, so the blob does not belong to this processor, and gain must keep
    // the -20 set above.
    juce::AudioProcessor::copyXmlToBinary (
        *juce::parseXML (R"(<Preset><Parameters><PARAM id="gain" value="5.0"/></Parameters></Preset>)"), blob);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("gain")->load(), -20.0f);
}

TEST_F (ProcessorFixture, RestoredStateReachesTheDspButAForeignOneDoesNot)
{
    prepare (false);
    // 20 blocks are 10240 samples, about 213 ms. The input is the constant 0.1, so unity gain
    // reads 0.1 and -20 dB reads 0.01.
    auto levelAfterSettling = [this]
    {
        float level = 0.0f;
        for (int i = 0; i < 20; ++i) // 20 × 512 samples: well past the 50 ms gain ramp
        {
            auto block = makeBlock (512);
            run (block);
            level = block.getSample (0, 511);
        }
        return level;
    };

    VornalisAudioProcessor source;
    auto* gain = source.apvts.getParameter ("gain");
    gain->setValueNotifyingHost (gain->convertTo0to1 (-20.0f));
    juce::MemoryBlock blob;
    // A separate, unprepared processor produces the genuine blob, so restoring it tests the real
    // state format.
    source.getStateInformation (blob);

    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (
        *juce::parseXML (R"(<Preset><Parameters><PARAM id="gain" value="-40.0"/></Parameters></Preset>)"), foreign);
    processor.setStateInformation (foreign.getData(), (int) foreign.getSize());
    EXPECT_NEAR (levelAfterSettling(), 0.1f, 1e-5f) << "a foreign blob leaves unity gain";

    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_NEAR (levelAfterSettling(), 0.01f, 1e-5f) << "-20 dB restored and pushed to the DSP";
}

TEST_F (ProcessorFixture, TestSignalSwitchReadsNaNAsOff)
{
    prepare (false);
    // A host or a damaged state can leave the raw value NaN; the host's audio must still pass.
    processor.apvts.getRawParameterValue ("testSignalEnable")->store (std::numeric_limits<float>::quiet_NaN());
    auto block = makeBlock (512);
    run (block);
    // Sample 511 still equals makeBlock's constants, so the NaN switch left the test signal off.
    EXPECT_FLOAT_EQ (block.getSample (0, 511), 0.1f);
    EXPECT_FLOAT_EQ (block.getSample (1, 511), 0.2f);
}

TEST (VornalisAudioProcessor, TheSingleProgramHasAName)
{
    VornalisAudioProcessor processor;
    ASSERT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Default");
}

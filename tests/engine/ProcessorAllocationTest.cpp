/*
 * Checks that processBlock makes no heap allocation once the processor has run one block, across
 * test-signal types, stereo modes, channel modes, audition settings, reference listen and block
 * sizes from 1 to 1024. CopyingSink and CopyingGhost stand in for views by copying into buffers
 * sized in their constructors, and PlayingHead reports a playing transport at a fixed tempo and
 * position. The AllocationCounter hooks count allocations made inside a CountAllocations scope,
 * and the test skips when the sanitizer runtime those hooks need is absent.
 */
#include "engine/VornalisAudioProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
    using allocationcount::CountAllocations;

    // A view-like sink that copies into storage it owns, as the real views do.
    struct CopyingSink final : IAudioDataSink
    {
        // Storage is allocated here, before any counting, so pushSamples only copies.
        CopyingSink()
            : storage (2, 8192)
        {
        }
        void pushSamples (const juce::AudioBuffer<float>& b) override
        {
            // Copies at most two channels, each clipped to the storage length.
            for (int ch = 0; ch < juce::jmin (2, b.getNumChannels()); ++ch)
                storage.copyFrom (ch, 0, b, ch, 0, juce::jmin (b.getNumSamples(), storage.getNumSamples()));
        }
        void setSampleRate (double) override {}
        juce::AudioBuffer<float> storage;
    };

    struct CopyingGhost final : IGhostDataSink
    {
        CopyingGhost()
            : storage (2, 8192)
        {
        }
        void pushGhostSamples (const juce::AudioBuffer<float>& b) override
        {
            storage.copyFrom (0, 0, b, 0, 0, juce::jmin (b.getNumSamples(), storage.getNumSamples()));
        }
        juce::AudioBuffer<float> storage;
    };

    struct PlayingHead final : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (128.0);
            info.setPpqPosition (16.0);
            info.setIsPlaying (true);
            return info;
        }
    };
} // namespace

TEST (ProcessorAllocation, ProcessBlockAllocatesNothingAfterTheFirstBlock)
{
    if (!allocationcount::hooksAvailable())
        GTEST_SKIP() << "needs the address or thread sanitizer runtime";

    ASSERT_TRUE (allocationcount::installAllocationHooks());

    {
        // The counter itself must see an allocation, or the test proves nothing.
        CountAllocations probe;
        juce::HeapBlock<float> block (64);
        EXPECT_GT (allocationcount::count, 0);
    }

    VornalisAudioProcessor processor;
    auto layout = processor.getBusesLayout();
    // A stereo second input bus brings the processor to the four input channels asserted below.
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (processor.setBusesLayout (layout));

    constexpr int maxBlock = 1024;
    processor.setRateAndBufferSizeDetails (48000.0, maxBlock);
    ASSERT_EQ (processor.getTotalNumInputChannels(), 4);
    processor.prepareToPlay (48000.0, maxBlock);

    CopyingSink sinks[4];
    CopyingGhost ghost;
    for (auto& s : sinks)
        processor.addDataSink (&s);
    processor.setGhostDataSink (&ghost);
    PlayingHead playHead;
    processor.setPlayHead (&playHead);

    // Allocated once, outside every counter scope, and refilled in place by fill.
    juce::AudioBuffer<float> buffer (4, maxBlock);
    juce::MidiBuffer midi;
    juce::Random random (42);
    auto fill = [&]
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
    };

    fill();
    processor.processBlock (buffer, midi); // first block may settle lazily created state

    auto setRaw = [&] (const char* id, float value)
    {
        auto* p = processor.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    };

    const int sizes[] = {1, 17, 512, 1024, 333};
    // Type 5 disables the test signal; it still sets signal type min(5, 4) = 4, stereo mode 5,
    // gain -30 dB and channel mode 5 % 3 = 2.
    for (int type = 0; type < 6; ++type)
    {
        SCOPED_TRACE (type);
        // Type 5 means "no test signal": the plain input road.
        setRaw ("testSignalEnable", type < 5 ? 1.0f : 0.0f);
        setRaw ("testSignalType", (float) juce::jmin (type, 4));
        setRaw ("testSignalStereoMode", (float) type);
        setRaw ("gain", -6.0f * (float) type);
        processor.dsp.setChannelMode (type % 3);
        processor.dsp.bandAudition.set (type % 2 == 0, 200.0f + 700.0f * (float) type, 1.0f + (float) type);
        processor.dsp.freeAudition.set (type % 3 == 0, 15000.0f - 2000.0f * (float) type, 4.0f);
        processor.referenceListen = (type % 2) == 1;

        for (int size : sizes)
        {
            // Wraps the buffer's existing channels at a shorter length; it is built before the
            // counter scope opens.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 4, size);
            fill();
            // The scope covers only the processBlock call, so parameter changes above may allocate
            // freely.
            CountAllocations counter;
            processor.processBlock (view, midi);
            EXPECT_EQ (allocationcount::count, 0) << "block of " << size;
        }
    }

    // The sinks, ghost and play head are declared after the processor and so are destroyed before
    // it; detaching them here keeps it from holding pointers to dead objects.
    processor.setPlayHead (nullptr);
    processor.setGhostDataSink (nullptr);
    for (auto& s : sinks)
        processor.removeDataSink (&s);
}

/*
 * Checks that the registry passes sample blocks, transport info and the sample rate to every
 * registered sink and the ghost samples to its one ghost sink. The recording sinks count calls and
 * keep the last values. This lets each test tell from their fields how many times, and with what,
 * the registry reached them.
 */
#include "engine/DataSinkRegistry.h"
#include "support/RecordingSinks.h"

#include <gtest/gtest.h>

namespace
{
    // Channel ch holds value + ch, so channel 0 of a buffer reads its own value: 1.0 for main and
    // 5.0 for side below.
    juce::AudioBuffer<float> filledBuffer (int channels, int samples, float value)
    {
        juce::AudioBuffer<float> b (channels, samples);
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), value + (float) ch, samples);
        return b;
    }
} // namespace

TEST (DataSinkRegistry, DuplicateRegistrationReceivesTwiceAndOneRemoveDropsBoth)
{
    DataSinkRegistry registry;
    RecordingSink sink, other;
    registry.add (&sink);
    registry.add (&other);
    registry.add (&sink);
    // A null registration must be ignored by every broadcast.
    registry.add (nullptr);

    const auto block = filledBuffer (2, 16, 0.25f);
    registry.broadcastSamples (block);
    registry.broadcastTransportInfo (4.0, true);
    registry.broadcastSampleRate (96000.0);
    // Registered twice, sink is called twice per broadcast; other, once.
    EXPECT_EQ (sink.blocks, 2);
    EXPECT_EQ (sink.transportCalls, 2);
    EXPECT_EQ (other.blocks, 1);
    EXPECT_EQ (sink.sampleRate, 96000.0);
    EXPECT_EQ (sink.lastPpq, 4.0);
    EXPECT_TRUE (sink.lastPlaying);

    registry.remove (&sink);
    registry.broadcastSamples (block);
    EXPECT_EQ (sink.blocks, 2) << "one remove erases every registration";
    EXPECT_EQ (other.blocks, 2);
}

TEST (DataSinkRegistry, ASinkRegisteredAfterABroadcastStartsAtItsRateAndBeforeAnyIsHandedNone)
{
    DataSinkRegistry registry;
    RecordingSink early, late;
    // The -1 marker shows that add leaves the rate alone until one has been broadcast.
    early.sampleRate = -1.0;
    registry.add (&early);
    EXPECT_EQ (early.sampleRate, -1.0) << "no rate yet: the sink keeps its own";

    registry.broadcastSampleRate (96000.0);
    registry.broadcastSampleRate (44100.0);
    registry.add (&late);
    EXPECT_EQ (late.sampleRate, 44100.0) << "the last broadcast's";
    EXPECT_EQ (early.sampleRate, 44100.0);
}

TEST (DataSinkRegistry, GhostGetsSidechainOrListenedMainOnlyWhenPresent)
{
    DataSinkRegistry registry;
    RecordingGhostSink ghost;
    const auto main = filledBuffer (2, 8, 1.0f);
    const auto side = filledBuffer (2, 8, 5.0f);

    registry.sendGhostSamples (main, side, true, false);
    EXPECT_EQ (ghost.blocks, 0) << "no ghost registered";

    registry.setGhost (&ghost);
    registry.sendGhostSamples (main, side, false, false);
    EXPECT_EQ (ghost.blocks, 0) << "no sidechain, no ghost block";

    registry.sendGhostSamples (main, side, true, false);
    ASSERT_EQ (ghost.blocks, 1);
    EXPECT_EQ (ghost.last.getSample (0, 0), 5.0f) << "sidechain signal";

    // With the fourth flag set, the ghost gets the main buffer, so channel 0 reads 1.0 instead of
    // 5.0.
    registry.sendGhostSamples (main, side, true, true);
    ASSERT_EQ (ghost.blocks, 2);
    EXPECT_EQ (ghost.last.getSample (0, 0), 1.0f) << "reference listen: the main buffer carries the sidechain";

    registry.setGhost (nullptr);
    registry.sendGhostSamples (main, side, true, false);
    EXPECT_EQ (ghost.blocks, 2);
}

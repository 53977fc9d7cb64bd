#pragma once

#include "engine/IAudioDataSink.h"
#include "engine/IGhostDataSink.h"

#include <atomic>
#include <vector>

// The views that receive audio from the audio thread. Sinks are not owned: whoever registers a
// sink removes it before destroying it. Every operation holds the spin lock for its duration;
// the audio thread's sections only call the sinks, which copy and return.
class DataSinkRegistry final
{
public:
    static constexpr size_t reservedSinks = 8;

    DataSinkRegistry();

    // Message thread. A new sink is handed the rate of the last broadcast (when there was one)
    // under the same lock as the broadcasts: a prepare on another thread cannot slip in between
    // and leave the sink at an older rate.
    void add (IAudioDataSink* sink);
    void remove (IAudioDataSink* sink);
    void setGhost (IGhostDataSink* ghostSink);

    // Audio thread; nothing here allocates.
    void broadcastSamples (const juce::AudioBuffer<float>& buffer);
    void broadcastTransportInfo (double ppqAtBlockEnd, bool isPlaying);
    void sendGhostSamples (const juce::AudioBuffer<float>& mainBuffer, const juce::AudioBuffer<float>& sidechainBuffer,
                           bool sidechainPresent, bool referenceListen);

    // Whichever thread prepares the processor.
    void broadcastSampleRate (double newSampleRate);

private:
    juce::SpinLock lock;
    std::vector<IAudioDataSink*> sinks;
    double sampleRate = 0.0; // Hz, the last broadcast's; 0 before the first. Under the lock.
    std::atomic<IGhostDataSink*> ghost{nullptr};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DataSinkRegistry)
};

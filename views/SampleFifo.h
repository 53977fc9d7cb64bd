#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

// Lock-free single-producer, single-consumer stereo FIFO: the audio thread pushes, the message
// thread drains into a circular analysis window.
//
// The ring storage is allocated once and never resized. setTotalSize only posts a reset request
// (new capacity plus a generation number); the producer adopts it at the start of its next push,
// restarting at index 0, and acknowledges it. Until the acknowledgement arrives the consumer
// treats the FIFO as empty, so a push that was already running when the reset was posted can
// only land in storage nobody reads, and neither side ever indexes with the other's capacity.
class SampleFifo final
{
public:
    SampleFifo (int capacity, int windowSize);

    // Audio thread. Samples beyond the free space are dropped (the newest ones); returns how many
    // were stored.
    int push (const float* leftSamples, const float* rightSamples, int count) noexcept;

    // Audio thread. Channels 0 and 1, or channel 0 as both for a mono buffer; empty buffers are ignored.
    void pushBuffer (const juce::AudioBuffer<float>& buffer) noexcept;

    // Message thread. Moves up to maxSamples ready samples (oldest first) into the window and
    // returns how many moved. A caller that analyses on hop boundaries passes the samples left
    // to the next boundary, so that no frame holds samples newer than its last one.
    int pullIntoWindow (int maxSamples = std::numeric_limits<int>::max()) noexcept;

    // Message thread: drops every ready sample.
    void discardAll() noexcept;

    // Message thread: empties the FIFO and sets its capacity, limited to 1 .. the storage size.
    // Holds at most capacity - 1 samples.
    void setTotalSize (int newCapacity) noexcept;

    // Message thread: a window of size zeros (negative counts as 0), write position 0. Allocates.
    void setWindowSize (int size);

    // Message thread.
    int getNumReady() const noexcept;
    int getCapacity() const noexcept { return capacity; }
    int getStorageSize() const noexcept { return storageSize; }
    int getWindowSize() const noexcept { return windowSize; }
    int getWindowWritePos() const noexcept { return windowWritePos; } // the oldest sample once the window has wrapped
    const std::vector<float>& getWindowLeft() const noexcept { return windowLeft; }
    const std::vector<float>& getWindowRight() const noexcept { return windowRight; }

private:
    static std::uint64_t packReset (std::uint32_t generation, int newCapacity) noexcept;

    // Ready samples as the consumer may read them: 0 while a reset waits for the producer.
    int readySamples (int read) const noexcept;
    void copyIntoWindow (int fifoIndex, int count) noexcept;

    const int storageSize;
    std::vector<float> left, right; // ring storage, storageSize samples each, never reallocated

    std::atomic<int> readIndex{0};  // written by the consumer
    std::atomic<int> writeIndex{0}; // written by the producer

    // Reset handshake: the consumer publishes (generation << 32 | capacity), the producer echoes
    // the generation once its write index is back at 0 and it uses the new capacity.
    std::atomic<std::uint64_t> resetRequest;
    std::atomic<std::uint32_t> adoptedGeneration{0};

    // Audio thread only.
    std::uint32_t producerGeneration = 0;
    int producerCapacity;

    // Message thread only.
    std::uint32_t requestedGeneration = 0;
    int capacity;
    std::vector<float> windowLeft, windowRight;
    int windowWritePos = 0;
    int windowSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleFifo)
};

/*
 * Implements the single-producer, single-consumer stereo ring and its reset handshake. push, on
 * the audio thread, first adopts any posted reset, then copies into left/right up to the free
 * space and publishes writeIndex. pullIntoWindow, on the message thread, copies ready samples into
 * the circular analysis window and publishes readIndex. readySamples reports nothing until the
 * producer has acknowledged the latest generation. Release stores of an index follow the data they
 * cover, and acquire loads on the other side pair with them.
 */
#include "views/SampleFifo.h"

#include <algorithm>
#include <cstring>

// Storage is at least 1 sample. The initial request is generation 0 at full size, which matches
// producerGeneration 0, so the first push does not treat it as a reset.
SampleFifo::SampleFifo (int initialCapacity, int initialWindowSize)
    : storageSize (std::max (1, initialCapacity))
    , left ((size_t) storageSize, 0.0f)
    , right ((size_t) storageSize, 0.0f)
    , resetRequest (packReset (0, storageSize))
    , producerCapacity (storageSize)
    , capacity (storageSize)
    , windowLeft ((size_t) std::max (0, initialWindowSize), 0.0f)
    , windowRight ((size_t) std::max (0, initialWindowSize), 0.0f)
    , windowSize (std::max (0, initialWindowSize))
{
}

std::uint64_t SampleFifo::packReset (std::uint32_t generation, int newCapacity) noexcept
{
    // Generation in the high 32 bits, capacity in the low 32, published in one atomic store so the
    // producer never sees a capacity from one request with the generation of another. For example,
    // generation 3 and capacity 4096 pack to (3 << 32) | 4096.
    return ((std::uint64_t) generation << 32) | (std::uint32_t) newCapacity;
}

int SampleFifo::push (const float* leftSamples, const float* rightSamples, int count) noexcept
{
    if (leftSamples == nullptr || rightSamples == nullptr || count <= 0)
        return 0;

    // Acquire pairs with the release store in setTotalSize, so the readIndex of 0 written before
    // that store is visible below.
    const auto request = resetRequest.load (std::memory_order_acquire);
    const auto generation = (std::uint32_t) (request >> 32);

    // Adopting a reset: take the new capacity, restart writing at 0, then acknowledge with release
    // so that a consumer seeing the generation also sees writeIndex 0.
    if (generation != producerGeneration)
    {
        producerGeneration = generation;
        producerCapacity = (int) (std::uint32_t) request;
        writeIndex.store (0, std::memory_order_relaxed);
        adoptedGeneration.store (generation, std::memory_order_release);
    }

    const int cap = producerCapacity;
    const int w = writeIndex.load (std::memory_order_relaxed);
    const int r = readIndex.load (std::memory_order_acquire);

    // The block is dropped when either index does not fit the capacity this producer uses.
    if (w < 0 || w >= cap || r < 0 || r >= cap)
        return 0;

    // One slot is always left empty so that w == r means empty, not full. With cap 8, r 2 and w 5:
    // 2 + 8 - 5 - 1 = 4 free; with r 6 and w 3: 6 - 3 - 1 = 2 free.
    const int freeSpace = std::max (0, r > w ? r - w - 1 : r + cap - w - 1);
    const int n = std::min (count, freeSpace);

    if (n == 0)
        return 0;

    // The first copy runs to the end of the ring and the rest wraps to index 0. For example, with
    // cap 8, w 6 and n 4: first 2 and second 2, and the new write index is 2.
    const int first = std::min (n, cap - w);
    const int second = n - first;

    std::memcpy (left.data() + w, leftSamples, (size_t) first * sizeof (float));
    std::memcpy (right.data() + w, rightSamples, (size_t) first * sizeof (float));

    if (second > 0)
    {
        std::memcpy (left.data(), leftSamples + first, (size_t) second * sizeof (float));
        std::memcpy (right.data(), rightSamples + first, (size_t) second * sizeof (float));
    }

    const int newWrite = w + n;
    // Release, so a consumer that sees the new index also sees the samples copied above.
    writeIndex.store (newWrite >= cap ? newWrite - cap : newWrite, std::memory_order_release);
    return n;
}

void SampleFifo::pushBuffer (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = buffer.getNumChannels();
    const int samples = buffer.getNumSamples();

    if (channels <= 0 || samples <= 0)
        return;

    const float* l = buffer.getReadPointer (0);
    // A mono buffer feeds channel 0 to both sides.
    const float* r = channels > 1 ? buffer.getReadPointer (1) : l;
    push (l, r, samples);
}

int SampleFifo::readySamples (int read) const noexcept
{
    // Until the producer echoes the latest generation, the ring counts as empty.
    if (adoptedGeneration.load (std::memory_order_acquire) != requestedGeneration)
        return 0;

    const int w = writeIndex.load (std::memory_order_acquire);

    if (w < 0 || w >= capacity || read < 0 || read >= capacity)
        return 0;

    // Wrapped distance from read to write. For example, with capacity 8, w 2 and read 6: 2 - 6 + 8
    // = 4 ready.
    const int available = w - read;
    return available < 0 ? available + capacity : available;
}

int SampleFifo::getNumReady() const noexcept
{
    return readySamples (readIndex.load (std::memory_order_relaxed));
}

void SampleFifo::copyIntoWindow (int fifoIndex, int count) noexcept
{
    // Also covers the second call from pullIntoWindow when the ready run does not wrap.
    if (count <= 0)
        return;

    // Only the newest windowSize samples of a long run survive in the window.
    if (count > windowSize)
    {
        const int skipped = count - windowSize;
        // The window position advances as if the skipped samples had been written. For example,
        // with window 4, position 1 and count 10: 6 are skipped and the position becomes (1 + 6) %
        // 4 = 3. After the copy it is (3 + 4) % 4 = 3, the same as (1 + 10) % 4.
        windowWritePos = (int) (((long long) windowWritePos + skipped) % windowSize);
        fifoIndex += skipped;
        count = windowSize;
    }

    // The same two-part copy as push, wrapping at the window's end instead of the ring's.
    const int first = std::min (count, windowSize - windowWritePos);
    std::memcpy (windowLeft.data() + windowWritePos, left.data() + fifoIndex, (size_t) first * sizeof (float));
    std::memcpy (windowRight.data() + windowWritePos, right.data() + fifoIndex, (size_t) first * sizeof (float));

    const int second = count - first;

    if (second > 0)
    {
        std::memcpy (windowLeft.data(), left.data() + fifoIndex + first, (size_t) second * sizeof (float));
        std::memcpy (windowRight.data(), right.data() + fifoIndex + first, (size_t) second * sizeof (float));
    }

    windowWritePos = (windowWritePos + count) % windowSize;
}

int SampleFifo::pullIntoWindow (int maxSamples) noexcept
{
    const int r = readIndex.load (std::memory_order_relaxed);
    // Never more than are ready, and never more than the caller asked for.
    const int count = std::min (readySamples (r), std::max (0, maxSamples));

    if (count <= 0)
        return 0;

    // With no window, the samples are still consumed (the read index advances below), but 0 is
    // returned to show that nothing reached a window.
    const bool windowUsable = windowSize > 0 && windowWritePos >= 0 && windowWritePos < windowSize;

    if (windowUsable)
    {
        // The ready run may wrap the ring, so it is split into the part up to the end and the part
        // from index 0.
        const int first = std::min (count, capacity - r);
        copyIntoWindow (r, first);
        copyIntoWindow (0, count - first);
    }

    const int newRead = r + count;
    // Release, so the producer sees the copies finished before it reuses the freed space.
    readIndex.store (newRead >= capacity ? newRead - capacity : newRead, std::memory_order_release);
    return windowUsable ? count : 0;
}

void SampleFifo::discardAll() noexcept
{
    const int r = readIndex.load (std::memory_order_relaxed);
    // Moves the read index up to the write index as seen now. Samples pushed after that load stay
    // ready.
    const int newRead = r + readySamples (r);
    readIndex.store (newRead >= capacity ? newRead - capacity : newRead, std::memory_order_release);
}

void SampleFifo::setTotalSize (int newCapacity) noexcept
{
    // Order matters: capacity, then read index 0, then the new generation. The producer sees the
    // read index reset before it can adopt the request.
    capacity = juce::jlimit (1, storageSize, newCapacity);
    // Release, so that a producer that sees the new read index also sees every earlier read finished.
    readIndex.store (0, std::memory_order_release);
    // From here, readySamples returns 0 until push acknowledges this generation.
    ++requestedGeneration;
    resetRequest.store (packReset (requestedGeneration, capacity), std::memory_order_release);
}

void SampleFifo::setWindowSize (int size)
{
    // The window starts over as zeros, so a frame taken before it refills includes silence.
    windowSize = std::max (0, size);
    windowLeft.assign ((size_t) windowSize, 0.0f);
    windowRight.assign ((size_t) windowSize, 0.0f);
    windowWritePos = 0;
}

#pragma once

#include <atomic>
#include <cstdint>

/** The host position and play state, handed from the audio thread to the message thread as one
    matching pair.

    A sequence lock: the single writer makes the counter odd, stores both values and makes it even
    again; a reader retries until it saw the same even count before and after its reads. The writer
    never waits; a reader spins only while a publish (two stores) is in flight.
*/
class TransportPair final
{
public:
    struct Snapshot
    {
        double ppqPosition = 0.0; // quarter notes at the end of the last block
        bool playing = false;
    };

    // Audio thread (one writer at a time).
    void publish (double ppqPosition, bool playing) noexcept
    {
        const auto start = sequence.load (std::memory_order_relaxed);
        sequence.store (start + 1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);
        ppq.store (ppqPosition, std::memory_order_relaxed);
        isPlaying.store (playing, std::memory_order_relaxed);
        sequence.store (start + 2, std::memory_order_release);
    }

    // Any other thread.
    Snapshot read() const noexcept
    {
        for (;;)
        {
            const auto before = sequence.load (std::memory_order_acquire);
            Snapshot s{ppq.load (std::memory_order_relaxed), isPlaying.load (std::memory_order_relaxed)};
            std::atomic_thread_fence (std::memory_order_acquire);

            if ((before & 1u) == 0 && sequence.load (std::memory_order_relaxed) == before)
                return s;
        }
    }

private:
    std::atomic<std::uint32_t> sequence{0};
    std::atomic<double> ppq{0.0};
    std::atomic<bool> isPlaying{false};
};

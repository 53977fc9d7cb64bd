#include "views/SampleFifo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace
{
    // Sample values count up modulo 2^23 (exact in float), left v and right -v, so the consumer can
    // tell a fresh sample from a stale, torn or never-written one.
    constexpr std::uint32_t valueMask = (1u << 23) - 1;
    constexpr std::uint32_t largestGap = 1u << 20; // far above what resets, discards and window overruns skip

    class Producer
    {
    public:
        explicit Producer (SampleFifo& fifoToFill)
            : fifo (fifoToFill)
            , thread ([this] { run(); })
        {
        }

        ~Producer()
        {
            stop.store (true, std::memory_order_relaxed);
            thread.join();
        }

        std::atomic<long long> pushes{0};
        std::atomic<std::uint32_t> nextValue{1}; // every sample below it has been pushed

    private:
        void run()
        {
            std::mt19937 rng (99);
            std::uniform_int_distribution<int> blockSize (1, 256);
            float l[256], r[256];
            std::uint32_t counter = 1;

            while (!stop.load (std::memory_order_relaxed))
            {
                const int n = blockSize (rng);
                for (int i = 0; i < n; ++i)
                {
                    l[i] = (float) ((counter + (std::uint32_t) i) & valueMask);
                    r[i] = -l[i];
                }
                counter += (std::uint32_t) fifo.push (l, r, n);
                nextValue.store (counter & valueMask, std::memory_order_release);
                pushes.fetch_add (1, std::memory_order_relaxed);
            }
        }

        SampleFifo& fifo;
        std::atomic<bool> stop{false};
        std::thread thread;
    };

    template <typename Condition> bool spinUntil (Condition condition)
    {
        for (long long i = 0; i < 200'000'000; ++i)
        {
            if (condition())
                return true;
            std::this_thread::yield();
        }
        return false;
    }

    // The audio thread pushes without pause while the message thread pulls, discards and resizes.
    // Every sample that reaches the window must be one the producer stored, in order, with both
    // channels from the same push; a resize must never let the two sides index with different
    // capacities (ThreadSanitizer and AddressSanitizer watch the storage).
    TEST (SampleFifoRace, ResizeWhilePushingNeverCorruptsOrReordersSamples)
    {
        constexpr int windowSize = 4096;
        SampleFifo fifo (32768, windowSize);
        Producer producer (fifo);

        std::mt19937 rng (42);
        std::uniform_int_distribution<int> action (0, 99), pullLimit (1, 8192), newCapacity (2, 32768);
        std::uint32_t last = 0;
        long long pulled = 0;
        int resets = 0;

        // Enough rounds on both sides, however the two threads get scheduled.
        for (long long iteration = 0; iteration < 20000 || producer.pushes.load (std::memory_order_relaxed) < 100000;
             ++iteration)
        {
            ASSERT_LT (iteration, 500'000'000) << "producer stalled";

            const int a = action (rng);

            if (a < 5)
            {
                // Whatever was pushed before the reset must never reach the window.
                last = (producer.nextValue.load (std::memory_order_acquire) - 1) & valueMask;
                fifo.setTotalSize (newCapacity (rng));
                ++resets;
                continue;
            }

            if (a < 8)
            {
                fifo.discardAll();
                continue;
            }

            const int n = a < 20 ? fifo.pullIntoWindow() : fifo.pullIntoWindow (pullLimit (rng));
            ASSERT_LT (n, fifo.getCapacity()) << "more than capacity - 1 samples at once";
            pulled += n;

            const int visible = std::min (n, windowSize);
            const int pos = fifo.getWindowWritePos();

            for (int j = 0; j < visible; ++j)
            {
                const auto slot = (size_t) ((pos - visible + j + windowSize) % windowSize);
                const float l = fifo.getWindowLeft()[slot];
                ASSERT_EQ (fifo.getWindowRight()[slot], -l) << "channels torn at iteration " << iteration;

                const auto value = (std::uint32_t) l;
                const std::uint32_t gap = (value - last) & valueMask;
                ASSERT_TRUE (gap >= 1 && gap <= largestGap)
                    << "sample " << value << " after " << last << " at iteration " << iteration;
                last = value;
            }
        }

        // The FIFO keeps working after the last reset.
        fifo.setTotalSize (1024);
        EXPECT_TRUE (spinUntil ([&] { return fifo.getNumReady() > 0; })) << "producer never adopted the reset";
        EXPECT_GT (pulled, 0);
        EXPECT_GT (resets, 0);
        EXPECT_GT (producer.pushes.load(), 0);
    }
} // namespace

#include "views/SampleFifo.h"
#include "views/SpectrumEngine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // A pure sine through the whole analysis road: audio blocks into the FIFO, 16 ms ticks that
    // move samples into the circular window, and a frame every hop. Frames must hold exactly the
    // last N samples, oldest first; a frame that ends mid-tick but already holds newer samples at
    // its start has a discontinuity that leaks across the whole spectrum.
    struct FramingResult
    {
        int frames = 0;
        float worstLeakageDb = -1000.0f; // highest bin away from the sine, relative to its peak
    };

    FramingResult analyseSine (bool pullsEndOnHopBoundaries)
    {
        constexpr double sampleRate = 44100.0;
        constexpr int order = 13, size = 1 << order, bins = size / 2 + 1;
        constexpr int hop = size / 4;
        constexpr int blockSize = 512;
        constexpr int samplesPerTick = 706; // 16 ms at 44.1 kHz
        constexpr double frequencyHz = 1234.5;

        SampleFifo fifo (32768, size);
        fifo.setTotalSize (2 * size);

        SpectrumEngine engine;
        engine.prepare (order, -200.0f);
        engine.setSampleRate (sampleRate);
        engine.channelMode = 1;
        engine.decay = 0.0f;
        std::vector<float> primary ((size_t) bins, -200.0f), secondary = primary;

        const int sineBin = (int) std::lround (frequencyHz * size / sampleRate);
        FramingResult result;
        auto measure = [&]
        {
            if (++result.frames * hop <= size)
                return; // the window is not full of signal yet
            const float peak = *std::max_element (primary.begin() + sineBin - 2, primary.begin() + sineBin + 3);
            for (int k = 1; k < bins; ++k)
                if (std::abs (k - sineBin) > 12)
                    result.worstLeakageDb = std::max (result.worstLeakageDb, primary[(size_t) k] - peak);
        };

        std::vector<float> block ((size_t) blockSize);
        long long sampleIndex = 0, deliveredToTicks = 0;
        int hopCounter = 0;

        for (int tick = 0; tick < 300; ++tick)
        {
            // The audio thread delivers whole blocks as they fall due.
            for (deliveredToTicks += samplesPerTick; sampleIndex + blockSize <= deliveredToTicks;)
            {
                for (auto& s : block)
                    s = (float) (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * frequencyHz *
                                                 (double) sampleIndex++ / sampleRate));
                EXPECT_EQ (fifo.push (block.data(), block.data(), blockSize), blockSize) << "FIFO overflow";
            }

            if (pullsEndOnHopBoundaries)
            {
                while (const int moved = fifo.pullIntoWindow (hop - hopCounter))
                {
                    hopCounter += moved;
                    if (hopCounter == hop)
                    {
                        engine.processFrame (fifo.getWindowLeft(), fifo.getWindowRight(), fifo.getWindowWritePos(),
                                             primary, secondary);
                        measure();
                        hopCounter = 0;
                    }
                }
            }
            else
            {
                // The whole tick first, then a frame wherever a hop ends within it.
                const int moved = fifo.pullIntoWindow();
                const int firstNew = ((fifo.getWindowWritePos() - moved) % size + size) % size;
                for (int i = 0; i < moved; ++i)
                {
                    if (++hopCounter >= hop)
                    {
                        engine.processFrame (fifo.getWindowLeft(), fifo.getWindowRight(), (firstNew + i + 1) % size,
                                             primary, secondary);
                        measure();
                        hopCounter = 0;
                    }
                }
            }
        }

        return result;
    }

    TEST (SpectrumFraming, HopBoundedPullsKeepASineFreeOfLeakage)
    {
        const auto bounded = analyseSine (true);
        ASSERT_GT (bounded.frames, 40);
        EXPECT_LT (bounded.worstLeakageDb, -100.0f) << "frames hold samples newer than their last one";

        // The same road pulling whole ticks shows why the bound exists.
        const auto wholeTicks = analyseSine (false);
        ASSERT_EQ (wholeTicks.frames, bounded.frames);
        EXPECT_GT (wholeTicks.worstLeakageDb, -90.0f) << "the check no longer sees mis-framed windows";
    }
} // namespace

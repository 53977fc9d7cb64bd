#include "OscilloscopeViewProbe.h"
#include "views/TransportPair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    // The writer publishes pairs whose play flag is the parity of the position; a torn read would
    // pair a position with the other flag.
    TEST (TransportPair, ReaderAlwaysSeesAMatchingPair)
    {
        TransportPair pair;
        std::atomic<bool> done{false};

        std::thread writer (
            [&]
            {
                for (int i = 1; i <= 200000; ++i)
                    pair.publish ((double) i, (i & 1) != 0);
                done.store (true);
            });

        int reads = 0;
        while (!done.load() || reads < 1000)
        {
            const auto s = pair.read();
            const auto i = (long long) s.ppqPosition;
            ASSERT_EQ (s.playing, (i & 1) != 0) << "position " << s.ppqPosition;
            ++reads;
        }

        writer.join();
        EXPECT_EQ (pair.read().ppqPosition, 200000.0);
    }

    // The host thread plays and stops while the message thread ticks: under ThreadSanitizer any
    // plain shared access between setTransportInfo and the tick shows up here.
    TEST (OscilloscopeRace, TransportFromTheAudioThreadAgainstTicks)
    {
        OscilloscopeView view;
        scopetest::prepare (view);
        std::atomic<bool> done{false};

        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> block (2, 256);
                block.clear();
                double ppq = 0.0;
                for (int i = 0; i < 4000; ++i)
                {
                    ppq += 256.0 * 2.0 / scopetest::rate;
                    view.pushSamples (block);
                    view.setTransportInfo (ppq, (i / 500) % 2 == 0);
                    view.setSampleRate (scopetest::rate);
                }
                done.store (true);
            });

        int ticks = 0;
        while (!done.load() || ticks < 100)
        {
            OscilloscopeViewProbe::tick (view);
            ++ticks;
        }

        audio.join();
        EXPECT_GE (OscilloscopeViewProbe::captureLength (view), 1);
    }
} // namespace

#include "SpectrumAnalyzerTestSupport.h"

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

using namespace spectrumtest;

namespace
{
    // The highest bin at least minDistance bins from the tone, relative to the tone's peak (dB).
    float worstLeakageDb (const std::vector<float>& db, int toneBin, int minDistance)
    {
        const float peak = *std::max_element (db.begin() + toneBin - 2, db.begin() + toneBin + 3);
        float worst = -1000.0f;

        for (int k = 1; k < (int) db.size(); ++k)
            if (std::abs (k - toneBin) >= minDistance)
                worst = std::max (worst, db[(size_t) k] - peak);

        return worst;
    }
} // namespace

// A frame that ends mid-tick but already holds newer samples at its start has a discontinuity
// that spreads across the whole spectrum. With frames taken on hop boundaries a pure sine leaks
// only as far as the window's side lobes: far below -100 dB twenty bins away.
TEST (SpectrumAnalyzerFramingRace, APureSineStaysCleanOnEveryFrameWhateverTheBlockAndTickTiming)
{
    SizedAnalyser s;
    auto& a = s.analyser;
    a.setDbRange (-160.0f, 0.0f);
    a.setChannelMode (1); // L/R: the primary trace is the left channel
    a.setDecay (0.0f);    // every frame replaces the last, so each one is judged on its own

    constexpr double toneHz = 1234.5;
    constexpr int totalSamples = 110000; // about 2.3 s, some 50 frames per feed
    const int toneBin = (int) std::lround (toneHz * a.getFftSize() / sampleRate);

    std::atomic<bool> done{false};

    // The audio thread: random block sizes, paced at the sample rate so the FIFO never overflows.
    std::thread producer (
        [&]
        {
            std::mt19937 random (11);
            std::uniform_int_distribution<int> blockSizes (1, 1024);
            SineSource sine{toneHz, 0.5};
            juce::AudioBuffer<float> block;
            const auto start = std::chrono::steady_clock::now();

            for (int pushed = 0; pushed < totalSamples;)
            {
                const int n = std::min (blockSizes (random), totalSamples - pushed);
                sine.fill (block, n);
                a.pushSamples (block);
                a.pushGhostSamples (block);
                pushed += n;
                std::this_thread::sleep_until (start +
                                               std::chrono::microseconds ((long long) (pushed * 1.0e6 / sampleRate)));
            }

            done.store (true, std::memory_order_release);
        });

    std::mt19937 random (5);
    std::uniform_int_distribution<int> tickGapsUs (500, 25000);
    int judgedMain = 0, judgedGhost = 0, lastMain = a.getMainFrameCount(), lastGhost = a.getGhostFrameCount();
    float worstMain = -1000.0f, worstGhost = -1000.0f;
    const int hopsPerWindow = a.getFftSize() / a.getHopSize();

    for (bool finished = false; !finished;)
    {
        finished = done.load (std::memory_order_acquire);
        std::this_thread::sleep_for (std::chrono::microseconds (tickGapsUs (random)));
        tick (a);

        if (a.getMainFrameCount() != lastMain)
        {
            lastMain = a.getMainFrameCount();
            worstMain = std::max (worstMain, worstLeakageDb (a.getPrimaryDb(), toneBin, 20));
            ++judgedMain;
        }

        // The ghost has no warm-up: judge it once its window is full of signal.
        if (a.getGhostFrameCount() != lastGhost)
        {
            lastGhost = a.getGhostFrameCount();

            if (lastGhost > hopsPerWindow)
            {
                worstGhost = std::max (worstGhost, worstLeakageDb (a.getGhost().primaryDb, toneBin, 20));
                ++judgedGhost;
            }
        }
    }

    producer.join();

    EXPECT_GT (judgedMain, 20);
    EXPECT_GT (judgedGhost, 20);
    EXPECT_LT (worstMain, -100.0f) << "main feed, over " << judgedMain << " frames";
    EXPECT_LT (worstGhost, -100.0f) << "ghost feed, over " << judgedGhost << " frames";
}

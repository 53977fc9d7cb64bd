#include "SpectrumAnalyzerTestSupport.h"

// Counts the heap allocations this thread makes while counting is on, through the sanitizer
// runtime's allocation hook; skipped without a sanitizer runtime.
extern "C" __attribute__ ((weak)) int
__sanitizer_install_malloc_and_free_hooks (void (*malloc_hook) (const volatile void*, size_t),
                                           void (*free_hook) (const volatile void*));

using namespace spectrumtest;

namespace
{
    thread_local bool countingAllocations = false;
    thread_local int allocationCount = 0;
    thread_local size_t watchedSize = 0; // allocations of exactly this many bytes are counted apart
    thread_local int watchedCount = 0;

    void onAllocation (const volatile void*, size_t size)
    {
        if (countingAllocations)
        {
            ++allocationCount;
            watchedCount += size == watchedSize ? 1 : 0;
        }
    }

    void onFree (const volatile void*) {}

    bool installHooks()
    {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                                      __sanitizer_install_malloc_and_free_hooks (onAllocation, onFree) != 0;
        return installed;
    }

    template <typename Fn> int countAllocations (Fn&& fn)
    {
        allocationCount = 0;
        watchedCount = 0;
        countingAllocations = true;
        fn();
        countingAllocations = false;
        return allocationCount;
    }

} // namespace

TEST (SpectrumAnalyzerAllocation, TicksAllocateNothingOnceSizesAreSet)
{
    if (!installHooks())
        GTEST_SKIP() << "needs the address or thread sanitizer runtime";

    ASSERT_GT (countAllocations ([] { delete new int (1); }), 0) << "the counter must see an allocation";

    SizedAnalyser s;
    auto& a = s.analyser;
    a.setGhostVisible (true);
    a.setHoldEnabled (true);
    a.setSmoothing (2);
    a.setChannelMode (2); // TRN: the engine's costliest road
    SineSource mainSine, ghostSine{2500.0, 0.3};
    s.warmUp (mainSine);
    a.mouseMove (mouseAt (a, 500.0f, 200.0f));

    juce::AudioBuffer<float> mainBlock, ghostBlock;
    const auto feedAndTick = [&] (int ticks, bool count)
    {
        int total = 0;

        for (int t = 0; t < ticks; ++t)
        {
            mainSine.fill (mainBlock, 768);
            ghostSine.fill (ghostBlock, 768);
            a.pushSamples (mainBlock);
            a.pushGhostSamples (ghostBlock);

            if (count)
                total += countAllocations ([&] { tick (a); });
            else
                tick (a);
        }

        return total;
    };

    feedAndTick (20, false); // paths reach their working size
    const int frames = a.getMainFrameCount(), ghostFrames = a.getGhostFrameCount();
    EXPECT_EQ (feedAndTick (30, true), 0);
    EXPECT_GT (a.getMainFrameCount(), frames + 5) << "the counted ticks must analyse frames";
    EXPECT_GT (a.getGhostFrameCount(), ghostFrames + 5);
}

// Paint cannot be free of allocations with JUCE 7's software renderer (every saved graphics state,
// even inside fillAll, and every edge table, gradient fill and glyph run is a heap object), but it
// must rebuild none of the caches:
// the grid image in particular stays as it is from one paint to the next.
TEST (SpectrumAnalyzerAllocation, RepeatedPaintsRebuildNoCache)
{
    if (!installHooks())
        GTEST_SKIP() << "needs the address or thread sanitizer runtime";

    SizedAnalyser s;
    auto& a = s.analyser;
    a.setGhostVisible (true);
    a.setHoldEnabled (true);
    SineSource mainSine, ghostSine{2500.0, 0.3};
    s.warmUp (mainSine);
    pushSine (a, ghostSine, 4096, true);
    pushSine (a, mainSine, 4096);
    tick (a);
    a.mouseMove (mouseAt (a, 500.0f, 200.0f));

    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    a.paint (g);

    // The grid image's pixels at render scale 1: opaque RGB, rows padded to 4 bytes.
    watchedSize = (size_t) ((width * 3 + 3) & ~3) * (size_t) height;
    countAllocations ([&] { a.updateLayout(); });
    ASSERT_EQ (watchedCount, 1) << "a layout builds one grid image of this size";

    countAllocations ([&] { a.paint (g); }); // composes the picture anew over the new grid
    EXPECT_EQ (watchedCount, 0) << "paint rebuilt the grid image";
    const int first = countAllocations ([&] { a.paint (g); });
    EXPECT_EQ (watchedCount, 0) << "paint rebuilt the grid image";
    const int second = countAllocations ([&] { a.paint (g); });
    EXPECT_EQ (watchedCount, 0) << "paint rebuilt the grid image";
    EXPECT_EQ (first, second) << "every paint does the same work";
}

// FFTW's real-input plans allocate a scratch buffer on every call, which the engine must not use.
TEST (SpectrumAnalyzerAllocation, EngineFramesAllocateNothingAtEverySizeAndMode)
{
    if (!installHooks())
        GTEST_SKIP() << "needs the address or thread sanitizer runtime";

    for (int order = SpectrumEngine::minFftOrder; order <= SpectrumEngine::maxFftOrder; ++order)
        for (int mode : {0, 1, 2})
        {
            SpectrumEngine engine;
            engine.prepare (order, -90.0f);
            engine.setSampleRate (sampleRate);
            engine.channelMode = mode;
            engine.setSmoothingMode (1);
            const auto size = (size_t) engine.getFftSize();
            std::vector<float> left (size, 0.1f), right (size, -0.1f);
            std::vector<float> primary ((size_t) engine.getNumBins(), -90.0f), secondary = primary;
            engine.processFrame (left, right, 0, primary, secondary);
            EXPECT_EQ (countAllocations ([&] { engine.processFrame (left, right, 3, primary, secondary); }), 0)
                << "order " << order << ", mode " << mode;
        }
}

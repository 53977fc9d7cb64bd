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

    // FFTW allocates a scratch buffer inside some transforms; the analyser's own road must add nothing
    // to what the engine takes per frame.
    int engineAllocationsPerFrame()
    {
        SpectrumEngine engine;
        engine.prepare (SpectrumEngine::defaultFftOrder, -90.0f);
        engine.setSampleRate (sampleRate);
        engine.channelMode = 2;
        engine.setSmoothingMode (2);
        const auto size = (size_t) engine.getFftSize();
        std::vector<float> left (size, 0.1f), right (size, -0.1f);
        std::vector<float> primary ((size_t) engine.getNumBins(), -90.0f), secondary = primary;
        engine.processFrame (left, right, 0, primary, secondary);
        return countAllocations ([&] { engine.processFrame (left, right, 0, primary, secondary); });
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
    const int counted = feedAndTick (30, true);
    const int framesAnalysed = a.getMainFrameCount() - frames + a.getGhostFrameCount() - ghostFrames;
    EXPECT_GT (framesAnalysed, 10) << "the counted ticks must analyse frames";
    EXPECT_EQ (counted, framesAnalysed * engineAllocationsPerFrame()) << "over " << framesAnalysed << " frames";
}

// Paint cannot be free of allocations with JUCE's software renderer (edge tables, stroked outlines,
// gradient fills and glyph runs are allocated per call), but it must rebuild none of the caches:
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

    watchedSize = (size_t) width * 4 * height; // the grid image's pixels at render scale 1
    countAllocations ([&] { a.updateLayout(); });
    ASSERT_EQ (watchedCount, 1) << "a layout builds one grid image of this size";

    const int first = countAllocations ([&] { a.paint (g); });
    EXPECT_EQ (watchedCount, 0) << "paint rebuilt the grid image";
    const int second = countAllocations ([&] { a.paint (g); });
    EXPECT_EQ (watchedCount, 0) << "paint rebuilt the grid image";
    EXPECT_EQ (first, second) << "every paint does the same work";
}

/*
 * Tests how the visualiser base hands data from pushSamples through its FIFO to processNewData on
 * each timer tick. It also checks that a pending sample rate is adopted on the tick, and that a
 * repaint happens only when samples, a new rate or a request arrived. Most tests stop the timer
 * and tick by hand, so each step is deterministic; one runs the message loop to watch the real
 * timer. Image sizing for a render scale and the scale taken from the parent transform are covered
 * last.
 */
#include "views/AudioVisualizerBase.h"

#include <gtest/gtest.h>

namespace
{
    class RecordingVisualizer final : public AudioVisualizerBase
    {
    public:
        RecordingVisualizer()
            : AudioVisualizerBase (64, 16)
        {
        }

        // Calls the timer callback directly, so a test decides exactly when each tick happens.
        void tick() { static_cast<juce::Timer&> (*this).timerCallback(); }
        double currentRate() const { return sampleRate; }
        const SampleFifo& getFifo() const { return fifo; }
        void requestRepaint() { needsRepaint = true; }

        std::vector<int> newSampleCounts;
        int rateChanges = 0;

    private:
        void processNewData (int numNewSamples) override { newSampleCounts.push_back (numNewSamples); }
        void sampleRateChanged() override { ++rateChanges; }
    };

    // Runs the message loop 5 ms at a time until the condition holds, and returns false once the
    // limit in milliseconds has passed.
    bool pumpUntil (const std::function<bool()>& condition, int limitMs = 5000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
        while (!condition())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        return true;
    }

    struct RateCase
    {
        const char* name;
        std::vector<double> ratesBeforeTick;
        double expectedRate;
        int expectedChanges;
    };

    // Makes gtest print a case by its name instead of its bytes.
    void PrintTo (const RateCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class RateHandOver : public ::testing::TestWithParam<RateCase>
    {
    };

    TEST_P (RateHandOver, OnlyTheLastPositiveRateBeforeATickIsAdopted)
    {
        const auto& c = GetParam();
        RecordingVisualizer view;
        // The timer is stopped so only the explicit ticks below run.
        view.stopTimer();

        for (auto rate : c.ratesBeforeTick)
            view.setSampleRate (rate);

        view.tick();
        // A second tick shows a rate is adopted once: the change count stays at 1.
        view.tick();

        EXPECT_EQ (view.currentRate(), c.expectedRate);
        EXPECT_EQ (view.rateChanges, c.expectedChanges);
    }

    // Only the last rate set before a tick counts, and only if it is positive. A trailing zero
    // drops an earlier 48000, and the view stays at 44100.
    INSTANTIATE_TEST_SUITE_P (Rates, RateHandOver,
                              ::testing::Values (RateCase{"NoRateKeeps44100", {}, 44100.0, 0},
                                                 RateCase{"LaterRateWins", {48000.0, 96000.0}, 96000.0, 1},
                                                 RateCase{"ZeroIsIgnored", {0.0}, 44100.0, 0},
                                                 RateCase{"ZeroCancelsAnEarlierRate", {48000.0, 0.0}, 44100.0, 0},
                                                 RateCase{"NegativeIsIgnored", {-48000.0}, 44100.0, 0}),
                              [] (const auto& info) { return std::string (info.param.name); });

    TEST (AudioVisualizerBase, EveryTickReportsTheSamplesItMovedAlsoNone)
    {
        RecordingVisualizer view;
        view.stopTimer();

        // A tick with nothing pushed still reports 0 new samples.
        view.tick();
        // Stereo 5 plus mono 3 plus a buffer with no channels gives 8 reported samples, so the
        // channel-less buffer adds none.
        juce::AudioBuffer<float> stereo (2, 5), mono (1, 3), empty (0, 8);
        stereo.clear();
        mono.clear();
        view.pushSamples (stereo);
        view.pushSamples (mono);
        view.pushSamples (empty);
        view.tick();

        EXPECT_EQ (view.newSampleCounts, (std::vector<int>{0, 8}));
        // The tick drained everything the pushes stored.
        EXPECT_EQ (view.getFifo().getNumReady(), 0);
    }

    TEST (AudioVisualizerBase, RunningTimerHandsPushedSamplesToTheView)
    {
        RecordingVisualizer view;
        juce::AudioBuffer<float> block (2, 10);
        block.clear();
        view.pushSamples (block);

        // The timer runs here; the loop pumps for up to 5 s until a tick reports the 10-sample
        // block.
        EXPECT_TRUE (pumpUntil (
            [&] {
                return std::find (view.newSampleCounts.begin(), view.newSampleCounts.end(), 10) !=
                       view.newSampleCounts.end();
            }))
            << "the 16 ms timer did not hand the block to the view";
    }

    // Counts the repaints of a visible component without a window: JUCE invalidates the cached
    // image on every repaint.
    struct RepaintCounter final : juce::CachedComponentImage
    {
        explicit RepaintCounter (int& countToUse)
            : count (countToUse)
        {
        }
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return ++count, true; }
        bool invalidate (const juce::Rectangle<int>&) override { return ++count, true; }
        void releaseResources() override {}
        int& count;
    };

    TEST (AudioVisualizerBase, TickRepaintsOnlyForSamplesARateOrARequest)
    {
        RecordingVisualizer view;
        view.stopTimer();
        view.setBounds (0, 0, 40, 30);
        view.setVisible (true);
        int repaints = 0;
        // The component takes ownership of the counter.
        view.setCachedComponentImage (new RepaintCounter (repaints));
        repaints = 0; // installing the counter repaints once

        view.tick();
        EXPECT_EQ (repaints, 0) << "nothing new";

        juce::AudioBuffer<float> block (2, 4);
        block.clear();
        view.pushSamples (block);
        view.tick();
        EXPECT_EQ (repaints, 1) << "new samples";

        view.setSampleRate (48000.0);
        view.tick();
        EXPECT_EQ (repaints, 2) << "new rate";

        view.requestRepaint();
        view.tick();
        EXPECT_EQ (repaints, 3) << "needsRepaint";

        view.tick();
        EXPECT_EQ (repaints, 3) << "needsRepaint is cleared by the tick";
        // One count per tick: the first empty tick, the 4 samples, then zero for the rate tick,
        // the request tick and the last tick.
        EXPECT_EQ (view.newSampleCounts, (std::vector<int>{0, 4, 0, 0, 0}));
    }

    struct ImageCase
    {
        const char* name;
        int width, height;
        float scale;
        int pixelWidth, pixelHeight;
    };

    TEST (AudioVisualizerBase, ScaledImagesRoundAndNeverCollapse)
    {
        // Each case's pixel size is its size times the scale, rounded and at least 1: 101 × 1.3 =
        // 131.3 gives 131, 33 × 1.3 = 42.9 gives 43, and 3 × 0.1 = 0.3 is raised to 1.
        const ImageCase cases[] = {
            {"unit scale", 120, 80, 1.0f, 120, 80},
            {"retina", 120, 80, 2.0f, 240, 160},
            {"fractional rounds to nearest", 101, 33, 1.3f, 131, 43},
            {"tiny scale keeps one pixel", 3, 3, 0.1f, 1, 1},
            {"empty size keeps one pixel", 0, 0, 2.0f, 1, 1},
        };

        for (const auto& c : cases)
        {
            const auto image = AudioVisualizerBase::makeScaledImage (c.width, c.height, c.scale);
            EXPECT_EQ (image.getWidth(), c.pixelWidth) << c.name;
            EXPECT_EQ (image.getHeight(), c.pixelHeight) << c.name;
            EXPECT_EQ (image.getFormat(), juce::Image::ARGB) << c.name;
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << c.name << ": not cleared";
        }
    }

    TEST (AudioVisualizerBase, RenderScaleFollowsTheParentTransform)
    {
        juce::Component parent;
        RecordingVisualizer view;
        view.stopTimer();
        parent.setBounds (0, 0, 100, 100);
        parent.addAndMakeVisible (view);
        view.setBounds (10, 10, 50, 50);

        const float plain = view.getRenderScale();
        // Doubling the parent's transform must double the scale the view renders at.
        parent.setTransform (juce::AffineTransform::scale (2.0f));
        const float doubled = view.getRenderScale();

        EXPECT_GT (plain, 0.0f);
        EXPECT_NEAR (doubled, plain * 2.0f, 1e-4f);
    }
} // namespace

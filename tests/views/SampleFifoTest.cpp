/*
 * Drives a SampleFifo through table-driven scripts of pushes, pulls, resizes and discards, then
 * compares the whole window with expected contents and write position. Each FifoCase builds a
 * fresh FIFO from its capacity and window size. It runs its Steps in order, checking each count a
 * step returns. After the last step it checks every left slot, each right slot as the negation of
 * the left (or equal to it for mono cases), and the write position. The sample counter keeps
 * counting across steps, even for samples the FIFO refused, so gaps in the window show which
 * samples were dropped.
 */
#include "views/SampleFifo.h"

#include <gtest/gtest.h>

namespace
{
    // One operation on the FIFO. Pushed samples count up from 1 (left v, right -v, or v on both
    // channels for a mono buffer), so the window shows which samples arrived and in what order.
    struct Step
    {
        enum Kind
        {
            push,      // amount samples; expected: how many were stored
            pushMono,  // a one-channel buffer of amount samples
            pushEmpty, // a buffer without channels and one without samples
            pull,      // at most amount samples (-1: all); expected: how many moved into the window
            ready,     // expected: samples waiting
            resize,    // setTotalSize (amount)
            discard
        };

        Kind kind;
        // Fields a kind does not read stay 0, so short brace lists such as {S::discard} or
        // {S::pushMono, 3} are enough.
        int amount = 0;
        int expected = 0;
    };

    struct FifoCase
    {
        const char* name;
        int capacity;
        int windowSize;
        std::vector<Step> steps;
        // Expected left channel of the whole window after all steps, one value per slot; its size
        // must equal the window size, and 0 marks a slot never written.
        std::vector<float> windowLeft;
        // Slot the next pulled sample would go to, one past the newest sample modulo the window
        // size, e.g. 2 when the newest sample sits in slot 1 of a window of 4.
        int windowWritePos;
        // When true, the right channel is expected to equal the left instead of its negation,
        // because a one-channel buffer feeds both sides.
        bool mono = false;
    };

    // GoogleTest uses this overload to print the parameter in failure messages, so a failing case
    // shows its name instead of raw bytes.
    void PrintTo (const FifoCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class SampleFifoCases : public ::testing::TestWithParam<FifoCase>
    {
    };

    TEST_P (SampleFifoCases, WindowHoldsTheExpectedSamples)
    {
        const auto& c = GetParam();
        SampleFifo fifo (c.capacity, c.windowSize);
        // Shared by all steps and advanced for every sample generated, stored or not. In
        // SetTotalSizeEmptiesAndTakesTheNewCapacity, the five samples dropped by the resize use 1
        // to 5, and the nine-sample push uses 6 to 14, of which only 6 to 12 fit.
        float next = 1.0f;

        for (size_t s = 0; s < c.steps.size(); ++s)
        {
            const auto& step = c.steps[s];
            SCOPED_TRACE ("step " + std::to_string (s));

            switch (step.kind)
            {
            case Step::push:
            {
                std::vector<float> l ((size_t) step.amount), r ((size_t) step.amount);
                for (int i = 0; i < step.amount; ++i, next += 1.0f)
                {
                    l[(size_t) i] = next;
                    r[(size_t) i] = -next;
                }
                EXPECT_EQ (fifo.push (l.data(), r.data(), step.amount), step.expected);
                break;
            }
            case Step::pushMono:
            {
                juce::AudioBuffer<float> buffer (1, step.amount);
                for (int i = 0; i < step.amount; ++i, next += 1.0f)
                    buffer.setSample (0, i, next);
                fifo.pushBuffer (buffer);
                break;
            }
            // Both buffers carry nothing, one without channels and one without samples;
            // MonoBufferFeedsBothChannels still pulls exactly 3 afterwards, so neither may add
            // samples.
            case Step::pushEmpty:
                fifo.pushBuffer (juce::AudioBuffer<float> (0, 64));
                fifo.pushBuffer (juce::AudioBuffer<float> (2, 0));
                break;
            case Step::pull:
                // A negative amount selects the overload without a limit, which moves everything
                // waiting.
                EXPECT_EQ (step.amount < 0 ? fifo.pullIntoWindow() : fifo.pullIntoWindow (step.amount), step.expected);
                break;
            case Step::ready:
                EXPECT_EQ (fifo.getNumReady(), step.expected);
                break;
            case Step::resize:
                fifo.setTotalSize (step.amount);
                break;
            case Step::discard:
                fifo.discardAll();
                break;
            }
        }

        // The size is checked first so the slot loop below cannot index past either vector.
        ASSERT_EQ (fifo.getWindowLeft().size(), c.windowLeft.size());
        for (size_t i = 0; i < c.windowLeft.size(); ++i)
        {
            EXPECT_EQ (fifo.getWindowLeft()[i], c.windowLeft[i]) << "left slot " << i;
            EXPECT_EQ (fifo.getWindowRight()[i], c.mono ? c.windowLeft[i] : -c.windowLeft[i]) << "right slot " << i;
        }
        EXPECT_EQ (fifo.getWindowWritePos(), c.windowWritePos);
    }

    using S = Step;

    // Capacity N holds at most N - 1 samples, so 10 pushed into 8 stores 7. A run longer than the
    // window keeps only the newest: 10 samples into a window of 4 end at write position 10 % 4 =
    // 2, with 9 and 10 in slots 0 and 1 and 7 and 8 left in slots 2 and 3.
    INSTANTIATE_TEST_SUITE_P (
        EdgeCases, SampleFifoCases,
        ::testing::Values (
            FifoCase{"Capacity8HoldsSevenOfTen",
                     8,
                     8,
                     {{S::push, 10, 7}, {S::ready, 0, 7}, {S::pull, -1, 7}, {S::ready, 0, 0}},
                     {1, 2, 3, 4, 5, 6, 7, 0},
                     7},
            // Read index 5, write index 6: the push writes 6, 7, then 0..3, and the FIFO is full.
            FifoCase{"PushWrapsAroundTheRing",
                     8,
                     16,
                     {{S::push, 6, 6},
                      {S::pull, 5, 5},
                      {S::push, 6, 6},
                      {S::ready, 0, 7},
                      {S::push, 1, 0},
                      {S::pull, -1, 7}},
                     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 0},
                     12},
            FifoCase{"MonoBufferFeedsBothChannels",
                     16,
                     4,
                     {{S::pushMono, 3}, {S::pushEmpty}, {S::pull, -1, 3}},
                     {1, 2, 3, 0},
                     3,
                     true},
            FifoCase{"WindowWrapsFromItsLastSlot",
                     16,
                     4,
                     {{S::push, 3, 3}, {S::pull, -1, 3}, {S::push, 3, 3}, {S::pull, -1, 3}},
                     {5, 6, 3, 4},
                     2},
            FifoCase{"RunLongerThanTheWindowKeepsTheNewest",
                     32,
                     4,
                     {{S::push, 10, 10}, {S::pull, -1, 10}},
                     {9, 10, 7, 8},
                     2},
            FifoCase{"PullStopsAtTheGivenLimit",
                     16,
                     8,
                     {{S::push, 10, 10},
                      {S::pull, 3, 3},
                      {S::pull, 4, 4},
                      {S::ready, 0, 3},
                      {S::pull, 0, 0},
                      {S::pull, -1, 3}},
                     {9, 10, 3, 4, 5, 6, 7, 8},
                     2},
            FifoCase{"SetTotalSizeEmptiesAndTakesTheNewCapacity",
                     16,
                     16,
                     {{S::push, 5, 5}, {S::resize, 8}, {S::ready, 0, 0}, {S::push, 9, 7}, {S::pull, -1, 7}},
                     {6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                     7},
            FifoCase{"SetTotalSizeIsLimitedToTheStorage",
                     8,
                     16,
                     {{S::resize, 100}, {S::push, 10, 7}, {S::resize, 0}, {S::push, 3, 0}, {S::pull, -1, 0}},
                     std::vector<float> (16, 0.0f),
                     0},
            FifoCase{"DiscardAllDropsWhatWaits",
                     16,
                     4,
                     {{S::push, 5, 5}, {S::discard}, {S::ready, 0, 0}, {S::push, 2, 2}, {S::pull, -1, 2}},
                     {6, 7, 0, 0},
                     2},
            FifoCase{"WindowOfSizeZeroDrainsAndDiscards",
                     8,
                     0,
                     {{S::push, 5, 5}, {S::pull, -1, 0}, {S::ready, 0, 0}},
                     {},
                     0}),
        [] (const auto& info) { return std::string (info.param.name); });

    // After three samples have been pulled into a window of 4, resizing to 6 must leave six zeroed
    // slots on both channels and restart writing at slot 0, so no earlier sample survives.
    TEST (SampleFifo, SetWindowSizeZeroesTheWindowAndRestartsIt)
    {
        SampleFifo fifo (16, 4);
        const float l[] = {1, 2, 3}, r[] = {4, 5, 6};
        fifo.push (l, r, 3);
        fifo.pullIntoWindow();

        fifo.setWindowSize (6);

        EXPECT_EQ (fifo.getWindowSize(), 6);
        EXPECT_EQ (fifo.getWindowWritePos(), 0);
        EXPECT_EQ (fifo.getWindowLeft(), std::vector<float> (6, 0.0f));
        EXPECT_EQ (fifo.getWindowRight(), std::vector<float> (6, 0.0f));
    }
} // namespace

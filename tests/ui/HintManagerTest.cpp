/*
 * Tests a stack of hints in which pushHint returns a handle that owns its entry, the oldest entry
 * still held is current, and the default hint takes over once none are left. Every change is
 * reported to one listener as the current key and description. The fixture sets the default hint,
 * then the listener, then empties the record, because setting a listener reports the current hint
 * at once. Handles can be moved, reset twice, and can outlive the manager without reporting
 * anything.
 */
#include "ui/HintManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
    // Records every notification as "key/description".
    class HintManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            manager->setDefaultHint ("HOVER", "To see tooltips");
            // Registering a listener reports the current hint straight away (the fresh-listener
            // test counts that one call), so the default appears in seen here.
            manager->setOnHintChanged ([this] (const HintManager::HintContent& c)
                                       { seen.add (c.key + "/" + c.description); });
            // Clearing after the listener is set drops that first report, so each test sees only
            // the notifications it causes.
            seen.clear();
        }

        std::unique_ptr<HintManager> manager = std::make_unique<HintManager>();
        juce::StringArray seen;
    };
} // namespace

TEST_F (HintManagerTest, OldestHeldHintIsCurrentAndTheDefaultShowsWhenNoneIsLeft)
{
    auto a = manager->pushHint ("A", "a");
    auto b = manager->pushHint ("B", "b");
    // Each push notifies even when the current hint does not change: pushing A reports A/a, and
    // pushing B reports A/a again because A is older.
    EXPECT_EQ (seen, juce::StringArray ({"A/a", "A/a"})) << "B queues behind the older A";

    a.reset();
    EXPECT_EQ (seen[2], "B/b");
    b.reset();
    EXPECT_EQ (seen[3], "HOVER/To see tooltips");
    EXPECT_EQ (seen.size(), 4);
}

TEST_F (HintManagerTest, IdsCountUpAndAreNeverReused)
{
    for (int expected = 0; expected < 4; ++expected)
    {
        // h is destroyed at the end of every pass, so the stack is empty again before the next
        // push, yet the ids still run 0, 1, 2, 3.
        auto h = manager->pushHint ("K", "d");
        EXPECT_EQ (h.getId(), expected) << "ids go on after removals";
    }
    EXPECT_EQ (manager->getNumHints(), 0u);
}

TEST_F (HintManagerTest, MoveAssigningANewHintPushesFirstThenDropsTheOld)
{
    auto handle = manager->pushHint ("OLD", "o");
    seen.clear();

    // The new hint is pushed while OLD is still held, which reports OLD/o; only then is the old
    // handle released, which makes NEW current and reports NEW/n.
    handle = manager->pushHint ("NEW", "n");

    EXPECT_EQ (seen, juce::StringArray ({"OLD/o", "NEW/n"}));
    EXPECT_EQ (manager->getNumHints(), 1u);
    EXPECT_EQ (manager->getCurrentHint().key, "NEW");
    EXPECT_TRUE (handle.isActive());
}

TEST_F (HintManagerTest, MovesTransferTheHintAndSelfAssignmentKeepsIt)
{
    auto first = manager->pushHint ("A", "a");
    // Moving the handle hands over ownership of the entry without pushing or removing anything.
    HintManager::HintHandle second (std::move (first));
    EXPECT_FALSE (first.isActive());
    first.reset();
    EXPECT_EQ (manager->getNumHints(), 1u) << "the moved-from handle no longer owns the hint";

    auto& alias = second;
    // Going through a reference makes this a move-assignment of the handle onto itself, which must
    // keep the entry it owns.
    second = std::move (alias);
    EXPECT_TRUE (second.isActive());
    EXPECT_EQ (manager->getNumHints(), 1u);
}

TEST_F (HintManagerTest, SecondResetIsSilent)
{
    auto h = manager->pushHint ("A", "a");
    seen.clear();

    h.reset();
    // The first reset reports the default; the second finds nothing to release and must not
    // notify.
    h.reset();

    EXPECT_EQ (seen, juce::StringArray ({"HOVER/To see tooltips"}));
}

TEST_F (HintManagerTest, FreshListenerHearsTheEmptyDefaultOnce)
{
    HintManager fresh;
    int calls = 0;
    fresh.setOnHintChanged (
        [&calls] (const HintManager::HintContent& c)
        {
            ++calls;
            // This manager has no default hint set, so the first report carries an empty key and
            // description.
            EXPECT_TRUE (c.key.isEmpty() && c.description.isEmpty());
        });
    EXPECT_EQ (calls, 1);
}

TEST_F (HintManagerTest, StackWorksWithoutAListener)
{
    HintManager silent;
    auto a = silent.pushHint ("A", "a");
    auto b = silent.pushHint ("B", "b");
    a.reset();
    EXPECT_EQ (silent.getCurrentHint().key, "B");
}

// The editor destroys its manager before the views and bars whose handles point into it.
TEST_F (HintManagerTest, HandlesOutlivingTheirManagerAreHarmless)
{
    auto resetLater = manager->pushHint ("A", "a");
    auto destroyedLater = std::make_unique<HintManager::HintHandle> (manager->pushHint ("B", "b"));
    auto assignedLater = manager->pushHint ("C", "c");

    // Destroying the manager while three handles still point into it.
    manager.reset();

    EXPECT_FALSE (resetLater.isActive());
    resetLater.reset();
    destroyedLater.reset();
    // Assigning an empty handle releases the old one, the third way a handle can let go after the
    // manager is gone.
    assignedLater = HintManager::HintHandle();
    // The three pushes of A, B and C each notified once, and nothing was added after the manager
    // was destroyed.
    EXPECT_EQ (seen.size(), 3) << "nothing is notified once the manager is gone";
}

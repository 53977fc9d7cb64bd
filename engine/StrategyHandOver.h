#pragma once

#include "engine/IChannelModeStrategy.h"

#include <atomic>
#include <memory>

// Hands channel-mode strategies from the message thread to the audio thread without locks, and
// back for deletion: the audio thread only exchanges pointers, never allocates or deletes.
// Ownership at any moment: the audio thread owns its current strategy, `pendingSlot` owns one that
// is waiting to be adopted, `retiredSlot` owns one the audio thread gave up.
class StrategyHandOver final
{
public:
    StrategyHandOver() = default;
    ~StrategyHandOver();

    // Message thread (or the preparing thread): queues a strategy; one still waiting is deleted.
    void publish (std::unique_ptr<IChannelModeStrategy> strategy);

    // Message thread: deletes the strategy the audio thread retired, if any.
    void collectRetired();

    // Preparing thread, never during adopt: deletes whatever both slots hold.
    void clear();

    // Audio thread: replaces `current` by a waiting strategy. Adoption happens only while the
    // retired slot is empty, so a retired strategy that the message thread has not collected yet
    // is never overwritten (and leaked); the waiting one is adopted after the next collection.
    void adopt (std::unique_ptr<IChannelModeStrategy>& current) noexcept;

private:
    std::atomic<IChannelModeStrategy*> pendingSlot{nullptr};
    std::atomic<IChannelModeStrategy*> retiredSlot{nullptr};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StrategyHandOver)
};

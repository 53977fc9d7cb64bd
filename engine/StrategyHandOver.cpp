#include "engine/StrategyHandOver.h"

StrategyHandOver::~StrategyHandOver()
{
    clear();
}

void StrategyHandOver::publish (std::unique_ptr<IChannelModeStrategy> strategy)
{
    std::unique_ptr<IChannelModeStrategy> unused (pendingSlot.exchange (strategy.release(), std::memory_order_acq_rel));
}

void StrategyHandOver::collectRetired()
{
    std::unique_ptr<IChannelModeStrategy> retired (retiredSlot.exchange (nullptr, std::memory_order_acq_rel));
}

void StrategyHandOver::clear()
{
    std::unique_ptr<IChannelModeStrategy> pending (pendingSlot.exchange (nullptr, std::memory_order_acq_rel));
    collectRetired();
}

void StrategyHandOver::adopt (std::unique_ptr<IChannelModeStrategy>& current) noexcept
{
    // Only this thread empties the pending slot, so a strategy seen here is still there below.
    if (pendingSlot.load (std::memory_order_acquire) == nullptr)
        return;

    IChannelModeStrategy* expected = nullptr;
    if (!retiredSlot.compare_exchange_strong (expected, current.get(), std::memory_order_acq_rel,
                                              std::memory_order_acquire))
        return;

    // The old strategy now belongs to the retired slot and may be deleted at any moment.
    current.release();
    current.reset (pendingSlot.exchange (nullptr, std::memory_order_acq_rel));
}

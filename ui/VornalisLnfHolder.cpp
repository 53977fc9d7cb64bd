#include "ui/VornalisLnfHolder.h"

VornalisLnfHolder::VornalisLnfHolder()
{
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    // Typefaces already resolved through the previous default would otherwise stay cached.
    juce::Typeface::clearTypefaceCache();
}

VornalisLnfHolder::~VornalisLnfHolder()
{
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}

std::shared_ptr<VornalisLnfHolder> getSharedLookAndFeel()
{
    static juce::SpinLock lock;
    static std::weak_ptr<VornalisLnfHolder> shared;

    // The check and the creation form one critical section, so two callers never build two.
    const juce::SpinLock::ScopedLockType scope (lock);

    if (auto existing = shared.lock())
        return existing;

    auto created = std::make_shared<VornalisLnfHolder>();
    shared = created;
    return created;
}

#include "ui/HintManager.h"

#include <algorithm>

HintManager::HintHandle::HintHandle (HintHandle&& other) noexcept
    : manager (std::move (other.manager))
    , id (other.id)
{
    other.manager = nullptr;
}

HintManager::HintHandle& HintManager::HintHandle::operator= (HintHandle&& other) noexcept
{
    if (this != &other)
    {
        reset();
        manager = std::move (other.manager);
        id = other.id;
        other.manager = nullptr;
    }

    return *this;
}

HintManager::HintHandle::~HintHandle()
{
    reset();
}

void HintManager::HintHandle::reset()
{
    // Emptied first, so a listener that resets this handle again finds it empty.
    auto* owner = manager.get();
    manager = nullptr;

    if (owner != nullptr)
    {
        owner->remove (id);
        owner->notify();
    }
}

HintManager::~HintManager()
{
    // Handles that outlive the manager must see it gone before anything else is torn down.
    masterReference.clear();
}

HintManager::HintHandle HintManager::pushHint (const juce::String& key, const juce::String& description)
{
    const auto id = nextId++;
    entries.push_back ({id, hoverPriority, {key, description}});
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const Entry& a, const Entry& b) { return a.priority > b.priority; });
    notify();
    return HintHandle (*this, id);
}

void HintManager::setOnHintChanged (std::function<void (const HintContent&)> callback)
{
    onHintChanged = std::move (callback);
    notify();
}

void HintManager::setDefaultHint (const juce::String& key, const juce::String& description)
{
    defaultHint = {key, description};
    notify();
}

const HintManager::HintContent& HintManager::getCurrentHint() const noexcept
{
    return entries.empty() ? defaultHint : entries.front().content;
}

void HintManager::remove (int id)
{
    const auto it = std::find_if (entries.begin(), entries.end(), [id] (const Entry& e) { return e.id == id; });
    if (it != entries.end())
        entries.erase (it);
}

void HintManager::notify()
{
    if (!onHintChanged)
        return;

    // A copy, so a listener that pushes or resets a hint cannot invalidate what it was given.
    const auto current = getCurrentHint();
    onHintChanged (current);
}

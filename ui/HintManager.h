#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** The stack of hover hints behind the hint bar. Whatever the pointer rests on pushes a hint and
    keeps the returned handle; the oldest hint still held is the current one, shown through the
    single listener. Message thread only.
*/
class HintManager final
{
public:
    struct HintContent
    {
        juce::String key;         // gesture or key line, "CLICK | KEY V"
        juce::String description; // what the control does
    };

    struct Entry
    {
        int id = 0;
        int priority = 0;
        HintContent content;
    };

    /** Move-only token of one pushed hint; resetting or destroying it removes the hint.

        It refers to its manager weakly: the editor destroys the manager before the components
        that hold handles, and a handle reset after that must do nothing rather than touch freed
        memory.
    */
    class HintHandle final
    {
    public:
        HintHandle() = default;
        HintHandle (HintHandle&& other) noexcept;
        HintHandle& operator= (HintHandle&& other) noexcept;
        ~HintHandle();

        /** Removes the hint, notifies the listener with the new current hint and empties the
            handle; an empty handle, or one whose manager is gone, only empties.
        */
        void reset();

        bool isActive() const noexcept { return manager != nullptr; }
        int getId() const noexcept { return id; }

    private:
        friend class HintManager;
        HintHandle (HintManager& owner, int hintId)
            : manager (&owner)
            , id (hintId)
        {
        }

        juce::WeakReference<HintManager> manager;
        int id = 0;

        JUCE_DECLARE_NON_COPYABLE (HintHandle)
    };

    HintManager() = default;
    ~HintManager();

    /** Pushes a hint behind every hint already held and notifies with the current one. */
    [[nodiscard]] HintHandle pushHint (const juce::String& key, const juce::String& description);

    /** The listener gets a reference valid only during the call; it is called at once with the
        current hint (or the default) when set.
    */
    void setOnHintChanged (std::function<void (const HintContent&)> callback);

    /** Shown when no hint is held; notifies the listener when set. */
    void setDefaultHint (const juce::String& key, const juce::String& description);

    const HintContent& getCurrentHint() const noexcept;
    size_t getNumHints() const noexcept { return entries.size(); }

private:
    static constexpr int hoverPriority = 20;

    void remove (int id);
    void notify();

    std::vector<Entry> entries; // sorted by priority, highest first; equal priorities by age
    HintContent defaultHint;
    int nextId = 0;
    std::function<void (const HintContent&)> onHintChanged;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HintManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HintManager)
};

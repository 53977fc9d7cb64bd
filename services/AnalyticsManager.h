#pragma once

#include "services/AnalyticsEvent.h"
#include "services/SettingsStore.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

// Sends usage events to the analytics collect endpoint, one request per event, from its own
// low-priority thread, and only while the user consents: consent is read when an event is queued
// and again just before it is sent, and a withdrawn consent drops whatever is still queued.
class AnalyticsManager final : public juce::Thread
{
public:
    static constexpr const char* collectPath = "/mp/collect";
    static constexpr int stopTimeoutMs = 2000;

    // Starts the thread and queues "plugin_loaded" (with consent).
    AnalyticsManager();
    ~AnalyticsManager() override;

    // Any thread but the audio thread; returns at once.
    void trackEvent (const AnalyticsEvent& event);

    // One request, whatever the consent (the manager's own thread checks it); true when the
    // endpoint accepted it with a 2xx status.
    bool sendEvent (const AnalyticsEvent& event);

    juce::String getOrCreateClientId();
    bool isEnabled() const;

    // Events that were queued with consent and dropped unsent because it was withdrawn.
    int getNumDroppedEvents() const noexcept { return droppedEvents.load (std::memory_order_relaxed); }

    // The request body: {"client_id", "events": [{"name", "params"}]} in JUCE's multi-line layout.
    static juce::String buildRequestBody (const juce::String& clientId, const AnalyticsEvent& event);

    void run() override;

private:
    bool send (const AnalyticsEvent& event, const AnalyticsSettings& settings);
    bool shouldStop() const;
    void dropQueued (int alreadyDropped);

    juce::CriticalSection queueLock;
    std::vector<AnalyticsEvent> queue; // guarded by queueLock; oldest first

    juce::WaitableEvent wakeEvent{true};
    std::atomic<bool> shuttingDown{false};

    juce::CriticalSection requestLock;
    juce::WebInputStream* currentRequest = nullptr; // guarded by requestLock; owned by sendEvent

    std::atomic<int> droppedEvents{0};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyticsManager)
};

#include "services/AnalyticsManager.h"
#include "services/ServiceHttp.h"
#include "services/SettingsStore.h"

AnalyticsManager::AnalyticsManager()
    : juce::Thread ("AnalyticsManager")
{
    startThread (juce::Thread::Priority::low);
    trackEvent (AnalyticsEvent::pluginLoaded (JucePlugin_VersionString, juce::SystemStats::getOperatingSystemType(),
                                              juce::PluginHostType::jucePlugInClientCurrentWrapperType));
}

AnalyticsManager::~AnalyticsManager()
{
    shuttingDown.store (true);
    signalThreadShouldExit();
    wakeEvent.signal();

    {
        const juce::ScopedLock sl (requestLock);
        if (currentRequest != nullptr)
            currentRequest->cancel();
    }

    stopThread (stopTimeoutMs);
}

bool AnalyticsManager::isEnabled() const
{
    return getAnalyticsConsent();
}

bool AnalyticsManager::shouldStop() const
{
    return threadShouldExit() || shuttingDown.load();
}

void AnalyticsManager::trackEvent (const AnalyticsEvent& event)
{
    if (!isEnabled())
    {
        dropQueued (0);
        return;
    }

    {
        const juce::ScopedLock sl (queueLock);
        queue.push_back (event);
    }

    wakeEvent.signal();
}

void AnalyticsManager::dropQueued (int alreadyDropped)
{
    std::vector<AnalyticsEvent> dropped;
    {
        const juce::ScopedLock sl (queueLock);
        dropped.swap (queue);
    }

    droppedEvents.fetch_add (alreadyDropped + (int) dropped.size(), std::memory_order_relaxed);
}

void AnalyticsManager::run()
{
    while (!shouldStop())
    {
        wakeEvent.wait (-1);
        wakeEvent.reset();

        if (shouldStop())
            return;

        std::vector<AnalyticsEvent> batch;
        {
            const juce::ScopedLock sl (queueLock);
            batch.swap (queue);
        }

        for (size_t i = 0; i < batch.size() && !shouldStop(); ++i)
        {
            if (!isEnabled())
            {
                dropQueued ((int) (batch.size() - i));
                break;
            }

            sendEvent (batch[i]);
        }
    }
}

juce::String AnalyticsManager::getOrCreateClientId()
{
    return loadOrCreateAnalyticsClientId();
}

juce::String AnalyticsManager::buildRequestBody (const juce::String& clientId, const AnalyticsEvent& event)
{
    auto params = std::make_unique<juce::DynamicObject>();
    for (const auto& key : event.params.getAllKeys())
        params->setProperty (key, event.params[key]);

    auto eventObject = std::make_unique<juce::DynamicObject>();
    eventObject->setProperty ("name", event.name);
    eventObject->setProperty ("params", juce::var (params.release()));

    auto root = std::make_unique<juce::DynamicObject>();
    root->setProperty ("client_id", clientId);
    root->setProperty ("events", juce::Array<juce::var>{juce::var (eventObject.release())});

    return juce::JSON::toString (juce::var (root.release()));
}

bool AnalyticsManager::sendEvent (const AnalyticsEvent& event)
{
    const auto host = loadAnalyticsHost();
    const auto measurementId = loadAnalyticsMeasurementId();
    const auto apiSecret = loadAnalyticsApiSecret();

    if (!isAllowedHostAddress (host) || measurementId.isEmpty() || apiSecret.isEmpty())
        return false;

    const auto body = buildRequestBody (getOrCreateClientId(), event);

    const auto url = juce::URL (host + collectPath)
                         .withParameter ("measurement_id", measurementId)
                         .withParameter ("api_secret", apiSecret)
                         .withPOSTData (juce::MemoryBlock (body.toRawUTF8(), body.getNumBytesAsUTF8()));

    // The secret travels only in this request; it is never logged, and redirects, which could
    // carry it elsewhere, are not followed.
    juce::WebInputStream request (url, false);
    request.withConnectionTimeout (ServiceHttp::connectionTimeoutMs)
        .withNumRedirectsToFollow (0)
        .withExtraHeaders ("Content-Type: application/json");

    {
        const juce::ScopedLock sl (requestLock);
        if (shouldStop())
            return false;
        currentRequest = &request;
    }

    bool accepted = request.connect (nullptr);
    const int status = request.getStatusCode();

    {
        const juce::ScopedLock sl (requestLock);
        accepted = accepted && !request.isError();
        currentRequest = nullptr;
    }

    return accepted && status >= 200 && status < 300;
}

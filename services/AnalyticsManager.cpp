/*
 * Sends usage events from a low-priority background thread. trackEvent queues an event under
 * queueLock and signals wakeEvent; run then swaps out the whole queue and re-reads the settings
 * before each send. Each event is posted as JSON to the configured host. Consent is checked when
 * an event is queued and again before each send; when consent is gone, the queue is emptied into
 * droppedEvents. The destructor sets shuttingDown, wakes the thread and cancels the request in
 * flight under requestLock, then calls stopThread.
 */
#include "services/AnalyticsManager.h"
#include "services/ServiceHttp.h"
#include "services/SettingsStore.h"

namespace
{
    // JUCE writes U+0007 as "\a", which is not JSON (a collector drops the whole event); every
    // other control character already leaves as \u00XX. Escapes come in pairs, so a backslash
    // always starts one.
    juce::String withStandardEscapes (const juce::String& json)
    {
        // The common case has no "\a" and is returned without rebuilding the string.
        if (!json.contains ("\\a"))
            return json;

        juce::MemoryOutputStream out;

        for (auto p = json.getCharPointer(); !p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            // Each escape is copied as a pair, so a "\\" followed by "a" is not mistaken for "\a".
            // A backslash at the very end has no partner and is copied alone.
            if (c == '\\' && !p.isEmpty())
            {
                const auto escaped = p.getAndAdvance();
                if (escaped == 'a')
                    out << "\\u0007";
                else
                    out << "\\" << juce::String::charToString (escaped);
                continue;
            }

            out << juce::String::charToString (c);
        }

        return out.toUTF8();
    }
} // namespace

AnalyticsManager::AnalyticsManager()
    : juce::Thread ("AnalyticsManager")
{
    startThread (juce::Thread::Priority::low);
    trackEvent (AnalyticsEvent::pluginLoaded (JucePlugin_VersionString, juce::SystemStats::getOperatingSystemType(),
                                              juce::PluginHostType::jucePlugInClientCurrentWrapperType));
}

AnalyticsManager::~AnalyticsManager()
{
    // The flag and the signal let a run that is waiting return at once. The cancel happens under
    // requestLock, so a send either sees shouldStop before it registers its request or is
    // cancelled here.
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
    // Without consent, nothing is queued, and events already waiting are dropped and counted.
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

    // The count covers both the events taken from the queue and the unsent remainder of a batch
    // that run passes in.
    droppedEvents.fetch_add (alreadyDropped + (int) dropped.size(), std::memory_order_relaxed);
}

void AnalyticsManager::run()
{
    while (!shouldStop())
    {
        // The wait has no timeout, so the thread sleeps until trackEvent or the destructor
        // signals.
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
            // One settings read per send, and a stop check right after it: each read can wait
            // for another process holding the settings lock.
            const auto settings = loadAnalyticsSettings();

            if (shouldStop())
                return;

            // With a batch of 5 and consent lost at i = 2, the 3 unsent events are counted, plus
            // anything queued since the swap.
            if (!settings.consent)
            {
                dropQueued ((int) (batch.size() - i));
                break;
            }

            send (batch[i], settings);
        }
    }
}

juce::String AnalyticsManager::getOrCreateClientId()
{
    return loadOrCreateAnalyticsClientId();
}

// The body has the shape {"client_id": …, "events": [{"name": …, "params": {…}}]}, with one event
// per request and each parameter as a string.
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

    return withStandardEscapes (juce::JSON::toString (juce::var (root.release())));
}

bool AnalyticsManager::sendEvent (const AnalyticsEvent& event)
{
    auto settings = loadAnalyticsSettings();

    // A client id missing from the settings is loaded or created here. run calls send directly,
    // with the id exactly as loaded.
    if (settings.clientId.isEmpty())
        settings.clientId = getOrCreateClientId();

    return !shouldStop() && send (event, settings);
}

bool AnalyticsManager::send (const AnalyticsEvent& event, const AnalyticsSettings& settings)
{
    // If the host is not allowed or the measurement id or secret is empty, no request is made and
    // the send counts as failed.
    if (!ServiceHttp::isAllowedHostAddress (settings.host) || settings.measurementId.isEmpty() ||
        settings.apiSecret.isEmpty())
        return false;

    const auto body = buildRequestBody (settings.clientId, event);

    const auto url = juce::URL (settings.host + collectPath)
                         .withParameter ("measurement_id", settings.measurementId)
                         .withParameter ("api_secret", settings.apiSecret)
                         .withPOSTData (juce::MemoryBlock (body.toRawUTF8(), body.getNumBytesAsUTF8()));

    // The secret travels only in this request; it is never logged, and redirects, which could
    // carry it elsewhere, are not followed.
    juce::WebInputStream request (url, false);
    request.withConnectionTimeout (ServiceHttp::connectionTimeoutMs)
        .withNumRedirectsToFollow (0)
        .withExtraHeaders ("Content-Type: application/json");

    {
        const juce::ScopedLock sl (requestLock);
        // The shouldStop check and the registration share the lock with the destructor's cancel,
        // so a request cannot start unseen after shutdown begins.
        if (shouldStop())
            return false;
        currentRequest = &request;
    }

    // connect blocks until the server replies, the timeout expires or the destructor cancels the
    // request.
    bool accepted = request.connect (nullptr);
    const int status = request.getStatusCode();

    {
        const juce::ScopedLock sl (requestLock);
        accepted = accepted && !request.isError();
        currentRequest = nullptr;
    }

    // The send succeeds only with a connection that ended without error and a 2xx status.
    return accepted && status >= 200 && status < 300;
}

/*
 * Tests the analytics events and the manager that posts them over HTTP. Each fixture test starts a
 * LoopbackHttpServer inside a TemporaryHome and points the host, measurement id and API secret
 * settings at it. It then creates an AnalyticsManager, which queues a plugin_loaded event itself
 * and sends events from its own thread only while consent is set. The checks cover consent gating,
 * request order and format, dropping queued events when consent is withdrawn, a direct send's
 * result, destructor time against a hanging server, and escaping of control characters.
 */
#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "MessagePump.h"
#include "TemporaryHome.h"

#include "services/AnalyticsManager.h"
#include "services/InputCheck.h"
#include "services/SettingsStore.h"

#include <gtest/gtest.h>

namespace
{
    using Request = LoopbackHttpServer::Request;
    using Response = LoopbackHttpServer::Response;

    constexpr const char* testMeasurementId = "G-TEST0001";
    constexpr const char* testApiSecret = "s3cret-for-tests";

    // Writes one settings key through useSettings.
    void setKey (const char* key, const juce::var& value)
    {
        useSettings ([&] (juce::PropertiesFile& s) { s.setValue (key, value); });
    }

    bool isClientId (const juce::String& id)
    {
        // A client id is exactly 32 lowercase hexadecimal characters; uppercase or any other
        // length fails.
        return id.length() == 32 && id.containsOnly ("0123456789abcdef");
    }

    class AnalyticsManagerTest : public ::testing::Test
    {
    protected:
        // Replacing the pointer destroys any previous server. Every test calls this before
        // creating its manager, so the manager sees this server's URL with the test id and secret.
        void serve (LoopbackHttpServer::Handler handler)
        {
            server = std::make_unique<LoopbackHttpServer> (std::move (handler));
            setKey (SettingsKeys::analyticsHost, server->getBaseUrl());
            setKey (SettingsKeys::analyticsMeasurementId, testMeasurementId);
            setKey (SettingsKeys::analyticsApiSecret, testApiSecret);
        }

        void serveAccepting()
        {
            // Answers every request with 204 and an empty body.
            serve ([] (const Request&) { return Response::text (204, "", "text/plain"); });
        }

        // Declared first, so it is destroyed last, after the server and gate.
        TemporaryHome home;
        juce::WaitableEvent gate; // outlives the server, which may be waiting on it
        std::unique_ptr<LoopbackHttpServer> server;
    };
} // namespace

TEST (AnalyticsEvents, NamesAndParameters)
{
    struct Case
    {
        AnalyticsEvent event;
        const char* name;
        const char* mode; // nullptr: no "mode" parameter expected
        const char* message;
    };

    // Any view mode other than 0 reads as Oscilloscope, and channel modes outside 0..2 fall back
    // to Mid/Side.
    const Case cases[] = {
        {AnalyticsEvent::viewModeChanged (0), "view_mode_changed", "Spectrum", "view mode 0"},
        {AnalyticsEvent::viewModeChanged (1), "view_mode_changed", "Oscilloscope", "view mode 1"},
        {AnalyticsEvent::viewModeChanged (2), "view_mode_changed", "Oscilloscope", "view mode 2 is not spectrum"},
        {AnalyticsEvent::channelModeChanged (0), "channel_mode_changed", "Mid/Side", "channel mode 0"},
        {AnalyticsEvent::channelModeChanged (1), "channel_mode_changed", "Left/Right", "channel mode 1"},
        {AnalyticsEvent::channelModeChanged (2), "channel_mode_changed", "Tonal/Transient", "channel mode 2"},
        {AnalyticsEvent::channelModeChanged (7), "channel_mode_changed", "Mid/Side", "channel mode 7 falls back"},
        {AnalyticsEvent::editorOpened(), "editor_opened", nullptr, "no parameters"},
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.event.name, c.name) << c.message;
        // Events without a mode must carry no parameters at all.
        if (c.mode != nullptr)
            EXPECT_EQ (c.event.params["mode"], c.mode) << c.message;
        else
            EXPECT_EQ (c.event.params.size(), 0) << c.message;
    }

    const auto loaded =
        AnalyticsEvent::pluginLoaded ("1.1.0", juce::SystemStats::Windows11, juce::AudioProcessor::wrapperType_VST3);
    EXPECT_EQ (loaded.name, "plugin_loaded");
    // Keys and values come back in insertion order, so the joined strings fix both order and
    // content.
    EXPECT_EQ (loaded.params.getAllKeys().joinIntoString (","), "version,os,format");
    EXPECT_EQ (loaded.params.getAllValues().joinIntoString (","), "1.1.0,Windows 11,VST3");
    // Unlisted systems and wrapper types map to fallback names.
    EXPECT_EQ (AnalyticsEvent::osName (juce::SystemStats::Linux), "Unknown OS");
    EXPECT_EQ (AnalyticsEvent::formatName (juce::AudioProcessor::wrapperType_Standalone), "Standalone");
    EXPECT_EQ (AnalyticsEvent::formatName (juce::AudioProcessor::wrapperType_Undefined), "Unknown");

    EXPECT_EQ (AnalyticsEvent::presetSaved ("My Mix").params["name"], "My Mix");
    EXPECT_EQ (AnalyticsEvent::presetLoaded ("Init").name, "preset_loaded");
}

TEST_F (AnalyticsManagerTest, WithoutConsentNothingIsSentOrStored)
{
    serveAccepting();

    {
        AnalyticsManager manager;
        EXPECT_EQ (manager.getThreadName(), "AnalyticsManager");
        manager.trackEvent (AnalyticsEvent::editorOpened());
        manager.trackEvent (AnalyticsEvent::viewModeChanged (1));
    }

    // Without consent, no request reaches the server and no client id is stored, even after the
    // manager is destroyed.
    EXPECT_EQ (server->getNumRequests(), 0);
    EXPECT_EQ (loadAnalyticsClientId(), "");
}

TEST_F (AnalyticsManagerTest, EventsArePostedInOrderWithOneClientId)
{
    serveAccepting();
    setAnalyticsConsent (true);

    std::vector<AnalyticsEvent> expected;
    {
        AnalyticsManager manager; // queues "plugin_loaded" itself
        // Built from the same version, OS and wrapper type, so it must match the manager's own
        // plugin_loaded event exactly.
        expected.push_back (AnalyticsEvent::pluginLoaded (JucePlugin_VersionString,
                                                          juce::SystemStats::getOperatingSystemType(),
                                                          juce::PluginHostType::jucePlugInClientCurrentWrapperType));

        // The quoted preset name exercises string escaping in both the exact body comparison and
        // the JSON parse below.
        for (const auto& event : {AnalyticsEvent::editorOpened(), AnalyticsEvent::viewModeChanged (1),
                                  AnalyticsEvent::channelModeChanged (2), AnalyticsEvent::presetSaved ("Drums \"Bus\""),
                                  AnalyticsEvent::presetLoaded ("Init")})
        {
            manager.trackEvent (event);
            expected.push_back (event);
        }

        // Waits for all six requests while the manager is alive, so the checks below don't depend
        // on what its destructor does with unsent events.
        ASSERT_TRUE (pumpUntil ([&] { return server->getNumRequests() == (int) expected.size(); }));
    }

    // Stored once sending is allowed; every request body must carry this same id.
    const auto clientId = loadAnalyticsClientId();
    EXPECT_TRUE (isClientId (clientId)) << clientId;

    const auto requests = server->getRequests();
    ASSERT_EQ (requests.size(), expected.size());

    for (size_t i = 0; i < requests.size(); ++i)
    {
        const auto& request = requests[i];
        SCOPED_TRACE (expected[i].name);

        EXPECT_EQ (request.method, "POST");
        EXPECT_EQ (request.path, AnalyticsManager::collectPath);
        // The measurement id and secret travel in the query string, not the body.
        EXPECT_EQ (request.query,
                   juce::String ("measurement_id=") + testMeasurementId + "&api_secret=" + testApiSecret);
        EXPECT_EQ (request.headers["Content-Type"], "application/json");

        // The body is the JSON object alone, exactly as built for this client id and event.
        EXPECT_EQ (request.bodyText(), AnalyticsManager::buildRequestBody (clientId, expected[i]));

        const auto body = juce::JSON::parse (request.bodyText());
        EXPECT_EQ (body["client_id"].toString(), clientId);
        ASSERT_EQ (body["events"].size(), 1);
        const auto event = body["events"][0];
        EXPECT_EQ (event["name"].toString(), expected[i].name);

        auto* params = event["params"].getDynamicObject();
        ASSERT_NE (params, nullptr) << "params must be an object, even when empty";
        ASSERT_EQ (params->getProperties().size(), expected[i].params.size());
        // The parsed properties must follow the event's insertion order, key and value alike.
        for (int p = 0; p < params->getProperties().size(); ++p)
        {
            EXPECT_EQ (params->getProperties().getName (p).toString(), expected[i].params.getAllKeys()[p]);
            EXPECT_EQ (params->getProperties().getValueAt (p).toString(), expected[i].params.getAllValues()[p]);
        }
    }

    const auto first = juce::JSON::parse (requests.front().bodyText());
    EXPECT_EQ (first["events"][0]["params"]["version"].toString(), "1.1.0");
}

TEST_F (AnalyticsManagerTest, WithdrawnConsentDropsQueuedEvents)
{
    // Each response is held until gate is signalled, keeping the first request in flight while
    // more events are queued.
    serve (
        [this] (const Request&)
        {
            auto response = Response::text (204, "", "text/plain");
            response.releaseGate = &gate;
            return response;
        });
    setAnalyticsConsent (true);

    {
        AnalyticsManager manager;
        ASSERT_TRUE (pumpUntil ([&] { return server->getNumRequests() == 1; })); // "plugin_loaded", held

        manager.trackEvent (AnalyticsEvent::editorOpened());
        manager.trackEvent (AnalyticsEvent::viewModeChanged (1));
        // Consent is withdrawn while the first request is held, so when the gate opens the two
        // queued events must be counted as dropped instead of sent.
        setAnalyticsConsent (false);
        gate.signal();

        ASSERT_TRUE (pumpUntil ([&] { return manager.getNumDroppedEvents() == 2; }));
    }

    // Only the held plugin_loaded request ever reached the server.
    EXPECT_EQ (server->getNumRequests(), 1);
}

TEST_F (AnalyticsManagerTest, SendReportsOnlyAcceptedRequests)
{
    struct Case
    {
        const char* message;
        int status;
        bool nothingListening;
        bool expected;
    };

    const Case cases[] = {
        {"204 accepted", 204, false, true},
        {"500 refused", 500, false, false},
        {"nothing listening (curl still 'connects')", 204, true, false},
    };

    for (const auto& c : cases)
    {
        const int status = c.status;
        // Each case replaces the server with one answering the case's status and a "{}" body.
        serve ([status] (const Request&) { return Response::text (status, "{}"); });
        if (c.nothingListening)
            server->stop();

        AnalyticsManager manager; // without consent its own thread stays idle
        // sendEvent reports the outcome directly: true only for the accepted 204, false for 500 or
        // no answer.
        EXPECT_EQ (manager.sendEvent (AnalyticsEvent::editorOpened()), c.expected) << c.message;
    }
}

TEST_F (AnalyticsManagerTest, HangingServerDoesNotHoldTheDestructor)
{
    serve ([] (const Request&) { return Response::hanging(); });
    setAnalyticsConsent (true);

    auto manager = std::make_unique<AnalyticsManager>();
    // The plugin_loaded request is open before two more events queue behind it.
    ASSERT_TRUE (pumpUntil ([&] { return server->getNumRequests() == 1; }));
    manager->trackEvent (AnalyticsEvent::editorOpened());
    manager->trackEvent (AnalyticsEvent::viewModeChanged (0));

    // Captures log output during destruction, so a forced thread kill would appear in its text.
    LogCapture log;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Destruction must cancel the open request rather than wait for the server.
    manager.reset();
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

    std::cout << "AnalyticsManager destructor with a hanging request: " << seconds << " s" << std::endl;

    // Cancelling returns within about a second; the server alone would hold the request for 5 s,
    // and stopThread would kill the thread after 2 s.
    EXPECT_LT (seconds, 3.5);
    EXPECT_FALSE (log.getText().contains ("killing thread")) << log.getText();
    EXPECT_EQ (server->getNumRequests(), 1); // the queued events were never sent
}

TEST (AnalyticsEvents, ControlCharactersLeaveAsStandardJson)
{
    // JUCE writes U+0007 as "\a"; a backslash before an 'a' must stay as it is.
    juce::String name = "a\\a";
    // Appends every control character from U+0001 to U+001F after the literal a, backslash, a.
    for (juce::juce_wchar c = 1; c < 0x20; ++c)
        name += juce::String::charToString (c);

    const auto body = AnalyticsManager::buildRequestBody ("id", AnalyticsEvent::presetSaved (name));
    // Parsed with the project's own parser under the given limits; a body that isn't valid JSON
    // yields no value.
    const auto parsed = InputCheck::parseJson (body, {1 << 16, 8});

    ASSERT_TRUE (parsed.has_value()) << body;
    EXPECT_EQ ((*parsed)["events"][0]["params"]["name"].toString(), name);
    EXPECT_TRUE (body.contains ("\\u0007")) << body;
}

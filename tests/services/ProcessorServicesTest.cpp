/*
 * Checks that building the audio processor starts an update check and an analytics send against a
 * local HTTP server, that opening the editor sends one more event, and that destroying the
 * processor returns quickly while both requests hang. The fixture's serve() starts the server and
 * writes settings that send both services to it. It must run before the processor is built.
 * countRequests and eventName read back the requests the server has recorded, so each test waits
 * on them with pumpUntil.
 */
#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "MessagePump.h"
#include "TemporaryHome.h"

#include "engine/VornalisAudioProcessor.h"
#include "services/SettingsStore.h"

#include <gtest/gtest.h>

namespace
{
    using Request = LoopbackHttpServer::Request;
    using Response = LoopbackHttpServer::Response;

    class ProcessorServicesTest : public ::testing::Test
    {
    protected:
        // Replaces any earlier server, then stores its URL as both the web and the analytics host,
        // so GET and POST traffic both land on this one server.
        void serve (LoopbackHttpServer::Handler handler)
        {
            server = std::make_unique<LoopbackHttpServer> (std::move (handler));
            useSettings (
                [this] (juce::PropertiesFile& s)
                {
                    s.setValue (SettingsKeys::webHost, server->getBaseUrl());
                    s.setValue (SettingsKeys::analyticsHost, server->getBaseUrl());
                    // With consent on and this old last-check value, the processor's constructor
                    // is expected to send both a GET and a POST, as the tests below assert.
                    s.setValue (SettingsKeys::lastUpdateCheckDate, "2000-01-01");
                    s.setValue (SettingsKeys::analyticsConsent, true);
                });
        }

        int countRequests (const juce::String& method) const
        {
            int n = 0;
            for (const auto& r : server->getRequests())
                n += r.method == method ? 1 : 0;
            return n;
        }

        // Counts only POSTs and returns the first event name in the index-th one, so index 1 skips
        // the first POST. If fewer POSTs exist, it returns an empty String.
        juce::String eventName (int index) const
        {
            int seen = 0;
            for (const auto& r : server->getRequests())
                if (r.method == "POST" && seen++ == index)
                    return juce::JSON::parse (r.bodyText())["events"][0]["name"].toString();
            return {};
        }

        TemporaryHome home;
        std::unique_ptr<LoopbackHttpServer> server;
    };
} // namespace

TEST_F (ProcessorServicesTest, ConstructionStartsBothServicesAndEditorIsTracked)
{
    serve (
        [] (const Request& r)
        {
            // GET gets version JSON. Every other method gets an empty 204.
            return r.method == "GET" ? Response::text (200, "{ \"version\": \"1.2.0\" }")
                                     : Response::text (204, "", "text/plain");
        });

    {
        VornalisAudioProcessor processor;
        ASSERT_NE (processor.analytics, nullptr);
        ASSERT_TRUE (pumpUntil ([&] { return countRequests ("GET") == 1 && countRequests ("POST") == 1; }));
        EXPECT_EQ (eventName (0), "plugin_loaded");
        // The version from the GET body is expected to reach the store, and from there the
        // checker's cached update.
        ASSERT_TRUE (pumpUntil ([&] { return loadLatestKnownVersion() == "1.2.0"; }));
        EXPECT_TRUE (processor.updateChecker.hasCachedUpdate());

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        // The second POST comes from creating the editor alone.
        ASSERT_TRUE (pumpUntil ([&] { return countRequests ("POST") == 2; }));
        EXPECT_EQ (eventName (1), "editor_opened");
    }

    // Read after the processor and editor are destroyed: opening the editor did not start a second
    // GET.
    EXPECT_EQ (countRequests ("GET"), 1);
}

TEST_F (ProcessorServicesTest, DestructionCancelsBothHangingRequests)
{
    // Every request hangs, so the destructor runs while both services are still inside a request.
    serve ([] (const Request&) { return Response::hanging(); });

    auto processor = std::make_unique<VornalisAudioProcessor>();
    ASSERT_TRUE (pumpUntil ([&] { return countRequests ("GET") == 1 && countRequests ("POST") == 1; }));

    // Created before the reset so that anything logged during destruction is captured.
    LogCapture log;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    processor.reset();
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

    std::cout << "Processor destructor with two hanging requests: " << seconds << " s" << std::endl;

    // Both services cancel in turn; each alone would otherwise wait 5 s for its request.
    EXPECT_LT (seconds, 5.0);
    EXPECT_FALSE (log.getText().contains ("killing thread")) << log.getText();
    // The hanging GET was cancelled, so no version was stored.
    EXPECT_EQ (loadLatestKnownVersion(), "");
}

/*
 * Tests the update checker against a loopback HTTP server whose handler each test chooses; serve
 * points the webHost setting at that server before a checker is built. A check runs on the
 * checker's own thread. Tests pump the message loop until that thread stops and any posted
 * completion is delivered, then inspect the server's request log, a Completion record and the
 * stored last-check date and latest version. Static tests cover version comparison and the
 * accepted version syntax; table-driven tests cover due checks, rejected answers, and a destructor
 * that must not wait for a stalled server.
 */
#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "MessagePump.h"
#include "TemporaryHome.h"

#include "services/SettingsStore.h"
#include "services/UpdateChecker.h"

#include <gtest/gtest.h>

namespace
{
    using Request = LoopbackHttpServer::Request;
    using Response = LoopbackHttpServer::Response;
    using Handler = LoopbackHttpServer::Handler;

    // The version the checker compares fetched versions against: 1.2 counts as newer, 1.0.9 as
    // older.
    constexpr const char* runningVersion = "1.1.0";
    // A past date, so a check is due whenever this is the stored last-check date.
    constexpr const char* staleDate = "2000-01-01";

    // Declares 100 bytes more than it sends, so the client sees the body end before its stated
    // length.
    Response cutOff (const juce::String& body)
    {
        auto response = Response::text (200, body);
        response.declaredLength = body.length() + 100;
        return response;
    }

    Handler always (Response response)
    {
        // The response is captured by value, so every request gets an identical copy.
        return [response] (const Request&) { return response; };
    }

    Response versionDocument (const juce::String& versionJson)
    {
        // versionJson is inserted raw: callers add quotes for a string and pass numbers or
        // booleans bare.
        return Response::text (200, "{ \"name\": \"Vornalis\", \"version\": " + versionJson + " }");
    }

    void setKey (const char* key, const juce::var& value)
    {
        // Writes the raw value through useSettings, bypassing the typed savers, so tests can store
        // values the savers would never produce.
        useSettings ([&] (juce::PropertiesFile& s) { s.setValue (key, value); });
    }

    // Records what the completion callback received and whether it ran on the message thread.
    struct Completion
    {
        int calls = 0;
        juce::String version;
        bool updateAvailable = false;
        bool onMessageThread = false;
    };

    class UpdateCheckerTest : public ::testing::Test
    {
    protected:
        void serve (Handler handler)
        {
            // Replacing the server gives each case an empty request log. webHost is set after the
            // case has deleted the settings file, so it survives.
            server = std::make_unique<LoopbackHttpServer> (std::move (handler));
            setKey (SettingsKeys::webHost, server->getBaseUrl());
        }

        static void watch (UpdateChecker& checker, Completion& completion)
        {
            // completion is captured by reference, so it must outlive the checker and the pumping
            // that delivers posted callbacks.
            checker.setOnCheckComplete (
                [&completion] (const juce::String& version, bool available)
                {
                    ++completion.calls;
                    completion.version = version;
                    completion.updateAvailable = available;
                    completion.onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
                });
        }

        // Waits for the check to end, then delivers any completion it posted.
        static void finish (UpdateChecker& checker)
        {
            // Fails the test if pumpUntil reports the thread never stopped.
            ASSERT_TRUE (pumpUntil ([&] { return !checker.isThreadRunning(); }));
            // A callback posted just before the thread ended is delivered during this short
            // dispatch.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }

        // Declared before server, so the server is torn down first and HOME is restored last.
        TemporaryHome home;
        std::unique_ptr<LoopbackHttpServer> server;
    };
} // namespace

TEST (UpdateCheckerVersions, CompareComponentByComponent)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
        const char* message;
    };

    const Case cases[] = {
        {"1.1", "1.1.0", 0, "missing components count as 0"},
        {"1.10.0", "1.9.9", 1, "components compare as numbers, not text"},
        {"2", "1.99", 1, "first component decides"},
        {"", "1.1.0", -1, "empty is oldest"},
        {"1.1.0-beta", "1.1.0", 0, "a suffix reads as the number before it"},
        {"a1.2", "1.1", -1, "a leading letter reads as 0"},
        {"1.2.0", "1.1.9", 1, "newer minor"},
    };

    for (const auto& c : cases)
    {
        // Each case is also checked with its arguments swapped, so the comparison must return
        // exactly the negated result.
        EXPECT_EQ (UpdateChecker::compareVersions (c.a, c.b), c.expected) << c.message;
        EXPECT_EQ (UpdateChecker::compareVersions (c.b, c.a), -c.expected) << c.message << " (swapped)";
    }
}

TEST (UpdateCheckerVersions, AcceptsOnlyOneToFourNumbers)
{
    for (auto* good : {"1", "1.2", "1.1.0", "10.20.30.40", "0.0.1"})
        EXPECT_TRUE (UpdateChecker::isAcceptableVersion (good)) << good;

    // Rejected: empty or blank text, empty components, more than four components, letters, a sign,
    // surrounding or inner punctuation, an over-long number and markup.
    for (auto* bad :
         {"", " ", "1..2", ".1", "1.", "1.2.3.4.5", "1.2.x", "v1.2", "-1.2", "1.2 ", "1,2", "1234567890", "<b>9</b>"})
        EXPECT_FALSE (UpdateChecker::isAcceptableVersion (bad)) << "'" << bad << "'";
}

TEST_F (UpdateCheckerTest, CachedVersionQueries)
{
    struct Case
    {
        const char* stored;
        const char* expectedKnown;
        bool expectedUpdate;
        const char* message;
    };

    const Case cases[] = {
        {nullptr, "", false, "nothing stored"},
        {"1.1.0", "1.1.0", false, "stored equals running"},
        {"1.2", "1.2", true, "stored is newer"},
        {"1.0.9", "1.0.9", false, "stored is older"},
        {"9.9.9 <a href=x>", "", false, "stored text that is not a version is never shown"},
    };

    // The file is not cleared between rows, so each stored value replaces the last; the first row
    // runs before anything is stored.
    for (const auto& c : cases)
    {
        if (c.stored != nullptr)
            setKey (SettingsKeys::latestKnownVersion, c.stored);

        UpdateChecker checker (runningVersion);
        EXPECT_EQ (checker.getLatestKnownVersion(), juce::String (c.expectedKnown)) << c.message;
        EXPECT_EQ (checker.hasCachedUpdate(), c.expectedUpdate) << c.message;
    }
}

TEST_F (UpdateCheckerTest, DueCheckMakesOneGetStoresBothKeysAndReportsOnMessageThread)
{
    struct Case
    {
        const char* lastCheck; // nullptr: key absent
        Handler handler;
        const char* expectedVersion;
        bool expectedUpdate;
        int expectedRequests;
        const char* message;
    };

    // The redirect row expects two requests: the original path and then the redirect target.
    const Case cases[] = {
        {staleDate, always (versionDocument ("\"1.2.0\"")), "1.2.0", true, 1, "newer version, earlier date"},
        {nullptr, always (versionDocument ("\"1.1.0\"")), "1.1.0", false, 1, "same version, never checked"},
        {"2999-12-31", always (versionDocument ("\"1.0.9\"")), "1.0.9", false, 1, "older version, later date"},
        {staleDate, always (versionDocument ("\" 1.3 \"")), "1.3", true, 1, "blanks around the version"},
        {staleDate, always (versionDocument ("2")), "2", true, 1, "a number in its JSON text form"},
        {staleDate,
         [] (const Request& r)
         { return r.path == "/moved.json" ? versionDocument ("\"1.4\"") : Response::redirect (302, "/moved.json"); },
         "1.4", true, 2, "redirect within the loopback host is followed"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        // Each row starts without a file, so the checker has no cached version and the row's
        // lastCheck alone decides the date.
        getSettingsFile().deleteFile();
        serve (c.handler);
        if (c.lastCheck != nullptr)
            setKey (SettingsKeys::lastUpdateCheckDate, c.lastCheck);

        Completion completion;
        {
            UpdateChecker checker (runningVersion);
            watch (checker, completion);
            checker.checkIfDue();
            ASSERT_TRUE (pumpUntil ([&] { return completion.calls > 0; }));

            // A second call on the same checker never starts another check.
            checker.checkIfDue();
            finish (checker);
        }

        // Read after the checker is destroyed, so no request can still be in flight.
        const auto requests = server->getRequests();
        ASSERT_EQ ((int) requests.size(), c.expectedRequests);
        EXPECT_EQ (requests.front().method, "GET");
        EXPECT_EQ (requests.front().path, UpdateChecker::versionDocumentPath);

        EXPECT_EQ (completion.calls, 1);
        EXPECT_TRUE (completion.onMessageThread);
        EXPECT_EQ (completion.version, juce::String (c.expectedVersion));
        EXPECT_EQ (completion.updateAvailable, c.expectedUpdate);

        // A successful check stores today's date and the fetched version, whatever the previous
        // date was.
        EXPECT_EQ (loadLastUpdateCheckDate(), todayString());
        EXPECT_EQ (loadLatestKnownVersion(), juce::String (c.expectedVersion));
    }
}

TEST_F (UpdateCheckerTest, TodaysDateStartsNothing)
{
    // A started check would hang on this server, so a running thread could not go unnoticed.
    serve (always (Response::hanging()));
    // Today's date makes the check not due.
    setKey (SettingsKeys::lastUpdateCheckDate, todayString());

    {
        UpdateChecker checker (runningVersion);
        EXPECT_EQ (checker.getThreadName(), "Vornalis UpdateChecker");
        checker.checkIfDue();
        // Checked straight after the call: with a hanging server, a started thread would still be
        // running here.
        EXPECT_FALSE (checker.isThreadRunning());
    }

    EXPECT_EQ (server->getNumRequests(), 0);
    EXPECT_EQ (loadLatestKnownVersion(), "");
}

TEST_F (UpdateCheckerTest, RejectedAnswersStoreNothingAndReportNothing)
{
    // The padding alone is maxDocumentBytes long, so the whole document is larger than the cap.
    const juce::String oversized = "{ \"version\": \"9.9.9\", \"pad\": \"" +
                                   juce::String::repeatedString ("x", UpdateChecker::maxDocumentBytes) + "\" }";

    struct Case
    {
        const char* message;
        Handler handler;
        int expectedRequests;
        juce::String webHost = {}; // empty: the test server
        bool nothingListening = false;
    };

    // Rows with zero expected requests are rejected before any request is sent: nothing listening,
    // an http host that is not loopback, and a host with a path. The redirect loop row expects six
    // requests before the checker gives up.
    const Case cases[] = {
        {"nothing listening (curl still 'connects')", always (versionDocument ("\"9.9.9\"")), 0, {}, true},
        {"404 without a body", always (Response::text (404, "", "text/plain")), 1},
        {"404 with a JSON body", always (Response::text (404, "{ \"version\": \"9.9.9\" }")), 1},
        {"500 with a JSON body", always (Response::text (500, "{ \"version\": \"9.9.9\" }")), 1},
        {"204 with no content", always (Response::text (204, "")), 1},
        {"garbage", always (Response::text (200, "<html>\x01\x02 not json", "text/html")), 1},
        {"JSON that is not an object", always (Response::text (200, "[ \"9.9.9\" ]")), 1},
        {"object without a version", always (Response::text (200, "{ \"latest\": \"9.9.9\" }")), 1},
        {"blank version", always (versionDocument ("\"   \"")), 1},
        {"five components", always (versionDocument ("\"1.2.3.4.5\"")), 1},
        {"letters in the version", always (versionDocument ("\"1.2.x\"")), 1},
        {"markup as the version", always (versionDocument ("\"<b>9</b>\"")), 1},
        {"boolean version", always (versionDocument ("true")), 1},
        {"oversized document", always (Response::text (200, oversized)), 1},
        // Within the size cap, yet deep enough to overflow a recursive reader's stack.
        {"65 536 nested arrays", always (Response::text (200, juce::String::repeatedString ("[", 65536))), 1},
        {"nested object", always (Response::text (200, "{ \"version\": \"9.9.9\", \"x\": {} }")), 1},
        {"ten-digit exponent", always (versionDocument ("1e1000000000")), 1},
        {"repeated version", always (Response::text (200, "{ \"version\": \"1.0\", \"version\": \"9.9.9\" }")), 1},
        {"lone surrogate in the version", always (versionDocument ("\"9.9.9\\ud800\"")), 1},
        {"document cut off before its length", always (cutOff ("{ \"version\": \"9.9.9\" }")), 1},
        {"redirect to plain http elsewhere", always (Response::redirect (302, "http://example.invalid/v.json")), 1},
        {"redirect loop ends", always (Response::redirect (307, UpdateChecker::versionDocumentPath)), 6},
        {"http host that is not loopback", always (versionDocument ("\"9.9.9\"")), 0, "http://example.invalid"},
        {"host with a path", always (versionDocument ("\"9.9.9\"")), 0, "http://127.0.0.1:1/x?"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        getSettingsFile().deleteFile();
        serve (c.handler);
        // A stale date makes the check due; the later check that it is unchanged shows a rejected
        // answer records no date.
        setKey (SettingsKeys::lastUpdateCheckDate, staleDate);

        if (c.webHost.isNotEmpty())
            setKey (SettingsKeys::webHost, c.webHost);

        if (c.nothingListening)
            server->stop();

        Completion completion;
        {
            UpdateChecker checker (runningVersion);
            watch (checker, completion);
            checker.checkIfDue();
            finish (checker);
        }

        EXPECT_EQ (server->getNumRequests(), c.expectedRequests);
        EXPECT_EQ (completion.calls, 0);
        EXPECT_EQ (loadLastUpdateCheckDate(), staleDate);
        EXPECT_EQ (loadLatestKnownVersion(), "");
    }
}

TEST_F (UpdateCheckerTest, HangingServerDoesNotHoldTheDestructor)
{
    struct Case
    {
        const char* message;
        Response response;
    };

    const Case cases[] = {
        {"no answer at all", Response::hanging()},
        {"answer stalls inside the body", Response::stalled ("{ \"version\": ")},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        serve (always (c.response));
        setKey (SettingsKeys::lastUpdateCheckDate, staleDate);

        Completion completion;
        // Held in a unique_ptr, so reset() runs the destructor at a point the test can time.
        auto checker = std::make_unique<UpdateChecker> (runningVersion);
        watch (*checker, completion);
        checker->checkIfDue();
        // Waits until the request reaches the server, so the destructor has to cancel a request
        // that is in flight.
        ASSERT_TRUE (pumpUntil ([&] { return server->getNumRequests() == 1; }));

        // Captures log output during destruction, where a forced thread kill would be reported.
        LogCapture log;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        checker.reset();
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

        std::cout << "UpdateChecker destructor, " << c.message << ": " << seconds << " s" << std::endl;

        // Cancelling returns within about a second; the server alone would hold the request for 5 s,
        // and stopThread would kill the thread after 2 s.
        EXPECT_LT (seconds, 3.5);
        EXPECT_FALSE (log.getText().contains ("killing thread")) << log.getText();
        // Pumps the message loop so any posted completion would be delivered; none may arrive from
        // a cancelled check.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (completion.calls, 0);
        EXPECT_EQ (loadLastUpdateCheckDate(), staleDate);
    }
}

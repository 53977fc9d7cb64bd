#include "services/AnalyticsManager.h"
#include "services/MessagePump.h"
#include "services/SettingsStore.h"
#include "services/TemporaryHome.h"
#include "services/UpdateChecker.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace
{
    // A loopback port that completes connections in its backlog but never answers: every request
    // made to it stays in flight until cancelled.
    class SilentListener final
    {
    public:
        SilentListener()
        {
            fd = ::socket (AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
            ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address));
            ::listen (fd, 16);
            socklen_t length = sizeof (address);
            ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length);
            port = ntohs (address.sin_port);
        }

        ~SilentListener() { ::close (fd); }

        juce::String getBaseUrl() const { return "http://127.0.0.1:" + juce::String (port); }

    private:
        int fd = -1;
        int port = 0;
    };

    void pointServicesAt (const juce::String& address)
    {
        useSettings (
            [&] (juce::PropertiesFile& s)
            {
                s.setValue (SettingsKeys::webHost, address);
                s.setValue (SettingsKeys::analyticsHost, address);
                s.setValue (SettingsKeys::lastUpdateCheckDate, "2000-01-01");
            });
    }
} // namespace

// Callers on two threads queue events while a third switches consent and the sender works through
// the queue; every request fails at once because nothing listens on the port.
TEST (OnlineServicesRace, TrackingWhileConsentChangesAndSenderRuns)
{
    constexpr int eventsPerThread = 40;
    TemporaryHome home;

    juce::String refusedAddress;
    {
        SilentListener closedSoon;
        refusedAddress = closedSoon.getBaseUrl();
    }
    pointServicesAt (refusedAddress);
    setAnalyticsConsent (true);

    AnalyticsManager manager;
    std::promise<void> start;
    const auto started = start.get_future().share();

    const auto caller = [&manager, started] (int viewMode)
    {
        started.wait();
        for (int i = 0; i < eventsPerThread; ++i)
            manager.trackEvent (AnalyticsEvent::viewModeChanged (viewMode));
    };

    std::thread first (caller, 0);
    std::thread second (caller, 1);
    std::thread consent (
        [started]
        {
            started.wait();
            for (int i = 0; i < eventsPerThread / 4; ++i)
                setAnalyticsConsent (i % 2 == 1);
        });

    start.set_value();
    first.join();
    second.join();
    consent.join();

    EXPECT_LE (manager.getNumDroppedEvents(), 2 * eventsPerThread + 1);
}

// Both services are torn down while their requests hang: the cancel from this thread meets the
// request running on the service's own thread.
TEST (OnlineServicesRace, TeardownCancelsHangingRequests)
{
    TemporaryHome home;
    SilentListener listener;
    pointServicesAt (listener.getBaseUrl());
    setAnalyticsConsent (true);

    for (int round = 0; round < 3; ++round)
    {
        auto checker = std::make_unique<UpdateChecker> ("1.1.0");
        auto manager = std::make_unique<AnalyticsManager>();
        checker->checkIfDue();
        manager->trackEvent (AnalyticsEvent::editorOpened());

        // Tear down at different moments: before, during and well into the requests.
        std::this_thread::yield();
        if (round > 0)
            juce::Thread::sleep (round * 100);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        checker.reset();
        manager.reset();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 5000.0) << "round " << round;
    }
}

// Another process holds the settings lock (in the user's own settings folder) while both services
// start and are torn down: every settings read waits for it. Once, five reads between two exit
// checks outlasted the 2 s stop timeout, JUCE killed the sender by force and the process aborted.
TEST (OnlineServicesRace, TeardownWhileAnotherProcessHoldsTheSettingsLock)
{
    TemporaryHome home;
    SilentListener listener;
    pointServicesAt (listener.getBaseUrl());
    setAnalyticsConsent (true);

    const auto lockFile = getSettingsFile().getSiblingFile ("Vornalis.settings.lock");
    const auto heldElsewhere = [&lockFile]
    {
        const int fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool held = ::flock (fd, LOCK_EX | LOCK_NB) != 0;
        ::close (fd);
        return held;
    };

    juce::ChildProcess holder;
    ASSERT_TRUE (holder.start (juce::StringArray{"flock", lockFile.getFullPathName(), "sleep", "30"}, 0));
    ASSERT_TRUE (pumpUntil (heldElsewhere));

    {
        AnalyticsManager analytics;
        UpdateChecker checker ("1.0.0");
        checker.checkIfDue();
        analytics.trackEvent (AnalyticsEvent::editorOpened());
    }

    holder.kill();
    SUCCEED() << "both threads stopped within their timeouts";
}

#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

// Once a day, asks the maker's web host for the latest published version on a background thread,
// stores the answer in the settings file and reports it on the message thread.
class UpdateChecker final : public juce::Thread, public juce::AsyncUpdater
{
public:
    using CheckCompleteCallback = std::function<void (const juce::String& latestVersion, bool updateAvailable)>;

    static constexpr const char* versionDocumentPath = "/plugins/vornalis/version.json";
    static constexpr int maxDocumentBytes = 64 * 1024;
    static constexpr int stopTimeoutMs = 2000;

    explicit UpdateChecker (const juce::String& currentVersion);
    ~UpdateChecker() override;

    // Starts the background check when the last successful one was not today. Only the first call
    // on a checker can start anything.
    void checkIfDue();

    // Message thread. An empty function removes the callback.
    void setOnCheckComplete (CheckCompleteCallback callback);

    // From the settings file: the version an earlier check stored, empty when there is none (or
    // when what is stored is not a version).
    juce::String getLatestKnownVersion() const;
    bool hasCachedUpdate() const;

    // -1 when a is older than b, 0 when equal, +1 when newer; missing components count as 0.
    static int compareVersions (const juce::String& a, const juce::String& b);

    // One to four dot-separated decimal numbers of at most nine digits each.
    static bool isAcceptableVersion (const juce::String& version);

    void run() override;
    void handleAsyncUpdate() override;

private:
    // The body of a 200 answer to the version document, following allowed redirects; false when
    // there is none, the host is not allowed, or the thread was told to exit.
    bool fetchVersionDocument (juce::MemoryBlock& body);

    const juce::String currentVersion;
    std::atomic<bool> checkStarted{false};

    juce::CriticalSection streamLock;
    juce::WebInputStream* currentStream = nullptr; // guarded by streamLock; owned by run

    juce::CriticalSection resultLock;
    juce::String latestVersion;   // guarded by resultLock
    bool updateAvailable = false; // guarded by resultLock

    juce::CriticalSection callbackLock;
    CheckCompleteCallback onCheckComplete; // guarded by callbackLock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
};

// Today's local date as "%Y-%m-%d".
juce::String todayString();

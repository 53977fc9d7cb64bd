/*
 * Runs at most one check per checker: checkIfDue starts the background thread when the stored
 * check date is not today. run fetches the version document from the stored web host, following
 * allowed redirects one by one, keeps only an acceptable version, stores it with today's date and
 * records the result under resultLock. triggerAsyncUpdate then hands delivery to the message
 * thread, where handleAsyncUpdate calls the callback. The open stream is published under
 * streamLock so the destructor can cancel a blocking connect or read before it stops the thread.
 */
#include "services/UpdateChecker.h"
#include "services/InputCheck.h"
#include "services/ServiceHttp.h"
#include "services/SettingsStore.h"

juce::String todayString()
{
    // Local time, compared as plain text with the stored date, so any stored text other than
    // today's date makes a check due.
    return juce::Time::getCurrentTime().formatted ("%Y-%m-%d");
}

UpdateChecker::UpdateChecker (const juce::String& version)
    : juce::Thread ("Vornalis UpdateChecker")
    , currentVersion (version)
{
}

UpdateChecker::~UpdateChecker()
{
    // Emptied first, so a delivery that still runs during teardown finds nothing to call.
    setOnCheckComplete ({});
    signalThreadShouldExit();

    {
        // The exit flag is already set, and fetchVersionDocument checks it under this same lock
        // before publishing a stream. So either a stream is cancelled here or none is ever
        // started.
        const juce::ScopedLock sl (streamLock);
        if (currentStream != nullptr)
            currentStream->cancel();
    }

    // Waits up to stopTimeoutMs (2000 ms) for run to return.
    stopThread (stopTimeoutMs);
    // Drops a result that run triggered but the message thread has not yet delivered.
    cancelPendingUpdate();
}

void UpdateChecker::checkIfDue()
{
    // Only the first caller gets past, even when calls race, and this holds even if that first
    // call found no check due.
    bool expected = false;
    if (!checkStarted.compare_exchange_strong (expected, true))
        return;

    // The date is stored only after a version is accepted, so a failed check is tried again by the
    // next checker.
    if (loadLastUpdateCheckDate() != todayString())
        startThread();
}

void UpdateChecker::setOnCheckComplete (CheckCompleteCallback callback)
{
    const juce::ScopedLock sl (callbackLock);
    onCheckComplete = std::move (callback);
}

juce::String UpdateChecker::getLatestKnownVersion() const
{
    // The file is user-editable and the header shows this text, so only a version gets through.
    const auto stored = loadLatestKnownVersion();
    // "1.2.3" passes through; text such as "1.2 beta" reads as empty.
    return isAcceptableVersion (stored) ? stored : juce::String();
}

bool UpdateChecker::hasCachedUpdate() const
{
    const auto version = getLatestKnownVersion();
    return version.isNotEmpty() && compareVersions (version, currentVersion) > 0;
}

int UpdateChecker::compareVersions (const juce::String& a, const juce::String& b)
{
    // Compared by number, not text: "1.10" against "1.9" gives +1 because 10 > 9, and "1.2"
    // against "1.2.0" gives 0.
    const auto tokensA = juce::StringArray::fromTokens (a, ".", "");
    const auto tokensB = juce::StringArray::fromTokens (b, ".", "");

    for (int i = 0; i < juce::jmax (tokensA.size(), tokensB.size()); ++i)
    {
        // Out-of-range indexes give an empty string, which reads as 0.
        const auto numberA = tokensA[i].getIntValue();
        const auto numberB = tokensB[i].getIntValue();

        if (numberA != numberB)
            return numberA < numberB ? -1 : 1;
    }

    return 0;
}

bool UpdateChecker::isAcceptableVersion (const juce::String& version)
{
    static constexpr int maxComponents = 4;
    static constexpr int maxDigits = 9; // keeps every component inside an int

    if (version.isEmpty())
        return false;

    const auto components = juce::StringArray::fromTokens (version, ".", "");
    if (components.size() > maxComponents)
        return false;

    // "1.2.3" passes; "1.2.3.4.5" fails on the count; "1.2a" and "-1" fail on their characters.
    for (const auto& component : components)
        if (component.isEmpty() || component.length() > maxDigits || !component.containsOnly ("0123456789"))
            return false;

    return true;
}

bool UpdateChecker::fetchVersionDocument (juce::MemoryBlock& body)
{
    const auto host = loadWebHost();
    if (!ServiceHttp::isAllowedHostAddress (host))
        return false;

    auto address = host + versionDocumentPath;

    // At most maxRedirects + 1 requests; if the last answer is still a redirect, the loop ends
    // with false.
    for (int hop = 0; hop <= ServiceHttp::maxRedirects; ++hop)
    {
        // Redirects are followed here rather than by curl, which would also follow one to plain http.
        juce::WebInputStream stream (juce::URL (address), false);
        // With no redirects followed by the stream, a 3xx answer comes back with its Location
        // header so this loop can vet it.
        stream.withConnectionTimeout (ServiceHttp::connectionTimeoutMs).withNumRedirectsToFollow (0);

        {
            const juce::ScopedLock sl (streamLock);
            // Paired with the destructor: once the exit flag is seen here, no new stream is
            // published for it to miss.
            if (threadShouldExit())
                return false;
            currentStream = &stream;
        }

        bool complete = stream.connect (nullptr);
        const int status = stream.getStatusCode();
        // Read for every answer, but it is used only when the status is a redirect.
        const auto location = stream.getResponseHeaders().getValue ("Location", {});

        if (complete && status == 200)
            complete = ServiceHttp::readCapped (stream, maxDocumentBytes, body, [this] { return threadShouldExit(); });

        {
            const juce::ScopedLock sl (streamLock);
            // A refused connection still "connects" with curl; only the stream's error tells.
            complete = complete && !stream.isError() && !threadShouldExit();
            // Unpublished before the stream goes out of scope, so the destructor never cancels a
            // destroyed stream.
            currentStream = nullptr;
        }

        if (!complete)
            return false;

        if (status == 200)
            return true;

        if (!ServiceHttp::isRedirectStatus (status))
            return false;

        const auto next = ServiceHttp::resolveRedirect (address, location);
        // A refused hop ends the fetch; there is no fallback address.
        if (!ServiceHttp::mayFollowRedirect (address, next))
            return false;

        address = next;
    }

    return false;
}

void UpdateChecker::run()
{
    juce::MemoryBlock body;
    // No date is stored on any early return here, so the check stays due.
    if (!fetchVersionDocument (body) || body.isEmpty())
        return;

    // The version document is one flat object.
    const auto parsed = InputCheck::parseJson (body.getData(), body.getSize(), {(size_t) maxDocumentBytes, 1});
    if (!parsed.has_value() || !parsed->isObject())
        return;

    const auto& document = *parsed;

    const auto property = document.getProperty ("version", {});
    // A non-string value is checked as its JSON text, so a number 2 becomes "2" and passes.
    const auto version = (property.isString() ? property.toString() : juce::JSON::toString (property, true)).trim();

    // A checker that is being destroyed stores nothing.
    if (!isAcceptableVersion (version) || threadShouldExit())
        return;

    saveUpdateCheckResult (todayString(), version);

    {
        const juce::ScopedLock sl (resultLock);
        latestVersion = version;
        updateAvailable = compareVersions (version, currentVersion) > 0;
    }

    // Repeated triggers before delivery collapse into one call, which sees the latest result.
    triggerAsyncUpdate();
}

void UpdateChecker::handleAsyncUpdate()
{
    juce::String version;
    bool available = false;

    {
        const juce::ScopedLock sl (resultLock);
        version = latestVersion;
        available = updateAvailable;
    }

    CheckCompleteCallback callback;
    {
        const juce::ScopedLock sl (callbackLock);
        callback = onCheckComplete;
    }

    // Both copies are taken under their own locks, so the callback runs with no lock held.
    if (callback)
        callback (version, available);
}

#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 with an ephemeral port, for tests that drive the product's
// real URL layer. Connections are served one at a time on the server's own thread; every request
// is recorded before it is answered, so a test can wait for it even when the answer is held back.
class LoopbackHttpServer final : private juce::Thread
{
public:
    struct Request
    {
        juce::String method;
        juce::String path;  // without the query
        juce::String query; // the raw text after '?', in the order the client sent it
        juce::StringPairArray headers;
        juce::MemoryBlock body;

        juce::String bodyText() const { return body.toString(); }
        juce::StringArray queryKeys() const;
    };

    struct Response
    {
        int status = 200;
        juce::String contentType = "application/json";
        juce::MemoryBlock body;
        juce::StringPairArray extraHeaders; // e.g. "Location"

        // Content-Length to announce when it should differ from the body's size (a cut-off answer).
        juce::int64 declaredLength = -1;

        // Keep the connection open without answering until the server stops.
        bool hang = false;

        // Send the head and the body, then keep the connection open without ending the answer.
        bool stallAfterBody = false;

        // Answer only once this event is signalled (or the server stops). Owned by the test.
        juce::WaitableEvent* releaseGate = nullptr;

        static Response text (int status, const juce::String& body,
                              const juce::String& contentType = "application/json");
        static Response redirect (int status, const juce::String& location);
        static Response hanging();
        static Response stalled (const juce::String& partialBody); // 200, body announced but cut short
    };

    using Handler = std::function<Response (const Request&)>;

    // Starts listening at once; the port is known when the constructor returns.
    explicit LoopbackHttpServer (Handler handler);
    ~LoopbackHttpServer() override;

    int getPort() const noexcept { return port; }
    juce::String getBaseUrl() const; // "http://127.0.0.1:<port>"

    std::vector<Request> getRequests() const;
    int getNumRequests() const;

    // Closes the listening socket and every held connection; later connections are refused.
    void stop();

private:
    void run() override;
    void serve (int clientFd);
    bool readRequest (int clientFd, Request& request);
    bool waitReadable (int fd, int timeoutMs) const;
    static void sendAll (int fd, const void* data, size_t size);

    Handler handler;
    int listenFd = -1;
    int port = 0;

    mutable juce::CriticalSection lock;
    std::vector<Request> requests;    // guarded by lock
    std::vector<int> heldConnections; // server thread only

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopbackHttpServer)
};

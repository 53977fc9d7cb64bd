#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
    // Length of one poll slice; it bounds how long stop waits before the server thread notices the
    // exit request.
    constexpr int pollIntervalMs = 20;
    constexpr int requestReadTimeoutMs = 5000;
    // The 1 MiB cap on the request head is checked before each read, so a head may overshoot it by
    // up to one 4096-byte chunk before the request is dropped.
    constexpr size_t maxRequestBytes = 1 << 20;

    // Any code outside the table gets the generic phrase "Status"; in HTTP the reason phrase is
    // only informational.
    juce::String reasonPhrase (int status)
    {
        switch (status)
        {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
        }
    }
} // namespace

// Splits the raw query at '&' and keeps the text before each '='; "a=1&b&c=" yields a, b, c in the
// order sent, duplicates included.
juce::StringArray LoopbackHttpServer::Request::queryKeys() const
{
    juce::StringArray keys;
    for (auto& pair : juce::StringArray::fromTokens (query, "&", ""))
        keys.add (pair.upToFirstOccurrenceOf ("=", false, false));
    return keys;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::text (int status, const juce::String& body,
                                                                 const juce::String& contentType)
{
    Response r;
    r.status = status;
    r.contentType = contentType;
    // The body is stored as the UTF-8 bytes of the string, so Content-Length later counts bytes,
    // not characters.
    r.body.append (body.toRawUTF8(), body.getNumBytesAsUTF8());
    return r;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::redirect (int status, const juce::String& location)
{
    // A redirect has an empty body; the Location header is written through extraHeaders after the
    // standard ones.
    Response r;
    r.status = status;
    r.contentType = "text/plain";
    r.extraHeaders.set ("Location", location);
    return r;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::hanging()
{
    // All other fields keep their defaults; serve checks hang before anything is written, so the
    // client receives no bytes at all.
    Response r;
    r.hang = true;
    return r;
}

LoopbackHttpServer::Response LoopbackHttpServer::Response::stalled (const juce::String& partialBody)
{
    auto r = text (200, partialBody);
    // Announces 1000 more bytes than are sent: "abc" goes out with Content-Length 1003, so the
    // client keeps waiting for the rest.
    r.declaredLength = (juce::int64) r.body.getSize() + 1000;
    r.stallAfterBody = true;
    return r;
}

LoopbackHttpServer::LoopbackHttpServer (Handler h)
    : juce::Thread ("LoopbackHttpServer")
    , handler (std::move (h))
{
    // If bind or listen fails, the thread is never started and port stays 0.
    listenFd = ::socket (AF_INET, SOCK_STREAM, 0);
    jassert (listenFd >= 0);

    // Lets the address be bound again at once, even while earlier test connections linger.
    const int yes = 1;
    ::setsockopt (listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof (yes));

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;

    if (::bind (listenFd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0 &&
        ::listen (listenFd, 16) == 0)
    {
        socklen_t length = sizeof (address);
        ::getsockname (listenFd, reinterpret_cast<sockaddr*> (&address), &length);
        // Port 0 in the bind asks the system for a free port; getsockname reads back the one it
        // chose, in network byte order.
        port = ntohs (address.sin_port);
        startThread();
    }
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // stop runs here so the server thread has ended before the handler and request list it uses
    // are destroyed.
    stop();
}

juce::String LoopbackHttpServer::getBaseUrl() const
{
    return "http://127.0.0.1:" + juce::String (port);
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::getRequests() const
{
    // Copies the list under the lock, since serve appends to it from the server thread while a
    // test reads it.
    const juce::ScopedLock sl (lock);
    return requests;
}

int LoopbackHttpServer::getNumRequests() const
{
    const juce::ScopedLock sl (lock);
    return (int) requests.size();
}

void LoopbackHttpServer::stop()
{
    // Waits up to 10 s for run to return. The listening socket is closed only afterwards, so run
    // never polls or accepts on a closed descriptor; a second call finds listenFd at -1 and skips
    // the close.
    stopThread (10000);

    if (listenFd >= 0)
    {
        ::close (listenFd);
        listenFd = -1;
    }
}

bool LoopbackHttpServer::waitReadable (int fd, int timeoutMs) const
{
    // Polls in 20 ms slices rather than one long poll so an exit request cuts the wait short; a
    // 5000 ms timeout becomes up to 250 slices. A poll error counts as nothing readable.
    for (int waited = 0; waited < timeoutMs && !threadShouldExit(); waited += pollIntervalMs)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll (&p, 1, pollIntervalMs) > 0)
            return true;
    }

    return false;
}

void LoopbackHttpServer::sendAll (int fd, const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);
    while (size > 0)
    {
        // MSG_NOSIGNAL keeps a client that has already closed from raising SIGPIPE, which would
        // end the test process; a failed or zero send abandons the rest.
        const auto sent = ::send (fd, bytes, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return;
        bytes += sent;
        size -= (size_t) sent;
    }
}

void LoopbackHttpServer::run()
{
    while (!threadShouldExit())
    {
        // Accept is called only once poll reports a pending connection, so the loop returns to the
        // exit check every 20 ms instead of blocking in accept.
        if (!waitReadable (listenFd, pollIntervalMs))
            continue;

        const int clientFd = ::accept (listenFd, nullptr, nullptr);
        if (clientFd >= 0)
            serve (clientFd);
    }

    // Held sockets are closed only here, when the thread stops, which is what finally ends hanging
    // and stalled answers on the client side.
    for (auto fd : heldConnections)
        ::close (fd);
    heldConnections.clear();
}

bool LoopbackHttpServer::readRequest (int clientFd, Request& request)
{
    juce::MemoryBlock received;
    char chunk[4096];
    int headerEnd = -1;

    // Reads chunks until the blank line that ends the head appears; a slow, closed or oversized
    // client makes the whole request fail, and serve drops the connection.
    while (headerEnd < 0)
    {
        if (received.getSize() > maxRequestBytes || !waitReadable (clientFd, requestReadTimeoutMs))
            return false;

        const auto n = ::recv (clientFd, chunk, sizeof (chunk), 0);
        if (n <= 0)
            return false;

        received.append (chunk, (size_t) n);
        headerEnd = received.toString().indexOf ("\r\n\r\n");
    }

    const auto all = received.toString();
    const auto head = all.substring (0, headerEnd);
    auto lines = juce::StringArray::fromLines (head);
    const auto requestLine = juce::StringArray::fromTokens (lines[0], " ", "");
    request.method = requestLine[0];
    const auto target = requestLine[1];
    request.path = target.upToFirstOccurrenceOf ("?", false, false);
    request.query = target.fromFirstOccurrenceOf ("?", false, false);

    for (int i = 1; i < lines.size(); ++i)
        if (lines[i].contains (":"))
            request.headers.set (lines[i].upToFirstOccurrenceOf (":", false, false).trim(),
                                 lines[i].fromFirstOccurrenceOf (":", false, false).trim());

    // A missing Content-Length counts as 0, so a request without a body needs nothing after the
    // head.
    const auto contentLength = (size_t) request.headers.getValue ("Content-Length", "0").getLargeIntValue();
    const size_t bodyStart = (size_t) headerEnd + 4;

    // A client that sent Expect: 100-continue waits for this interim line before sending its body;
    // without it, the body loop below would end only on the 5 s timeout.
    if (request.headers.getValue ("Expect", {}).equalsIgnoreCase ("100-continue"))
    {
        static constexpr char continueLine[] = "HTTP/1.1 100 Continue\r\n\r\n";
        sendAll (clientFd, continueLine, sizeof (continueLine) - 1);
    }

    // Part of the body may already have arrived with the head, so reading goes on only until head
    // plus declared length are held: a 100-byte head and a 10-byte body need 114 bytes.
    while (received.getSize() < bodyStart + contentLength)
    {
        if (!waitReadable (clientFd, requestReadTimeoutMs))
            return false;

        const auto n = ::recv (clientFd, chunk, sizeof (chunk), 0);
        if (n <= 0)
            return false;

        received.append (chunk, (size_t) n);
    }

    // Exactly Content-Length bytes from just after the blank line are kept; anything the client
    // sent beyond them is ignored.
    request.body.append (static_cast<const char*> (received.getData()) + bodyStart, contentLength);
    return true;
}

void LoopbackHttpServer::serve (int clientFd)
{
    Request request;
    if (!readRequest (clientFd, request))
    {
        ::close (clientFd);
        return;
    }

    {
        const juce::ScopedLock sl (lock);
        // The request is recorded before the handler runs, so a test can see it even while its
        // answer is held back by a gate or never sent.
        requests.push_back (request);
    }

    // The handler runs on the server thread; while it or a gate blocks, no other connection is
    // accepted.
    const auto response = handler (request);

    if (response.hang)
    {
        heldConnections.push_back (clientFd);
        return;
    }

    // The gate is waited on in 20 ms slices so that stop is not blocked by a test that never
    // signals it.
    if (response.releaseGate != nullptr)
        while (!threadShouldExit() && !response.releaseGate->wait (pollIntervalMs))
        {
        }

    juce::String head;
    // Connection: close is announced because each connection carries a single request and is
    // closed after the answer.
    head << "HTTP/1.1 " << response.status << " " << reasonPhrase (response.status) << "\r\n"
         << "Content-Type: " << response.contentType << "\r\n"
         << "Content-Length: "
         << (response.declaredLength >= 0 ? response.declaredLength : (juce::int64) response.body.getSize()) << "\r\n"
         << "Connection: close\r\n";

    for (auto& key : response.extraHeaders.getAllKeys())
        head << key << ": " << response.extraHeaders[key] << "\r\n";

    head << "\r\n";

    sendAll (clientFd, head.toRawUTF8(), head.getNumBytesAsUTF8());
    sendAll (clientFd, response.body.getData(), response.body.getSize());

    // A stalled answer keeps its socket open without a shutdown, so the client, still short of the
    // declared length, never sees the body end.
    if (response.stallAfterBody)
    {
        heldConnections.push_back (clientFd);
        return;
    }

    ::shutdown (clientFd, SHUT_WR);

    // Let the client read everything before the socket goes away, so it never sees a reset.
    char drain[256];
    // The drain ends when the client closes (recv returns 0), on an error, after 2 s without data,
    // or when stop is requested.
    while (waitReadable (clientFd, 2000) && ::recv (clientFd, drain, sizeof (drain), 0) > 0)
    {
    }
    ::close (clientFd);
}

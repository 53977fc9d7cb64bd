#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Request rules shared by the update checker and the analytics sender: which addresses they may
// talk to, how far a redirect may lead, and how much of an answer they accept.
namespace ServiceHttp
{
    static constexpr int connectionTimeoutMs = 5000;
    static constexpr int maxRedirects = 5;

    // True for https to any host name, or http to a loopback host (localhost, 127.x.x.x, [::1]);
    // an optional port, nothing else after the host (no user info, path, query or fragment).
    bool isAllowedHostAddress (const juce::String& address);

    // localhost, [::1] or a dotted 127.x.x.x address; host names are compared in lower case.
    bool isLoopbackHost (const juce::String& host);

    // "scheme://host[:port]" of an absolute URL, or empty when it has none.
    juce::String originOf (const juce::String& url);

    // True when url is absolute and its origin passes isAllowedHostAddress.
    bool isAllowedUrl (const juce::String& url);

    bool isRedirectStatus (int status);

    // The absolute target of a Location header sent in answer to a request for from.
    juce::String resolveRedirect (const juce::String& from, const juce::String& location);

    // A redirect is followed only to an allowed address and never from https to anything else.
    bool mayFollowRedirect (const juce::String& from, const juce::String& to);

    // Reads the rest of a connected stream into body. False when the answer is longer than maxBytes,
    // when shouldStop turns true, or when the stream ends early; curl only reports that last case
    // through isError, which the caller checks under its own lock.
    bool readCapped (juce::InputStream& stream, int maxBytes, juce::MemoryBlock& body,
                     const std::function<bool()>& shouldStop);
} // namespace ServiceHttp

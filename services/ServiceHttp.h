#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Request rules shared by the update checker and the analytics sender: which addresses they may
// talk to, how far a redirect may lead, and how much of an answer they accept.
namespace ServiceHttp
{
    static constexpr int connectionTimeoutMs = 5000;
    static constexpr int maxRedirects = 5;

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

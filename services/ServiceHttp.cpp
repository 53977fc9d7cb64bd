#include "services/ServiceHttp.h"

namespace
{
    bool isValidHostName (const juce::String& host)
    {
        // A bracketed host is an IPv6 literal: "[]" fails the length test, and only hex digits,
        // ':' and '.' may appear between the brackets.
        if (host.startsWithChar ('['))
            return host.endsWithChar (']') && host.length() > 2 &&
                   host.substring (1, host.length() - 1).containsOnly ("0123456789abcdefABCDEF:.");

        // Only the characters and the first one are checked, so "a..b" or "x-" still pass.
        return host.isNotEmpty() &&
               host.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") &&
               !host.startsWithChar ('.') && !host.startsWithChar ('-');
    }
} // namespace

namespace ServiceHttp
{
    bool isLoopbackHost (const juce::String& host)
    {
        if (host == "localhost" || host == "[::1]")
            return true;

        const auto parts = juce::StringArray::fromTokens (host, ".", "");

        if (parts.size() != 4 || parts[0] != "127")
            return false;

        for (const auto& part : parts)
            if (part.isEmpty() || part.length() > 3 || !part.containsOnly ("0123456789") || part.getIntValue() > 255)
                return false;

        return true;
    }

    bool isAllowedHostAddress (const juce::String& address)
    {
        const auto schemeEnd = address.indexOf ("://");

        if (schemeEnd <= 0)
            return false;

        const auto scheme = address.substring (0, schemeEnd).toLowerCase();
        const auto authority = address.substring (schemeEnd + 3);

        if (scheme != "https" && scheme != "http")
            return false;

        // Anything past the host (user info, path, query, fragment, blanks) could steer the request elsewhere.
        if (authority.isEmpty() || authority.containsAnyOf ("@/?#\\ \t\r\n"))
            return false;

        auto host = authority;
        const auto portStart = authority.lastIndexOfChar (':');

        // A colon counts as a port separator only after the last ']'. In "[::1]" every colon
        // precedes ']', so no port is split off; in "[::1]:8080" the colon at index 5 follows ']'
        // at 4, giving port "8080".
        if (portStart >= 0 && portStart > authority.lastIndexOfChar (']'))
        {
            const auto port = authority.substring (portStart + 1);

            // The length test comes before getIntValue, so a long run of digits never reaches the
            // number conversion.
            if (port.isEmpty() || port.length() > 5 || !port.containsOnly ("0123456789") || port.getIntValue() < 1 ||
                port.getIntValue() > 65535)
                return false;

            host = authority.substring (0, portStart);
        }

        if (!isValidHostName (host))
            return false;

        // The host is lower-cased first, so "LOCALHOST" also counts as loopback over http.
        return scheme == "https" || isLoopbackHost (host.toLowerCase());
    }

    juce::String originOf (const juce::String& url)
    {
        const auto schemeEnd = url.indexOf ("://");
        if (schemeEnd <= 0)
            return {};

        auto authorityEnd = url.length();
        for (auto c : {'/', '?', '#'})
        {
            const auto index = url.indexOfChar (schemeEnd + 3, c);
            if (index >= 0)
                authorityEnd = juce::jmin (authorityEnd, index);
        }

        return url.substring (0, authorityEnd);
    }

    bool isAllowedUrl (const juce::String& url)
    {
        const auto origin = originOf (url);
        return origin.isNotEmpty() && isAllowedHostAddress (origin);
    }

    bool isRedirectStatus (int status)
    {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }

    juce::String resolveRedirect (const juce::String& from, const juce::String& location)
    {
        const auto target = location.trim();

        // An absolute target is returned unchanged; mayFollowRedirect decides whether it may be
        // used.
        if (target.contains ("://"))
            return target;

        // Only origin-relative paths; anything else ("//host", "../x") is not ours to guess.
        if (target.startsWithChar ('/') && !target.startsWith ("//"))
            return originOf (from) + target;

        return {};
    }

    bool mayFollowRedirect (const juce::String& from, const juce::String& to)
    {
        if (!isAllowedUrl (to))
            return false;

        // From an http origin, either scheme may follow as long as the target is allowed.
        const bool fromHttps = originOf (from).startsWithIgnoreCase ("https://");
        return !fromHttps || originOf (to).startsWithIgnoreCase ("https://");
    }

    bool readCapped (juce::InputStream& stream, int maxBytes, juce::MemoryBlock& body,
                     const std::function<bool()>& shouldStop)
    {
        body.reset();
        char chunk[8192];

        for (;;)
        {
            if (shouldStop())
                return false;

            const int n = stream.read (chunk, (int) sizeof (chunk));
            // A read of zero or fewer bytes ends the loop as success; telling a clean end from an
            // error is left to the caller.
            if (n <= 0)
                return true;

            // The test comes before the append, so body never exceeds maxBytes: with 8192 bytes
            // held, maxBytes 10000 and another 8192 read, the call fails.
            if ((int) body.getSize() + n > maxBytes)
                return false;

            body.append (chunk, (size_t) n);
        }
    }
} // namespace ServiceHttp

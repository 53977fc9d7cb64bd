/*
 * Table tests for the static helpers in ServiceHttp. They cover resolving a redirect's Location
 * against the requested URL and, as a separate step, deciding whether the target may be followed.
 * They also cover reading a stream under a byte cap and accepting a configured host address. Each
 * row carries a label that is printed on failure, so the failing row can be found.
 */
#include "services/ServiceHttp.h"

#include <gtest/gtest.h>

TEST (ServiceHttp, RedirectsStayOnHttpsAndOnAllowedHosts)
{
    // One row holds the requested URL, the Location header, the target resolveRedirect must
    // return, and whether mayFollowRedirect accepts that target.
    struct Case
    {
        const char* from;
        const char* location;
        const char* expectedTarget;
        bool expectedFollow;
        const char* message;
    };

    // Resolving and permitting differ. An https-to-http location still resolves to the http URL,
    // yet is refused. Scheme-relative and empty locations resolve to an empty target. Loopback
    // http may redirect only to loopback.
    const Case cases[] = {
        {"https://a.example/v.json", "https://b.example/w.json", "https://b.example/w.json", true, "https to https"},
        {"https://a.example/v.json", "/w.json", "https://a.example/w.json", true, "relative path keeps the origin"},
        {"https://a.example/v.json", "http://a.example/w.json", "http://a.example/w.json", false, "https to http"},
        {"https://a.example/v.json", "http://127.0.0.1:8080/w.json", "http://127.0.0.1:8080/w.json", false,
         "https never drops to http, not even loopback"},
        {"http://127.0.0.1:8080/v.json", "http://127.0.0.1:9090/w", "http://127.0.0.1:9090/w", true,
         "loopback to loopback"},
        {"http://127.0.0.1:8080/v.json", "http://evil.example/w", "http://evil.example/w", false,
         "loopback to plain http"},
        {"https://a.example/v.json", "https://user@b.example/w", "https://user@b.example/w", false, "user info"},
        {"https://a.example/v.json", "//b.example/w", "", false, "scheme-relative is not guessed"},
        {"https://a.example/v.json", "ftp://b.example/w", "ftp://b.example/w", false, "other scheme"},
        {"https://a.example/v.json", "", "", false, "empty location"},
    };

    for (const auto& c : cases)
    {
        const auto target = ServiceHttp::resolveRedirect (c.from, c.location);
        EXPECT_EQ (target, juce::String (c.expectedTarget)) << c.message;
        EXPECT_EQ (ServiceHttp::mayFollowRedirect (c.from, target), c.expectedFollow) << c.message;
    }
}

TEST (ServiceHttp, ReadCappedStopsPastTheLimit)
{
    const juce::String text = juce::String::repeatedString ("a", 1000);

    // The cap is inclusive: a cap of 1000 accepts the 1000-byte text, and a cap of 999 fails.
    for (const auto& [cap, expected] : {std::pair{1000, true}, std::pair{999, false}})
    {
        // false makes the stream read text's buffer in place, which is valid because text outlives
        // each stream.
        juce::MemoryInputStream stream (text.toRawUTF8(), (size_t) text.length(), false);
        juce::MemoryBlock body;
        EXPECT_EQ (ServiceHttp::readCapped (stream, cap, body, [] { return false; }), expected) << cap;
        // Size is checked only on success. On failure the test makes no claim about what body
        // holds.
        if (expected)
            EXPECT_EQ (body.getSize(), 1000u);
    }
}

// https with any host and optional port is accepted. http is accepted only for loopback:
// 127.x.x.x, localhost or [::1]. Scheme and host are case-insensitive. A row is refused if it has
// user info, a path, query or fragment, a space, port 0, a port above 65535 or an empty port, an
// octet above 255, another scheme, or no scheme.
TEST (ServiceHttp, OnlyHttpsOrLoopbackHttpHostsAreAllowed)
{
    const struct
    {
        const char* address;
        bool allowed;
    } cases[] = {
        {"https://www.tamberline.com", true},
        {"https://www.google-analytics.com", true},
        {"HTTPS://Example.COM:8443", true},
        {"http://127.0.0.1:49152", true},
        {"http://127.12.0.1", true},
        {"http://localhost:8080", true},
        {"http://[::1]:8080", true},
        {"https://[2001:db8::1]", true},
        {"http://www.tamberline.com", false},
        {"http://128.0.0.1", false},
        {"http://127.0.0.1.example.com", false},
        {"http://localhost.example.com", false},
        {"http://127.0.0.1@example.com", false},
        {"https://user@example.com", false},
        {"https://example.com/path", false},
        {"https://example.com?x=1", false},
        {"https://example.com#x", false},
        {"https://exa mple.com", false},
        {"http://127.0.0.1:0", false},
        {"http://127.0.0.1:65536", false},
        {"http://127.0.0.1:", false},
        {"http://127.0.0.256", false},
        {"ftp://127.0.0.1", false},
        {"file:///etc/passwd", false},
        {"127.0.0.1:8080", false},
        {"https://", false},
        {"", false},
    };

    for (const auto& c : cases)
        EXPECT_EQ (ServiceHttp::isAllowedHostAddress (c.address), c.allowed) << c.address;
}

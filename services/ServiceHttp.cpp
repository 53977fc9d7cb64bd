#include "services/ServiceHttp.h"
#include "services/SettingsStore.h"

namespace ServiceHttp
{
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
            if (n <= 0)
                return true;

            if ((int) body.getSize() + n > maxBytes)
                return false;

            body.append (chunk, (size_t) n);
        }
    }
} // namespace ServiceHttp

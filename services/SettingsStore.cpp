#include "services/SettingsStore.h"

#include "views/ISpectrumDisplaySettings.h"

#include <mutex>

namespace
{
    // A peer that holds the file lock longer than this (hung, or stopped in a debugger) costs us
    // the cross-process guarantee for one call rather than freezing the caller. Kept well below
    // the services' 2000 ms thread-stop timeout, so a service never dies waiting here.
    constexpr int interProcessLockTimeoutMs = 750;
    constexpr int numReferenceLines = 4;

    juce::PropertiesFile::Options makeOptions()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Vornalis";
        options.folderName = "Tamberline/Vornalis";
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = 3000;
        options.commonToAllUsers = false;
        options.ignoreCaseOfKeyNames = false;
        options.doNotSave = false;
        options.processLock = nullptr;
        return options;
    }

    // One mutex and one InterProcessLock for the whole process: POSIX record locks belong to the
    // process, so a second lock object on the same lock file would neither exclude the first nor
    // survive it closing its descriptor. The lock is per user, like the file it guards.
    struct SettingsLocks
    {
        std::mutex mutex; // held from open to close of every accessor
        juce::InterProcessLock processLock{"Vornalis.settings." +
                                           juce::File::createLegalFileName (juce::SystemStats::getLogonName())};
    };

    SettingsLocks& getLocks()
    {
        static SettingsLocks locks;
        return locks;
    }

    // Set while this thread is inside an accessor: a nested accessor would wait for itself, and its
    // write would be overwritten by the outer one's save anyway.
    thread_local bool insideSettingsAccess = false;

    template <typename Action> void withLockedSettings (Action&& action)
    {
        jassert (!insideSettingsAccess);

        auto& locks = getLocks();
        const std::lock_guard<std::mutex> guard (locks.mutex);
        const juce::ScopedValueSetter<bool> inside (insideSettingsAccess, true);
        const bool processLocked = locks.processLock.enter (interProcessLockTimeoutMs);

        {
            auto options = makeOptions();
            // Without the file lock the properties file must not wait for it either.
            options.processLock = processLocked ? &locks.processLock : nullptr;
            juce::PropertiesFile settings (getSettingsFile(), options);
            action (settings);
            settings.saveIfNeeded();
        }

        if (processLocked)
            locks.processLock.exit();
    }

    juce::String readString (const char* key, const juce::String& fallback = {})
    {
        juce::String value;
        withLockedSettings ([&] (juce::PropertiesFile& s) { value = s.getValue (key, fallback); });
        return value;
    }

    bool readBool (const char* key, bool fallback)
    {
        bool value = fallback;
        withLockedSettings ([&] (juce::PropertiesFile& s) { value = s.getBoolValue (key, fallback); });
        return value;
    }

    double readDouble (const char* key, double fallback)
    {
        double value = fallback;
        withLockedSettings ([&] (juce::PropertiesFile& s) { value = s.getDoubleValue (key, fallback); });
        return value;
    }

    void write (const char* key, const juce::var& value)
    {
        withLockedSettings ([&] (juce::PropertiesFile& s) { s.setValue (key, value); });
    }

    // Colours are kept as their ARGB value read as a signed int, so opaque colours are negative.
    juce::var colourToVar (juce::Colour colour)
    {
        return static_cast<int> (colour.getARGB());
    }

    juce::Colour colourFromSettings (const juce::PropertiesFile& s, const juce::String& key)
    {
        return juce::Colour (static_cast<juce::uint32> (s.getIntValue (key, 0)));
    }

    juce::String referenceLineKey (int index, const char* suffix)
    {
        return "refLine" + juce::String (index) + suffix;
    }

    juce::String keyRemapKey (int index)
    {
        return SettingsKeys::keyRemapPrefix + juce::String (index);
    }

    juce::String readHostAddress (const char* key, const char* fallback)
    {
        auto address = readString (key, fallback).trim();

        while (address.endsWithChar ('/'))
            address = address.dropLastCharacters (1);

        return address;
    }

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

    bool isValidHostName (const juce::String& host)
    {
        if (host.startsWithChar ('['))
            return host.endsWithChar (']') && host.length() > 2 &&
                   host.substring (1, host.length() - 1).containsOnly ("0123456789abcdefABCDEF:.");

        return host.isNotEmpty() &&
               host.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") &&
               !host.startsWithChar ('.') && !host.startsWithChar ('-');
    }
} // namespace

juce::File getSettingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Tamberline")
        .getChildFile ("Vornalis")
        .getChildFile ("Vornalis.settings");
}

std::unique_ptr<juce::PropertiesFile> openSettings()
{
    return std::make_unique<juce::PropertiesFile> (getSettingsFile(), makeOptions());
}

void useSettings (const std::function<void (juce::PropertiesFile&)>& action)
{
    withLockedSettings ([&] (juce::PropertiesFile& s) { action (s); });
}

void loadEditorSize (int& width, int& height)
{
    withLockedSettings (
        [&] (juce::PropertiesFile& s)
        {
            width = s.getIntValue (SettingsKeys::editorWidth, 1100);
            height = s.getIntValue (SettingsKeys::editorHeight, 600);
        });
}

void saveEditorSize (int width, int height)
{
    withLockedSettings (
        [&] (juce::PropertiesFile& s)
        {
            s.setValue (SettingsKeys::editorWidth, width);
            s.setValue (SettingsKeys::editorHeight, height);
        });
}

void loadMeteringPanelState (int& width, bool& visible, int defaultWidth)
{
    withLockedSettings (
        [&] (juce::PropertiesFile& s)
        {
            width = s.getIntValue (SettingsKeys::meteringPanelWidth, defaultWidth);
            visible = s.getBoolValue (SettingsKeys::meteringVisible, false);
        });
}

void saveMeteringPanelState (int width, bool visible)
{
    withLockedSettings (
        [&] (juce::PropertiesFile& s)
        {
            s.setValue (SettingsKeys::meteringPanelWidth, width);
            s.setValue (SettingsKeys::meteringVisible, visible);
        });
}

bool loadLufsVisible()
{
    return readBool (SettingsKeys::lufsVisible, false);
}

void saveLufsVisible (bool visible)
{
    write (SettingsKeys::lufsVisible, visible);
}

bool loadSplitView()
{
    return readBool (SettingsKeys::splitView, false);
}

void saveSplitView (bool split)
{
    write (SettingsKeys::splitView, split);
}

float loadUiScale (float defaultScale)
{
    return static_cast<float> (readDouble (SettingsKeys::uiScale, defaultScale));
}

void saveUiScale (float scale)
{
    write (SettingsKeys::uiScale, static_cast<double> (scale));
}

int loadUiTheme()
{
    int theme = 2;
    withLockedSettings ([&] (juce::PropertiesFile& s) { theme = s.getIntValue (SettingsKeys::uiTheme, 2); });
    return theme == 0 || theme == 1 ? theme : 2;
}

void saveUiTheme (int theme)
{
    write (SettingsKeys::uiTheme, theme);
}

float loadDisplayBrightness()
{
    return static_cast<float> (readDouble (SettingsKeys::displayBrightness, 1.0));
}

void saveDisplayBrightness (float brightness)
{
    write (SettingsKeys::displayBrightness, static_cast<double> (brightness));
}

bool loadBandHints()
{
    return readBool (SettingsKeys::bandHints, true);
}

bool loadKeyboardShortcutsEnabled()
{
    return readBool (SettingsKeys::keyboardShortcutsEnabled, true);
}

void saveKeyboardShortcutsEnabled (bool enabled)
{
    write (SettingsKeys::keyboardShortcutsEnabled, enabled);
}

void loadKeyRemaps (int (&keyCodes)[numKeyRemaps])
{
    withLockedSettings (
        [&] (juce::PropertiesFile& s)
        {
            for (int i = 0; i < numKeyRemaps; ++i)
            {
                const auto key = keyRemapKey (i);

                if (!s.containsKey (key))
                    continue;

                const auto code = s.getIntValue (key, keyCodes[i]);
                // Key presses report letters in upper case; a hand-edited lower-case letter would never match.
                keyCodes[i] = code >= 'a' && code <= 'z' ? code - 32 : code;
            }
        });
}

void saveKeyRemaps (const int (&keyCodes)[numKeyRemaps])
{
    withLockedSettings (
        [&] (juce::PropertiesFile& s)
        {
            for (int i = 0; i < numKeyRemaps; ++i)
                s.setValue (keyRemapKey (i), keyCodes[i]);
        });
}

void saveSpectrumSettings (ISpectrumDisplaySettings& settings)
{
    withLockedSettings (
        [&] (juce::PropertiesFile& s)
        {
            s.setValue ("minDb", static_cast<double> (settings.getMinDb()));
            s.setValue ("maxDb", static_cast<double> (settings.getMaxDb()));
            s.setValue ("minFreq", static_cast<double> (settings.getMinFrequency()));
            s.setValue ("maxFreq", static_cast<double> (settings.getMaxFrequency()));
            s.setValue ("midColour", colourToVar (settings.getPrimaryColour()));
            s.setValue ("sideColour", colourToVar (settings.getSecondaryColour()));
            s.setValue ("refMidColour", colourToVar (settings.getRefPrimaryColour()));
            s.setValue ("refSideColour", colourToVar (settings.getRefSecondaryColour()));
            s.setValue ("smoothingMode", settings.getSmoothing());
            s.setValue ("fftOrder", settings.getFftOrder());
            s.setValue ("overlapFactor", settings.getOverlap());
            s.setValue ("curveDecay", static_cast<double> (settings.getDecay()));
            s.setValue ("slopeDb", static_cast<double> (settings.getSlope()));
            s.setValue ("solidFill", settings.getSolidFill());
            s.setValue ("frequencyScale", settings.getFrequencyScale());

            for (int i = 0; i < numReferenceLines; ++i)
            {
                s.setValue (referenceLineKey (i, "Enabled"), settings.isLineEnabled (i));
                s.setValue (referenceLineKey (i, "AnchorDb"), static_cast<double> (settings.getLineAnchorDb (i)));
                s.setValue (referenceLineKey (i, "Colour"), colourToVar (settings.getLineColour (i)));
                s.setValue (referenceLineKey (i, "Label"), settings.getLineLabel (i));
            }
        });
}

void loadSpectrumSettings (ISpectrumDisplaySettings& settings)
{
    // Read everything under the lock, apply afterwards: the analyser's setters repaint and resize,
    // which should not hold up other threads and processes waiting for the file.
    std::vector<std::function<void()>> apply;

    withLockedSettings (
        [&] (juce::PropertiesFile& s)
        {
            const auto has = [&s] (const juce::String& key) { return s.containsKey (key); };
            const auto getFloat = [&s] (const juce::String& key, double fallback)
            { return static_cast<float> (s.getDoubleValue (key, fallback)); };

            if (has ("minDb"))
                apply.push_back ([&settings, lo = getFloat ("minDb", -70.0), hi = getFloat ("maxDb", 3.0)]
                                 { settings.setDbRange (lo, hi); });

            if (has ("minFreq"))
                apply.push_back ([&settings, lo = getFloat ("minFreq", 20.0), hi = getFloat ("maxFreq", 20000.0)]
                                 { settings.setFrequencyRange (lo, hi); });

            using ColourSetter = void (IColorSettings::*) (juce::Colour);
            const std::pair<const char*, ColourSetter> colours[] = {
                {"midColour", &IColorSettings::setPrimaryColour},
                {"sideColour", &IColorSettings::setSecondaryColour},
                {"refMidColour", &IColorSettings::setRefPrimaryColour},
                {"refSideColour", &IColorSettings::setRefSecondaryColour},
            };

            for (const auto& [key, setter] : colours)
                if (has (key))
                    apply.push_back ([&settings, setter = setter, c = colourFromSettings (s, key)]
                                     { (static_cast<IColorSettings&> (settings).*setter) (c); });

            if (has ("smoothingMode"))
                apply.push_back ([&settings, v = s.getIntValue ("smoothingMode", 0)] { settings.setSmoothing (v); });

            if (has ("fftOrder"))
                apply.push_back ([&settings, v = s.getIntValue ("fftOrder", 13)] { settings.setFftOrder (v); });

            if (has ("overlapFactor"))
                apply.push_back ([&settings, v = s.getIntValue ("overlapFactor", 4)] { settings.setOverlap (v); });

            if (has ("curveDecay"))
                apply.push_back ([&settings, v = getFloat ("curveDecay", 0.95f)] { settings.setDecay (v); });

            if (has ("slopeDb"))
                apply.push_back ([&settings, v = getFloat ("slopeDb", 0.0)] { settings.setSlope (v); });

            if (has ("solidFill"))
                apply.push_back ([&settings, v = s.getBoolValue ("solidFill", false)] { settings.setSolidFill (v); });

            if (has ("frequencyScale"))
                apply.push_back ([&settings, v = s.getIntValue ("frequencyScale", 0) == 1 ? 1 : 0]
                                 { settings.setFrequencyScale (v); });

            for (int i = 0; i < numReferenceLines; ++i)
            {
                if (const auto key = referenceLineKey (i, "Enabled"); has (key))
                    apply.push_back ([&settings, i, v = s.getBoolValue (key, false)]
                                     { settings.setLineEnabled (i, v); });

                if (const auto key = referenceLineKey (i, "AnchorDb"); has (key))
                    apply.push_back ([&settings, i, v = getFloat (key, 0.0)] { settings.setLineAnchorDb (i, v); });

                if (const auto key = referenceLineKey (i, "Colour"); has (key))
                    apply.push_back ([&settings, i, v = colourFromSettings (s, key)]
                                     { settings.setLineColour (i, v); });

                if (const auto key = referenceLineKey (i, "Label"); has (key))
                    apply.push_back ([&settings, i, v = s.getValue (key)] { settings.setLineLabel (i, v); });
            }
        });

    for (auto& step : apply)
        step();
}

bool getAnalyticsConsent()
{
    return readBool (SettingsKeys::analyticsConsent, false);
}

void setAnalyticsConsent (bool consent)
{
    write (SettingsKeys::analyticsConsent, consent);
}

juce::String loadAnalyticsClientId()
{
    return readString (SettingsKeys::analyticsClientId);
}

void saveAnalyticsClientId (const juce::String& clientId)
{
    write (SettingsKeys::analyticsClientId, clientId);
}

juce::String loadOrCreateAnalyticsClientId()
{
    juce::String clientId;

    withLockedSettings (
        [&] (juce::PropertiesFile& s)
        {
            clientId = s.getValue (SettingsKeys::analyticsClientId);

            if (clientId.isEmpty())
            {
                clientId = juce::Uuid().toString();
                s.setValue (SettingsKeys::analyticsClientId, clientId);
            }
        });

    return clientId;
}

juce::String loadLastUpdateCheckDate()
{
    return readString (SettingsKeys::lastUpdateCheckDate);
}

juce::String loadLatestKnownVersion()
{
    return readString (SettingsKeys::latestKnownVersion);
}

void saveUpdateCheckResult (const juce::String& checkDate, const juce::String& latestVersion)
{
    withLockedSettings (
        [&] (juce::PropertiesFile& s)
        {
            s.setValue (SettingsKeys::lastUpdateCheckDate, checkDate);
            s.setValue (SettingsKeys::latestKnownVersion, latestVersion);
        });
}

juce::String loadWebHost()
{
    return readHostAddress (SettingsKeys::webHost, SettingsKeys::defaultWebHost);
}

juce::String loadAnalyticsHost()
{
    return readHostAddress (SettingsKeys::analyticsHost, SettingsKeys::defaultAnalyticsHost);
}

juce::String loadAnalyticsMeasurementId()
{
    return readString (SettingsKeys::analyticsMeasurementId, SettingsKeys::defaultAnalyticsMeasurementId).trim();
}

juce::String loadAnalyticsApiSecret()
{
    return readString (SettingsKeys::analyticsApiSecret, SettingsKeys::defaultAnalyticsApiSecret).trim();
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

    if (portStart >= 0 && portStart > authority.lastIndexOfChar (']'))
    {
        const auto port = authority.substring (portStart + 1);

        if (port.isEmpty() || port.length() > 5 || !port.containsOnly ("0123456789") || port.getIntValue() < 1 ||
            port.getIntValue() > 65535)
            return false;

        host = authority.substring (0, portStart);
    }

    if (!isValidHostName (host))
        return false;

    return scheme == "https" || isLoopbackHost (host.toLowerCase());
}

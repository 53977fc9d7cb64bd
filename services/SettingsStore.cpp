#include "services/SettingsStore.h"

#include "services/InputCheck.h"
#include "views/ISpectrumDisplaySettings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

namespace
{
    // A peer that holds the file lock longer than this (hung, or stopped in a debugger) costs us
    // the cross-process guarantee for one call rather than freezing the caller. Kept well below
    // the services' 2000 ms thread-stop timeout, so a service never dies waiting here.
    constexpr int interProcessLockTimeoutMs = 750;
    constexpr int lockPollIntervalMs = 1;
    constexpr int numReferenceLines = 4;

    // The file holds a few dozen short values: a flat list under one root. The depth leaves room
    // for values older versions stored as XML elements.
    constexpr InputCheck::Limits settingsLimits{1024 * 1024, 16};
    constexpr const char* fileTag = "PROPERTIES";
    constexpr const char* valueTag = "VALUE";
    constexpr const char* nameAttribute = "name";
    constexpr const char* valueAttribute = "val";

    juce::PropertiesFile::Options makeOptions()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Vornalis";
        options.folderName = "Tamberline/Vornalis";
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = -1;
        options.commonToAllUsers = false;
        options.ignoreCaseOfKeyNames = false;
        // The file is read and written here, never by JUCE: its reader trusts the bytes, and its
        // writer re-parses every value that looks like XML.
        options.doNotSave = true;
        options.processLock = nullptr;
        return options;
    }

    // An exclusive flock on a file in the user's own settings folder. Each holder opens its own
    // descriptor, so threads of one process exclude each other as well as other processes, and
    // closing the descriptor releases the lock even when a process dies holding it.
    //
    // flock has no timed wait, so waiters poll. A waiter announces itself with a shared lock on a
    // second file, and a newcomer that sees one lets it go first: without that, a process writing
    // in a loop takes the lock back in the moment between two of its own calls, every time.
    class SettingsFileLock final
    {
    public:
        SettingsFileLock()
        {
            const auto folder = getSettingsFile().getParentDirectory();
            folder.createDirectory();
            descriptor = openInFolder (folder, "Vornalis.settings.lock");

            if (descriptor < 0)
                return;

            const int waiting = openInFolder (folder, "Vornalis.settings.waiting");
            bool othersWaiting = false;

            if (waiting >= 0)
            {
                othersWaiting = ::flock (waiting, LOCK_EX | LOCK_NB) != 0;
                if (!othersWaiting)
                    ::flock (waiting, LOCK_UN);
            }

            locked = !othersWaiting && ::flock (descriptor, LOCK_EX | LOCK_NB) == 0;

            if (!locked)
                locked = waitForLock (waiting, othersWaiting);

            if (waiting >= 0)
                ::close (waiting);
        }

        ~SettingsFileLock()
        {
            if (descriptor >= 0)
                ::close (descriptor);
        }

        bool isLocked() const noexcept { return locked; }

    private:
        static int openInFolder (const juce::File& folder, const char* name)
        {
            return ::open (folder.getChildFile (name).getFullPathName().toRawUTF8(),
                           O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        }

        bool waitForLock (int waiting, bool sleepFirst)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) interProcessLockTimeoutMs;
            bool announced = false;

            for (bool first = true;; first = false)
            {
                // A shared lock here only fails while a newcomer checks for waiters; try again.
                if (!announced && waiting >= 0)
                    announced = ::flock (waiting, LOCK_SH | LOCK_NB) == 0;

                if (!(first && sleepFirst))
                {
                    if (::flock (descriptor, LOCK_EX | LOCK_NB) == 0)
                        return true;

                    if (errno != EWOULDBLOCK && errno != EINTR)
                        return false;
                }

                // A service thread told to stop goes on without the lock rather than outlive
                // its stop timeout.
                if (juce::Thread::currentThreadShouldExit() || juce::Time::getMillisecondCounter() >= deadline)
                    return false;

                juce::Thread::sleep (lockPollIntervalMs);
            }
        }

        int descriptor = -1;
        bool locked = false;

        JUCE_DECLARE_NON_COPYABLE (SettingsFileLock)
    };

    // Held only while the file lock is already held (or given up on): threads of this process
    // that went on without the file lock still never interleave.
    std::mutex& getProcessMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    // The settings this thread has open inside an accessor: a nested accessor works on them, and
    // the outer one saves its writes.
    thread_local juce::PropertiesFile* settingsOpenOnThisThread = nullptr;

    // Reads the file into settings. A file that fails the input check is renamed aside (never
    // deleted) and the defaults apply; false when it could be neither read nor moved, in which
    // case nothing may be written over it.
    bool loadSettings (const juce::File& file, juce::PropertiesFile& settings)
    {
        // An empty file holds nothing to keep.
        if (!file.exists() || (file.existsAsFile() && file.getSize() == 0))
            return true;

        if (auto xml = InputCheck::parseXmlFile (file, settingsLimits); xml != nullptr && xml->hasTagName (fileTag))
        {
            auto& values = settings.getAllProperties();

            for (auto* e : xml->getChildWithTagNameIterator (valueTag))
            {
                const auto name = e->getStringAttribute (nameAttribute);

                if (name.isNotEmpty())
                    values.set (name, e->getFirstChildElement() != nullptr
                                          ? e->getFirstChildElement()->toString (
                                                juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                          : e->getStringAttribute (valueAttribute));
            }

            return true;
        }

        if (file.isDirectory())
            return false;

        const auto aside = file.getSiblingFile (file.getFileName() + ".unreadable").getNonexistentSibling (false);
        const bool moved = file.moveFileTo (aside);
        DBG ("Vornalis: the settings file failed its check"
             << (moved ? " and was kept as " + aside.getFileName() : juce::String (" and could not be moved")));
        return moved;
    }

    // Every value is written as an attribute, which JUCE never re-parses.
    bool writeSettings (const juce::File& file, juce::PropertiesFile& settings)
    {
        juce::XmlElement document (fileTag);
        const auto& values = settings.getAllProperties();

        for (int i = 0; i < values.size(); ++i)
        {
            auto* e = document.createNewChildElement (valueTag);
            e->setAttribute (nameAttribute, InputCheck::toStorableXmlText (values.getAllKeys()[i]));
            e->setAttribute (valueAttribute, InputCheck::toStorableXmlText (values.getAllValues()[i]));
        }

        return file.getParentDirectory().createDirectory() && document.writeTo (file, {});
    }

    template <typename Action> void withLockedSettings (Action&& action);

    // The settings as they were when opened, held by a caller across any number of steps. What
    // the caller changed is written back key by key when it is deleted, over the file as it is
    // then, so keys written meanwhile by others survive.
    class DetachedSettings final : public juce::PropertiesFile
    {
    public:
        DetachedSettings()
            : juce::PropertiesFile (juce::File(), makeOptions())
        {
        }

        ~DetachedSettings() override
        {
            const auto& now = getAllProperties();

            if (now == original)
                return;

            withLockedSettings (
                [&] (juce::PropertiesFile& s)
                {
                    for (const auto& key : original.getAllKeys())
                        if (!now.containsKey (key))
                            s.removeValue (key);

                    for (int i = 0; i < now.size(); ++i)
                    {
                        const auto& key = now.getAllKeys()[i];
                        const auto& value = now.getAllValues()[i];

                        if (!original.containsKey (key) || original[key] != value)
                            s.setValue (key, value);
                    }
                });
        }

        void takeValuesFrom (juce::PropertiesFile& source)
        {
            getAllProperties() = source.getAllProperties();
            original = getAllProperties();
        }

    private:
        juce::StringPairArray original;

        JUCE_DECLARE_NON_COPYABLE (DetachedSettings)
    };

    template <typename Action> void withLockedSettings (Action&& action)
    {
        if (settingsOpenOnThisThread != nullptr)
        {
            action (*settingsOpenOnThisThread);
            return;
        }

        // The file lock is waited for first, without the mutex: a thread waiting on another
        // process never holds up this process's other threads.
        const SettingsFileLock fileLock;
        const std::lock_guard<std::mutex> guard (getProcessMutex());

        const auto file = getSettingsFile();
        juce::PropertiesFile settings (juce::File(), makeOptions());
        const bool mayWrite = loadSettings (file, settings);

        {
            const juce::ScopedValueSetter<juce::PropertiesFile*> open (settingsOpenOnThisThread, &settings);
            action (settings);
        }

        if (settings.needsToBeSaved() && mayWrite)
            writeSettings (file, settings);

        settings.setNeedsToBeSaved (false);
    }

    // The file is outside input, its numbers too: JUCE's number readers overflow an int on a long
    // exponent or on the lowest int, and read "nan". An absent key gives the fallback; a present
    // one that is not a plain number its type can hold reads as 0, as JUCE reads a text that does
    // not parse; an integral reader truncates as JUCE's does.
    std::optional<double> numberValue (const juce::PropertiesFile& s, const juce::String& key, double fallback)
    {
        if (!s.containsKey (key))
            return fallback;

        return InputCheck::parseNumber (s.getValue (key).trim());
    }

    /** JUCE read a text without digits as 0, and "nan", "inf" or a number beyond the float range
        as a non-finite value; the latter read as NaN here, which callers take as "no usable value"
        and replace by their default (a brightness or scale of 0 would hide or break the editor). */
    float floatValue (const juce::PropertiesFile& s, const juce::String& key, double fallback)
    {
        const auto value = numberValue (s, key, fallback);
        if (value.has_value() && std::abs (*value) <= FLT_MAX)
            return (float) *value;

        const auto text = s.getValue (key);
        const auto spellsNonFinite = text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf");
        return spellsNonFinite || text.containsAnyOf ("0123456789") ? std::numeric_limits<float>::quiet_NaN() : 0.0f;
    }

    int intValue (const juce::PropertiesFile& s, const juce::String& key, int fallback)
    {
        const auto value = numberValue (s, key, fallback);

        if (!value.has_value())
            return 0;

        const auto whole = std::trunc (*value);
        return whole >= (double) INT_MIN && whole <= (double) INT_MAX ? (int) whole : 0;
    }

    bool boolValue (const juce::PropertiesFile& s, const juce::String& key, bool fallback)
    {
        if (!s.containsKey (key))
            return fallback;

        return s.getValue (key).trim().equalsIgnoreCase ("true") || intValue (s, key, 0) != 0;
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
        withLockedSettings ([&] (juce::PropertiesFile& s) { value = boolValue (s, key, fallback); });
        return value;
    }

    float readFloat (const char* key, double fallback)
    {
        auto value = (float) fallback;
        withLockedSettings ([&] (juce::PropertiesFile& s) { value = floatValue (s, key, fallback); });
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
        // Stored as a signed int; an unsigned form written elsewhere still reads.
        const auto value = numberValue (s, key, 0.0);
        const auto argb = value.has_value() && *value >= (double) INT_MIN && *value <= 4294967295.0
                              ? (juce::uint32) (juce::int64) *value
                              : 0u;
        return juce::Colour (argb);
    }

    juce::String referenceLineKey (int index, const char* suffix)
    {
        return "refLine" + juce::String (index) + suffix;
    }

    juce::String keyRemapKey (int index)
    {
        return SettingsKeys::keyRemapPrefix + juce::String (index);
    }

    juce::String hostAddressFrom (juce::PropertiesFile& s, const char* key, const char* fallback)
    {
        auto address = s.getValue (key, fallback).trim();

        while (address.endsWithChar ('/'))
            address = address.dropLastCharacters (1);

        return address;
    }

    juce::String readHostAddress (const char* key, const char* fallback)
    {
        juce::String address;
        withLockedSettings ([&] (juce::PropertiesFile& s) { address = hostAddressFrom (s, key, fallback); });
        return address;
    }

    juce::String clientIdFrom (juce::PropertiesFile& s)
    {
        auto clientId = s.getValue (SettingsKeys::analyticsClientId);

        if (clientId.isEmpty())
        {
            clientId = juce::Uuid().toString();
            s.setValue (SettingsKeys::analyticsClientId, clientId);
        }

        return clientId;
    }

    void writeAnalyzerValues (juce::PropertiesFile& s, IFftSettings& settings)
    {
        s.setValue ("fftOrder", settings.getFftOrder());
        s.setValue ("overlapFactor", settings.getOverlap());
        s.setValue ("curveDecay", static_cast<double> (settings.getDecay()));
        s.setValue ("slopeDb", static_cast<double> (settings.getSlope()));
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
    auto settings = std::make_unique<DetachedSettings>();
    withLockedSettings ([&] (juce::PropertiesFile& s) { settings->takeValuesFrom (s); });
    return settings;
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
            width = intValue (s, SettingsKeys::editorWidth, 1100);
            height = intValue (s, SettingsKeys::editorHeight, 600);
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
            width = intValue (s, SettingsKeys::meteringPanelWidth, defaultWidth);
            visible = boolValue (s, SettingsKeys::meteringVisible, false);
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
    return readFloat (SettingsKeys::uiScale, defaultScale);
}

void saveUiScale (float scale)
{
    write (SettingsKeys::uiScale, static_cast<double> (scale));
}

int loadUiTheme()
{
    int theme = 2;
    withLockedSettings ([&] (juce::PropertiesFile& s) { theme = intValue (s, SettingsKeys::uiTheme, 2); });
    return theme == 0 || theme == 1 ? theme : 2;
}

void saveUiTheme (int theme)
{
    write (SettingsKeys::uiTheme, theme);
}

float loadDisplayBrightness()
{
    return readFloat (SettingsKeys::displayBrightness, 1.0);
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

                const auto code = intValue (s, key, keyCodes[i]);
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

void saveAnalyzerSettings (IFftSettings& settings)
{
    withLockedSettings ([&] (juce::PropertiesFile& s) { writeAnalyzerValues (s, settings); });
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
            writeAnalyzerValues (s, settings);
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
            { return floatValue (s, key, fallback); };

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
                apply.push_back ([&settings, v = intValue (s, "smoothingMode", 0)] { settings.setSmoothing (v); });

            if (has ("fftOrder"))
                apply.push_back ([&settings, v = intValue (s, "fftOrder", 13)] { settings.setFftOrder (v); });

            if (has ("overlapFactor"))
                apply.push_back ([&settings, v = intValue (s, "overlapFactor", 4)] { settings.setOverlap (v); });

            if (has ("curveDecay"))
                apply.push_back ([&settings, v = getFloat ("curveDecay", 0.95f)] { settings.setDecay (v); });

            if (has ("slopeDb"))
                apply.push_back ([&settings, v = getFloat ("slopeDb", 0.0)] { settings.setSlope (v); });

            if (has ("solidFill"))
                apply.push_back ([&settings, v = boolValue (s, "solidFill", false)] { settings.setSolidFill (v); });

            if (has ("frequencyScale"))
                apply.push_back ([&settings, v = intValue (s, "frequencyScale", 0) == 1 ? 1 : 0]
                                 { settings.setFrequencyScale (v); });

            for (int i = 0; i < numReferenceLines; ++i)
            {
                if (const auto key = referenceLineKey (i, "Enabled"); has (key))
                    apply.push_back ([&settings, i, v = boolValue (s, key, false)] { settings.setLineEnabled (i, v); });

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
    withLockedSettings ([&] (juce::PropertiesFile& s) { clientId = clientIdFrom (s); });
    return clientId;
}

AnalyticsSettings loadAnalyticsSettings()
{
    AnalyticsSettings result;

    withLockedSettings (
        [&] (juce::PropertiesFile& s)
        {
            result.consent = boolValue (s, SettingsKeys::analyticsConsent, false);
            result.host = hostAddressFrom (s, SettingsKeys::analyticsHost, SettingsKeys::defaultAnalyticsHost);
            result.measurementId =
                s.getValue (SettingsKeys::analyticsMeasurementId, SettingsKeys::defaultAnalyticsMeasurementId).trim();
            result.apiSecret =
                s.getValue (SettingsKeys::analyticsApiSecret, SettingsKeys::defaultAnalyticsApiSecret).trim();
            // No identifier is created without consent.
            result.clientId = result.consent ? clientIdFrom (s) : s.getValue (SettingsKeys::analyticsClientId);
        });

    return result;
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

#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

struct IFftSettings;
struct ISpectrumDisplaySettings;

// The per-user settings file, shared by every plug-in instance and the standalone application.
// Free functions: each call opens the file afresh, reads or writes, saves when it wrote and closes,
// so nothing is cached between calls. Every accessor holds a lock on "Vornalis.settings.lock"
// beside the file ("Vornalis.settings.waiting" queues its waiters) and then a process-wide mutex
// from open to close, so two threads or two processes never overwrite a key the other has just
// written with the stale value they read at open. A peer holding the lock past 750 ms, or a
// juce::Thread told to exit, goes on without it. The file passes the input check before anything
// is read from it; one that fails is renamed to "Vornalis.settings.unreadable" (or a numbered
// sibling) and the defaults apply.
// Callable from any thread except the audio thread; none reports failure.

static constexpr int numKeyRemaps = 17;

// userApplicationDataDirectory / "Tamberline/Vornalis" / "Vornalis.settings".
juce::File getSettingsFile();

// A copy of the settings as they are now, read under the locks. What the caller changes in it is
// written back, key by key and under the locks, when it is deleted (not by save()). Prefer the
// accessors below or useSettings for a read-modify-write that must see the latest file.
std::unique_ptr<juce::PropertiesFile> openSettings();

// Runs action on a freshly opened settings file under both locks, then saves if anything changed.
// For keys without an accessor of their own. Accessors called inside action work on the same open
// file, and what they write is saved with it.
void useSettings (const std::function<void (juce::PropertiesFile&)>& action);

// Window and panels
void loadEditorSize (int& width, int& height); // px at UI scale 1; 1100 x 600 by default
void saveEditorSize (int width, int height);
void loadMeteringPanelState (int& width, bool& visible, int defaultWidth);
void saveMeteringPanelState (int width, bool visible);
bool loadLufsVisible();
void saveLufsVisible (bool visible);
bool loadSplitView();
void saveSplitView (bool split);

// Look
float loadUiScale (float defaultScale);
void saveUiScale (float scale);
int loadUiTheme(); // 0 "Dark", 1 "Light", anything else stored reads as 2 "Balanced"
void saveUiTheme (int theme);
float loadDisplayBrightness();
void saveDisplayBrightness (float brightness);
bool loadBandHints();

// Keyboard
bool loadKeyboardShortcutsEnabled();
void saveKeyboardShortcutsEnabled (bool enabled);
void loadKeyRemaps (int (&keyCodes)[numKeyRemaps]); // overwrites only the entries present in the file
void saveKeyRemaps (const int (&keyCodes)[numKeyRemaps]);

// Spectrum display group; absent keys leave the analyser's current value unchanged.
void saveSpectrumSettings (ISpectrumDisplaySettings& settings);
void loadSpectrumSettings (ISpectrumDisplaySettings& settings);
// Only the four analyser values of that group (FFT order, overlap, decay, slope), which the hint
// bar's pills and the shortcuts store at once; the rest of the group waits for the preference
// panel's Save, so an edit still open there never reaches the file this way.
void saveAnalyzerSettings (IFftSettings& settings);

// Analytics
bool getAnalyticsConsent();
void setAnalyticsConsent (bool consent);
juce::String loadAnalyticsClientId(); // empty when absent
void saveAnalyticsClientId (const juce::String& clientId);
// The stored id, or a new juce::Uuid (32 hex digits) stored at once; one locked step, so two
// instances starting together agree on one id.
juce::String loadOrCreateAnalyticsClientId();

// What one analytics send needs, read in one locked step. With consent, the client id is created
// and stored when there is none yet; without it, the id is whatever is stored.
struct AnalyticsSettings
{
    bool consent = false;
    juce::String host, measurementId, apiSecret, clientId;
};
AnalyticsSettings loadAnalyticsSettings();

// Daily update check
juce::String loadLastUpdateCheckDate(); // local "%Y-%m-%d", empty when absent
juce::String loadLatestKnownVersion();  // empty when absent
void saveUpdateCheckResult (const juce::String& checkDate, const juce::String& latestVersion);

// Service addresses and credentials. Addresses are "scheme://host[:port]" with any trailing '/'
// removed; a caller uses one only when ServiceHttp::isAllowedHostAddress accepts it, and never falls back to
// the default for a stored address that fails. The secret must never be logged or shown.
juce::String loadWebHost();
juce::String loadAnalyticsHost();
juce::String loadAnalyticsMeasurementId();
juce::String loadAnalyticsApiSecret();

// Key names and defaults of the settings file, for the callers that read or write a key directly.
struct SettingsKeys
{
    static constexpr const char* editorWidth = "editorWidth";
    static constexpr const char* editorHeight = "editorHeight";
    static constexpr const char* meteringPanelWidth = "meteringPanelW";
    static constexpr const char* meteringVisible = "meteringVisible";
    static constexpr const char* lufsVisible = "lufsVisible";
    static constexpr const char* splitView = "splitView";
    static constexpr const char* uiScale = "uiScale";
    static constexpr const char* uiTheme = "uiTheme";
    static constexpr const char* displayBrightness = "displayBrightness";
    static constexpr const char* bandHints = "bandHints";
    static constexpr const char* keyboardShortcutsEnabled = "keyboardShortcutsEnabled";
    static constexpr const char* keyRemapPrefix = "keyRemap_";
    static constexpr const char* analyticsConsent = "analyticsConsent";
    static constexpr const char* analyticsClientId = "analyticsClientId";
    static constexpr const char* lastUpdateCheckDate = "lastUpdateCheckDate";
    static constexpr const char* latestKnownVersion = "latestKnownVersion";
    static constexpr const char* webHost = "webHost";
    static constexpr const char* analyticsHost = "analyticsHost";
    static constexpr const char* analyticsMeasurementId = "analyticsMeasurementId";
    static constexpr const char* analyticsApiSecret = "analyticsApiSecret";

    static constexpr const char* defaultWebHost = "https://www.tamberline.com";
    static constexpr const char* defaultAnalyticsHost = "https://www.google-analytics.com";
    static constexpr const char* defaultAnalyticsMeasurementId = "G-KX4RM7TQ2W";
    static constexpr const char* defaultAnalyticsApiSecret = "pT8vLq2WmZr4XkN9sBd3Hy";
};

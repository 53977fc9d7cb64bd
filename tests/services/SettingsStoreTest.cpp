/*
 * Tests the per-user settings store. Each fixture test runs under a temporary HOME, so the
 * settings file starts absent. Values are written through the typed savers or through raw
 * useSettings edits, then read back through the typed loaders or straight from the file. A fake
 * spectrum display implements the view interface and logs each setter call, so tests can check
 * which keys a load applied and in what order. Other tests check the XML key order on disk, that
 * unchanged writes leave the file alone, recovery from a non-XML file, and two processes writing
 * at once, by re-running this test binary as a child.
 */
#include "services/SettingsStore.h"
#include "services/TemporaryHome.h"
#include "views/ISpectrumDisplaySettings.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace juce
{
    // Lets failing comparisons of call logs print their entries.
    inline void PrintTo (const StringArray& strings, std::ostream* os)
    {
        *os << "[" << strings.joinIntoString (", ") << "]";
    }
} // namespace juce

namespace
{
    // Holds the values as plain members and logs every setter call, so tests can see what was applied
    // and in which order.
    struct FakeSpectrumDisplaySettings final : public ISpectrumDisplaySettings
    {
        // State of one reference line. The fake holds four of them, reached by index 0 to 3
        // through line().
        struct Line
        {
            bool enabled = false;
            float anchorDb = 0.0f;
            juce::Colour colour;
            juce::String label;
        };

        // Starting values of the fake. A test can tell whether a load touched a field by comparing
        // it with these, and DefaultDecaySurvivesTheDoubleRoundTrip saves them unchanged.
        float minDb = -70.0f, maxDb = 3.0f, minHz = 20.0f, maxHz = 20000.0f;
        juce::Colour primary{0xff00ff00}, secondary{0xffff0000}, refPrimary{0xff4499ff}, refSecondary{0xffffaa00};
        int fftOrder = 13, overlap = 4, smoothing = 0, frequencyScale = 0;
        float decay = 0.95f, slope = 0.0f, brightness = 1.0f;
        bool solidFill = false;
        std::array<Line, 4> lines;
        // Names of the setters in call order. Getters never log, so a load that applies nothing
        // leaves this empty.
        juce::StringArray calls;

        void setDbRange (float lo, float hi) override
        {
            log ("setDbRange");
            minDb = lo;
            maxDb = hi;
        }
        void setFrequencyRange (float lo, float hi) override
        {
            log ("setFrequencyRange");
            minHz = lo;
            maxHz = hi;
        }
        float getMinDb() override { return minDb; }
        float getMaxDb() override { return maxDb; }
        float getMinFrequency() override { return minHz; }
        float getMaxFrequency() override { return maxHz; }

        void setPrimaryColour (juce::Colour c) override
        {
            log ("setPrimaryColour");
            primary = c;
        }
        void setSecondaryColour (juce::Colour c) override
        {
            log ("setSecondaryColour");
            secondary = c;
        }
        void setRefPrimaryColour (juce::Colour c) override
        {
            log ("setRefPrimaryColour");
            refPrimary = c;
        }
        void setRefSecondaryColour (juce::Colour c) override
        {
            log ("setRefSecondaryColour");
            refSecondary = c;
        }
        juce::Colour getPrimaryColour() override { return primary; }
        juce::Colour getSecondaryColour() override { return secondary; }
        juce::Colour getRefPrimaryColour() override { return refPrimary; }
        juce::Colour getRefSecondaryColour() override { return refSecondary; }

        void setFftOrder (int v) override
        {
            log ("setFftOrder");
            fftOrder = v;
        }
        int getFftOrder() override { return fftOrder; }
        void setOverlap (int v) override
        {
            log ("setOverlap");
            overlap = v;
        }
        int getOverlap() override { return overlap; }
        void setSmoothing (int v) override
        {
            log ("setSmoothing");
            smoothing = v;
        }
        int getSmoothing() override { return smoothing; }
        void setDecay (float v) override
        {
            log ("setDecay");
            decay = v;
        }
        float getDecay() override { return decay; }
        void setSlope (float v) override
        {
            log ("setSlope");
            slope = v;
        }
        float getSlope() override { return slope; }

        void setLineEnabled (int i, bool v) override
        {
            log ("setLineEnabled");
            line (i).enabled = v;
        }
        bool isLineEnabled (int i) override { return line (i).enabled; }
        void setLineAnchorDb (int i, float v) override
        {
            log ("setLineAnchorDb");
            line (i).anchorDb = v;
        }
        float getLineAnchorDb (int i) override { return line (i).anchorDb; }
        void setLineColour (int i, juce::Colour v) override
        {
            log ("setLineColour");
            line (i).colour = v;
        }
        juce::Colour getLineColour (int i) override { return line (i).colour; }
        void setLineLabel (int i, juce::String v) override
        {
            log ("setLineLabel");
            line (i).label = v;
        }
        juce::String getLineLabel (int i) override { return line (i).label; }

        void setSolidFill (bool v) override
        {
            log ("setSolidFill");
            solidFill = v;
        }
        bool getSolidFill() override { return solidFill; }
        void setBrightness (float v) override
        {
            log ("setBrightness");
            brightness = v;
        }
        float getBrightness() override { return brightness; }
        void setFrequencyScale (int v) override
        {
            log ("setFrequencyScale");
            frequencyScale = v;
        }
        int getFrequencyScale() override { return frequencyScale; }

        // Uses at(), so an index outside 0 to 3 throws std::out_of_range instead of touching
        // memory past the array.
        Line& line (int index) { return lines.at (static_cast<size_t> (index)); }
        void log (const char* name) { calls.add (name); }
    };

    // Every field differs from the fake's defaults, so a round trip only matches if each key was
    // both written and read. Alpha bytes run from 0x00 to 0xff to exercise the sign handling of
    // stored colours. Labels contain quotes and the characters <, & and >, so the file's XML
    // escaping is exercised. Even-numbered lines are enabled; anchors run -12.5, -13.5, -14.5,
    // -15.5.
    FakeSpectrumDisplaySettings makeNonDefaultSettings()
    {
        FakeSpectrumDisplaySettings s;
        s.minDb = -90.0f;
        s.maxDb = 6.0f;
        s.minHz = 30.0f;
        s.maxHz = 16000.0f;
        s.primary = juce::Colour (0xffffffff);
        s.secondary = juce::Colour (0x80123456);
        s.refPrimary = juce::Colour (0x00000001);
        s.refSecondary = juce::Colour (0xfe00ff7f);
        s.smoothing = 3;
        s.fftOrder = 11;
        s.overlap = 8;
        s.decay = 0.85f;
        s.slope = 4.5f;
        s.solidFill = true;
        s.frequencyScale = 1;

        for (int i = 0; i < 4; ++i)
            s.lines[(size_t) i] = {i % 2 == 0, -12.5f - (float) i, juce::Colour (0xff102030u + (juce::uint32) i),
                                   "Line \"" + juce::String (i) + "\" <&>"};

        return s;
    }

    // Writes the texts verbatim through useSettings, bypassing the typed savers, so a test can
    // place partial or malformed values in the file.
    void storeRawValues (const std::vector<std::pair<const char*, const char*>>& values)
    {
        useSettings (
            [&] (juce::PropertiesFile& s)
            {
                for (const auto& [key, text] : values)
                    s.setValue (key, text);
            });
    }

    // Returns the marker "<absent>" for a missing key, so a missing key can be told apart from one
    // stored as an empty string.
    juce::String storedText (const char* key)
    {
        juce::String text;
        useSettings ([&] (juce::PropertiesFile& s) { text = s.getValue (key, "<absent>"); });
        return text;
    }

    // Turns the file's modification time back, so that a rewrite shows as a new time.
    void ageSettingsFile()
    {
        // In a void helper, a failing ASSERT_TRUE only returns from this helper; the calling test
        // carries on and is marked failed.
        ASSERT_TRUE (getSettingsFile().setLastModificationTime (juce::Time (2001, 0, 1, 0, 0)));
    }

    // Compares against the exact time set by ageSettingsFile, so any later write by the store
    // shows as a different time.
    bool settingsFileWasRewritten()
    {
        return getSettingsFile().getLastModificationTime() != juce::Time (2001, 0, 1, 0, 0);
    }
} // namespace

// Each test gets its own fresh HOME. Destroying the fixture restores HOME and deletes the folder
// with the settings file in it.
class SettingsStoreTest : public ::testing::Test
{
protected:
    TemporaryHome home;
};

TEST_F (SettingsStoreTest, FileLiesInTheUsersApplicationDataFolder)
{
    // The expected path is built from the temporary HOME, so this passes only if the store
    // resolves the location from HOME when called.
    EXPECT_EQ (getSettingsFile(), home.getFolder().getChildFile (".config/Tamberline/Vornalis/Vornalis.settings"));
}

TEST_F (SettingsStoreTest, ReadersGiveDefaultsWithoutFileAndCreateNone)
{
    // panelVisible starts true, so the later false check proves the loader wrote its default
    // instead of leaving the input unchanged.
    int width = 0, height = 0, panelWidth = 0;
    bool panelVisible = true;
    loadEditorSize (width, height);
    // 240 is the caller's fallback width. With no stored width, panelWidth must come back as
    // exactly this argument.
    loadMeteringPanelState (panelWidth, panelVisible, 240);

    EXPECT_EQ (width, 1100);
    EXPECT_EQ (height, 600);
    EXPECT_EQ (panelWidth, 240);
    EXPECT_FALSE (panelVisible);
    // Two different fallbacks come back unchanged, so loadUiScale returns its argument when no
    // scale is stored.
    EXPECT_EQ (loadUiScale (1.0f), 1.0f);
    EXPECT_EQ (loadUiScale (1.25f), 1.25f);
    EXPECT_EQ (loadUiTheme(), 2);
    EXPECT_EQ (loadDisplayBrightness(), 1.0f);
    EXPECT_TRUE (loadBandHints());
    EXPECT_TRUE (loadKeyboardShortcutsEnabled());
    EXPECT_FALSE (loadLufsVisible());
    EXPECT_FALSE (loadSplitView());
    EXPECT_FALSE (getAnalyticsConsent());
    EXPECT_TRUE (loadAnalyticsClientId().isEmpty());
    EXPECT_TRUE (loadLastUpdateCheckDate().isEmpty());
    EXPECT_TRUE (loadLatestKnownVersion().isEmpty());
    // The service addresses and analytics identifiers fall back to built-in values when their keys
    // are missing.
    EXPECT_EQ (loadWebHost(), "https://www.tamberline.com");
    EXPECT_EQ (loadAnalyticsHost(), "https://www.google-analytics.com");
    EXPECT_EQ (loadAnalyticsMeasurementId(), "G-KX4RM7TQ2W");
    EXPECT_EQ (loadAnalyticsApiSecret(), "pT8xOe3IxNi2NmK0yMt4Lg");

    // The 1000+i sentinels must survive the load: loadKeyRemaps may only overwrite entries whose
    // keys are stored.
    int keyCodes[numKeyRemaps];
    for (int i = 0; i < numKeyRemaps; ++i)
        keyCodes[i] = 1000 + i;
    loadKeyRemaps (keyCodes);
    for (int i = 0; i < numKeyRemaps; ++i)
        EXPECT_EQ (keyCodes[i], 1000 + i) << "entry " << i;

    FakeSpectrumDisplaySettings spectrum;
    loadSpectrumSettings (spectrum);
    // With no file, the load must call no setter, so the display keeps its own defaults.
    EXPECT_TRUE (spectrum.calls.isEmpty()) << spectrum.calls.joinIntoString (", ");

    // Checked last, after every reader has run, so none of them created the file.
    EXPECT_FALSE (getSettingsFile().exists());
}

TEST_F (SettingsStoreTest, AccessorsRoundTripTheirKeys)
{
    saveEditorSize (1400, 800);
    saveMeteringPanelState (200, true);
    saveLufsVisible (true);
    saveSplitView (true);
    saveUiScale (1.25f);
    saveUiTheme (1);
    saveDisplayBrightness (0.3f);
    saveKeyboardShortcutsEnabled (false);
    setAnalyticsConsent (true);
    saveAnalyticsClientId ("0123456789abcdef0123456789abcdef");
    saveUpdateCheckResult ("2026-12-12", "1.2.0");

    int keyCodes[numKeyRemaps];
    for (int i = 0; i < numKeyRemaps; ++i)
        keyCodes[i] = 'A' + i;
    saveKeyRemaps (keyCodes);

    int width = 0, height = 0, panelWidth = 0;
    bool panelVisible = false;
    loadEditorSize (width, height);
    loadMeteringPanelState (panelWidth, panelVisible, 240);
    EXPECT_EQ (width, 1400);
    EXPECT_EQ (height, 800);
    EXPECT_EQ (panelWidth, 200);
    EXPECT_TRUE (panelVisible);
    EXPECT_TRUE (loadLufsVisible());
    EXPECT_TRUE (loadSplitView());
    EXPECT_EQ (loadUiScale (1.0f), 1.25f);
    EXPECT_EQ (loadUiTheme(), 1);
    EXPECT_EQ (loadDisplayBrightness(), 0.3f);
    EXPECT_FALSE (loadKeyboardShortcutsEnabled());
    EXPECT_TRUE (getAnalyticsConsent());
    EXPECT_EQ (loadAnalyticsClientId(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ (loadLastUpdateCheckDate(), "2026-12-12");
    EXPECT_EQ (loadLatestKnownVersion(), "1.2.0");
    // Each remap is stored under its own key as decimal text. Index 16 holds 'A' + 16, which is
    // 81.
    EXPECT_EQ (storedText ("keyRemap_16"), juce::String ('A' + 16));

    // Zero-filled, so every expected value must come from the file rather than from leftover
    // contents.
    int loaded[numKeyRemaps] = {};
    loadKeyRemaps (loaded);
    for (int i = 0; i < numKeyRemaps; ++i)
        EXPECT_EQ (loaded[i], 'A' + i) << "entry " << i;
}

// Each row stores raw texts, then checks what the readers make of them.
TEST_F (SettingsStoreTest, StoredValuesAreReadAsTheFileFormatPrescribes)
{
    // One row: a name for SCOPED_TRACE, the raw key and text pairs to store, and the check to run
    // afterwards.
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> stored;
        std::function<void()> check;
    };

    // frequencyScale is preset to 1, so a row can show the loader actively wrote 0 rather than
    // leaving the field alone.
    const auto loadSpectrum = []
    {
        FakeSpectrumDisplaySettings spectrum;
        spectrum.frequencyScale = 1;
        loadSpectrumSettings (spectrum);
        return spectrum;
    };

    const Case cases[] = {
        {"minDb without maxDb sets the stored minimum and 3 dB",
         {{"minDb", "-50"}},
         [&]
         {
             // The dB range is applied only when minDb is stored. A missing maxDb is filled with
             // 3, while maxDb alone applies nothing.
             const auto s = loadSpectrum();
             EXPECT_EQ (s.calls, juce::StringArray ("setDbRange"));
             EXPECT_EQ (s.minDb, -50.0f);
             EXPECT_EQ (s.maxDb, 3.0f);
         }},
        {"maxDb without minDb leaves the dB range",
         {{"maxDb", "10"}},
         [&] { EXPECT_TRUE (loadSpectrum().calls.isEmpty()); }},
        {"minFreq without maxFreq sets the stored minimum and 20 kHz",
         {{"minFreq", "35"}},
         [&]
         {
             // Works like the dB range: the range is applied only when minFreq is stored, and a
             // missing maximum becomes 20000 Hz.
             const auto s = loadSpectrum();
             EXPECT_EQ (s.calls, juce::StringArray ("setFrequencyRange"));
             EXPECT_EQ (s.minHz, 35.0f);
             EXPECT_EQ (s.maxHz, 20000.0f);
         }},
        {"maxFreq without minFreq leaves the frequency range",
         {{"maxFreq", "18000"}},
         [&] { EXPECT_TRUE (loadSpectrum().calls.isEmpty()); }},
        {"frequencyScale 2 selects the logarithmic scale like 0",
         {{"frequencyScale", "2"}},
         [&] { EXPECT_EQ (loadSpectrum().frequencyScale, 0); }},
        {"frequencyScale 1 selects the linear scale",
         {{"frequencyScale", "1"}},
         [&]
         {
             const auto s = loadSpectrum();
             EXPECT_EQ (s.calls, juce::StringArray ("setFrequencyScale"));
             EXPECT_EQ (s.frequencyScale, 1);
         }},
        {"a number that does not parse reads as 0",
         {{"fftOrder", "abc"}},
         [&] { EXPECT_EQ (loadSpectrum().fftOrder, 0); }},
        {"a reference-line key applies to its line only",
         {{"refLine2Label", "Pink"}, {"refLine3AnchorDb", "-6"}},
         [&]
         {
             const auto s = loadSpectrum();
             EXPECT_EQ (s.calls, juce::StringArray ("setLineLabel", "setLineAnchorDb"));
             EXPECT_EQ (s.lines[2].label, "Pink");
             EXPECT_EQ (s.lines[3].anchorDb, -6.0f);
         }},
        {"keyRemap_4 of lower-case z gives upper-case Z, Tab stays Tab",
         {{"keyRemap_4", "122"}, {"keyRemap_5", "9"}, {"keyRemap_6", "97"}, {"keyRemap_7", "123"}},
         [&]
         {
             int codes[numKeyRemaps];
             // Index 3 has no stored key, so its -1 must survive the load.
             std::fill (std::begin (codes), std::end (codes), -1);
             loadKeyRemaps (codes);
             EXPECT_EQ (codes[3], -1);
             // Only letters are folded to upper case: 122 ('z') gives 'Z' and 97 ('a') gives 'A',
             // while 9 (Tab) and 123 pass through unchanged.
             EXPECT_EQ (codes[4], 'Z');
             EXPECT_EQ (codes[5], 9);
             EXPECT_EQ (codes[6], 'A');
             EXPECT_EQ (codes[7], 123);
         }},
        {"uiTheme 7 selects Balanced", {{"uiTheme", "7"}}, [&] { EXPECT_EQ (loadUiTheme(), 2); }},
        {"uiTheme 0 selects Dark", {{"uiTheme", "0"}}, [&] { EXPECT_EQ (loadUiTheme(), 0); }},
        {"key names are case-sensitive",
         {{"UISCALE", "2"}, {"AnalyticsConsent", "1"}},
         [&]
         {
             // The keys differ only in case from the store's own, are not matched, and so the
             // defaults come back.
             EXPECT_EQ (loadUiScale (1.0f), 1.0f);
             EXPECT_FALSE (getAnalyticsConsent());
         }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each row starts without a file, so keys stored by an earlier row cannot affect its
        // check.
        getSettingsFile().deleteFile();
        storeRawValues (c.stored);
        c.check();
    }
}

// Saves a full non-default spectrum group, loads it into a fresh fake, then checks the values, the
// order of setter calls and the order of keys in the XML file.
TEST_F (SettingsStoreTest, SpectrumGroupRoundTripsInTableOrder)
{
    auto saved = makeNonDefaultSettings();
    saveSpectrumSettings (saved);

    FakeSpectrumDisplaySettings loaded;
    loadSpectrumSettings (loaded);

    EXPECT_EQ (loaded.minDb, saved.minDb);
    EXPECT_EQ (loaded.maxDb, saved.maxDb);
    EXPECT_EQ (loaded.minHz, saved.minHz);
    EXPECT_EQ (loaded.maxHz, saved.maxHz);
    EXPECT_EQ (loaded.primary, saved.primary);
    EXPECT_EQ (loaded.secondary, saved.secondary);
    EXPECT_EQ (loaded.refPrimary, saved.refPrimary);
    EXPECT_EQ (loaded.refSecondary, saved.refSecondary);
    EXPECT_EQ (loaded.smoothing, 3);
    EXPECT_EQ (loaded.fftOrder, 11);
    EXPECT_EQ (loaded.overlap, 8);
    EXPECT_EQ (loaded.decay, 0.85f);
    EXPECT_EQ (loaded.slope, 4.5f);
    EXPECT_TRUE (loaded.solidFill);
    EXPECT_EQ (loaded.frequencyScale, 1);
    // saveSpectrumSettings does not write brightness, so the loaded fake keeps its default and
    // setBrightness is never called.
    EXPECT_EQ (loaded.brightness, 1.0f) << "brightness has its own key";

    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE ("line " + std::to_string (i));
        EXPECT_EQ (loaded.lines[i].enabled, saved.lines[i].enabled);
        EXPECT_EQ (loaded.lines[i].anchorDb, saved.lines[i].anchorDb);
        EXPECT_EQ (loaded.lines[i].colour, saved.lines[i].colour);
        EXPECT_EQ (loaded.lines[i].label, saved.lines[i].label);
    }

    // The analyser derives its hop size from order and overlap, so the order must come first.
    EXPECT_LT (loaded.calls.indexOf ("setFftOrder"), loaded.calls.indexOf ("setOverlap"));
    // Expected count: 2 range setters, 4 colours, 7 single-value setters and 4 setters for each of
    // the 4 lines, 29 in all.
    EXPECT_EQ (loaded.calls.size(), 2 + 4 + 7 + 16);

    // Reads the file directly to check that the root tag is PROPERTIES and that the VALUE entries
    // appear in the order the keys were written.
    const auto xml = juce::parseXML (getSettingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");
    juce::StringArray keys;
    for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
        keys.add (e->getStringAttribute ("name"));

    // Fifteen group keys, then for each line its Enabled, AnchorDb, Colour and Label keys.
    juce::StringArray expected{"minDb",         "maxDb",        "minFreq",       "maxFreq",       "midColour",
                               "sideColour",    "refMidColour", "refSideColour", "smoothingMode", "fftOrder",
                               "overlapFactor", "curveDecay",   "slopeDb",       "solidFill",     "frequencyScale"};
    for (int i = 0; i < 4; ++i)
        for (auto* suffix : {"Enabled", "AnchorDb", "Colour", "Label"})
            expected.add ("refLine" + juce::String (i) + suffix);

    EXPECT_EQ (keys, expected);
}

TEST_F (SettingsStoreTest, DefaultDecaySurvivesTheDoubleRoundTrip)
{
    FakeSpectrumDisplaySettings saved;
    saveSpectrumSettings (saved);

    FakeSpectrumDisplaySettings loaded;
    // Zeroed first, so passing requires 0.95f to come back exactly from the stored text.
    loaded.decay = 0.0f;
    loadSpectrumSettings (loaded);
    EXPECT_EQ (loaded.decay, 0.95f);
}

// A colour is stored as its ARGB value read as a signed 32-bit int. Any alpha of 0x80 or more sets
// the top bit, so the text is negative. Opaque white, 0xffffffff, becomes -1.
TEST_F (SettingsStoreTest, OpaqueColoursAreStoredAsNegativeIntsAndReadBackUnchanged)
{
    FakeSpectrumDisplaySettings saved;
    saved.primary = juce::Colour (0xffffffff);
    saved.secondary = juce::Colour (0xff112233);
    saved.lines[1].colour = juce::Colour (0x80ff8000);
    saveSpectrumSettings (saved);

    EXPECT_EQ (storedText ("midColour"), "-1");
    EXPECT_EQ (storedText ("sideColour"), juce::String (static_cast<int> (0xff112233u)));
    EXPECT_TRUE (storedText ("sideColour").startsWithChar ('-'));
    EXPECT_EQ (storedText ("refLine1Colour"), juce::String (static_cast<int> (0x80ff8000u)));

    FakeSpectrumDisplaySettings loaded;
    loadSpectrumSettings (loaded);
    // Loading reinterprets the int as an unsigned ARGB value, so every bit comes back unchanged.
    EXPECT_EQ (loaded.primary.getARGB(), 0xffffffffu);
    EXPECT_EQ (loaded.secondary.getARGB(), 0xff112233u);
    EXPECT_EQ (loaded.lines[1].colour.getARGB(), 0x80ff8000u);
}

TEST_F (SettingsStoreTest, WritingUnchangedValuesDoesNotRewriteTheFile)
{
    auto spectrum = makeNonDefaultSettings();
    saveSpectrumSettings (spectrum);
    setAnalyticsConsent (true);
    saveUiScale (1.5f);
    // The file is aged only after the first writes, so any write from here on changes its
    // modification time.
    ageSettingsFile();

    saveSpectrumSettings (spectrum);
    setAnalyticsConsent (true);
    saveUiScale (1.5f);
    // Writing the same values again leaves the file untouched, which shows the store compares
    // values before writing.
    EXPECT_FALSE (settingsFileWasRewritten());

    spectrum.lines[3].label = "changed";
    // A change to a single label among the spectrum group's keys is enough to rewrite the file.
    saveSpectrumSettings (spectrum);
    EXPECT_TRUE (settingsFileWasRewritten());
    EXPECT_EQ (storedText ("refLine3Label"), "changed");
}

TEST_F (SettingsStoreTest, FileThatIsNotXmlReadsAsEmptyAndIsReplacedByTheNextWriter)
{
    // The directory is created first, so the junk text can be placed at the settings path.
    ASSERT_TRUE (getSettingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (getSettingsFile().replaceWithText ("not a settings file"));

    EXPECT_EQ (loadUiScale (1.0f), 1.0f);
    EXPECT_FALSE (getAnalyticsConsent());

    // The first write replaces the unreadable content with a valid XML properties file.
    setAnalyticsConsent (true);
    EXPECT_TRUE (getAnalyticsConsent());
    EXPECT_NE (juce::parseXML (getSettingsFile()), nullptr);
}

TEST_F (SettingsStoreTest, ClientIdIsCreatedOnceAndKept)
{
    // A new client id is 32 lowercase hex characters. It is stored right away, so later calls
    // return the same id.
    const auto id = loadOrCreateAnalyticsClientId();
    EXPECT_EQ (id.length(), 32);
    EXPECT_TRUE (id.containsOnly ("0123456789abcdef")) << id;
    EXPECT_EQ (loadAnalyticsClientId(), id);
    EXPECT_EQ (loadOrCreateAnalyticsClientId(), id);

    // A stored empty id counts as none, so the next call generates a new one.
    saveAnalyticsClientId ("");
    const auto replacement = loadOrCreateAnalyticsClientId();
    EXPECT_EQ (replacement.length(), 32);
    EXPECT_NE (replacement, id);
}

TEST_F (SettingsStoreTest, ServiceAddressesComeFromTheFileWithoutTrailingSlash)
{
    // Values are stored with blanks and a trailing slash, to check that loadWebHost trims both.
    storeRawValues ({{"webHost", " http://127.0.0.1:8080/ "},
                     {"analyticsHost", "https://collect.example.org"},
                     {"analyticsMeasurementId", "G-TEST"},
                     {"analyticsApiSecret", "secret"}});

    EXPECT_EQ (loadWebHost(), "http://127.0.0.1:8080");
    EXPECT_EQ (loadAnalyticsHost(), "https://collect.example.org");
    EXPECT_EQ (loadAnalyticsMeasurementId(), "G-TEST");
    EXPECT_EQ (loadAnalyticsApiSecret(), "secret");
}

namespace
{
    // Set only in the child process, where its value is the prefix for that process's keys.
    constexpr const char* writerVariable = "VORNALIS_SETTINGS_WRITER";

    // Each call adds one new key through a full open, modify, save and close of the file.
    void writeDistinctKeys (const juce::String& prefix, int count)
    {
        // Each key gets its own open, modify and save, which gives the two processes as many
        // chances to interleave as possible.
        for (int i = 0; i < count; ++i)
            useSettings ([&] (juce::PropertiesFile& s) { s.setValue (prefix + juce::String (i), i); });
    }

    int countKeysWithPrefix (const juce::String& prefix, int count)
    {
        int found = 0;
        useSettings (
            [&] (juce::PropertiesFile& s)
            {
                for (int i = 0; i < count; ++i)
                    if (s.getIntValue (prefix + juce::String (i), -1) == i)
                        ++found;
            });
        return found;
    }
} // namespace

// The test binary re-runs this test as a second process (selected by the environment variable),
// which writes its keys into the same file while this process writes its own.
TEST (SettingsStoreProcesses, TwoProcessesNeverLoseEachOthersKeys)
{
    constexpr int keysPerProcess = 250;

    // In the child this branch runs: it writes its keys and returns. A crash or failed write shows
    // as a nonzero exit code in the parent.
    if (const char* prefix = std::getenv (writerVariable))
    {
        writeDistinctKeys (prefix, keysPerProcess);
        return;
    }

    // Created before the child starts, so the child inherits this HOME and writes into the same
    // file.
    TemporaryHome home;
    ::setenv (writerVariable, "child", 1);
    juce::ChildProcess child;
    // The filter limits the child run to this one test.
    const bool started =
        child.start ({juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                      "--gtest_filter=SettingsStoreProcesses.TwoProcessesNeverLoseEachOthersKeys"});
    ::unsetenv (writerVariable);
    // Asserted only after unsetenv, so a failed start cannot leave the variable set for later
    // tests.
    ASSERT_TRUE (started);

    // Start writing once the child is writing too, so the two really contend for the file.
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    // Polls for the child's first key and pumps the message loop for 2 ms between polls, giving up
    // after 60 s. If the child never writes, the parent writes anyway and the final counts fail.
    while (countKeysWithPrefix ("child", 1) == 0 && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);

    writeDistinctKeys ("parent", keysPerProcess);

    // Reading all of the child's output waits for it to finish, so its exit code and keys are
    // final before they are checked.
    const auto childOutput = child.readAllProcessOutput();
    EXPECT_EQ (child.getExitCode(), 0u) << childOutput;

    EXPECT_EQ (countKeysWithPrefix ("parent", keysPerProcess), keysPerProcess);
    EXPECT_EQ (countKeysWithPrefix ("child", keysPerProcess), keysPerProcess) << childOutput;
}

/*
 * Tests that the settings store treats its file as outside input. A malformed file is kept aside
 * byte for byte under a new name, defaults apply, and the next save starts a good file. An
 * unreadable path is left alone. Stored text, markup and numbers read back as the tests define
 * them. Nested access and held copies must not undo other writes. Each test holds a TemporaryHome
 * before its first settings call. Helpers build XML or binary file bodies and list the kept-aside
 * copies.
 */
#include "services/InputCheck.h"
#include "services/SettingsStore.h"
#include "services/TemporaryHome.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // One parameter row: a label for test output and the raw bytes written as the settings file.
    struct HostileFile
    {
        const char* name;
        std::string bytes;
    };

    // gtest calls this to print a row, so failures show its label instead of its bytes.
    void PrintTo (const HostileFile& c, std::ostream* os)
    {
        *os << c.name;
    }

    // Wraps the given VALUE elements in an XML declaration and a PROPERTIES root, giving a
    // complete file body.
    std::string settingsXml (const std::string& values)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>" + values + "</PROPERTIES>\n";
    }

    // JUCE's binary properties format: "PROP", the number of values, then zero-terminated key/value pairs.
    std::string binaryProperties (const std::string& key, const std::string& value)
    {
        // The length is passed explicitly so the zero bytes inside the literal are kept. The '\0'
        // after key and value are appended one by one for the same reason.
        return std::string ("PROP\x01\x00\x00\x00", 8) + key + '\0' + value + '\0';
    }

    // Searches only the settings folder, not subfolders, for names matching the pattern. The tests
    // expect one match after a bad file and none otherwise.
    juce::Array<juce::File> filesKeptAside()
    {
        return getSettingsFile().getParentDirectory().findChildFiles (juce::File::findFiles, false,
                                                                      "Vornalis.settings*.unreadable");
    }

    class HostileSettingsFile : public ::testing::TestWithParam<HostileFile>
    {
    protected:
        TemporaryHome home;
    };
} // namespace

// Each row once hung, over-read or wrote past a buffer inside JUCE's readers while the settings
// locks were held. Now the file is kept aside untouched, the defaults apply and saving works.
TEST_P (HostileSettingsFile, IsKeptAsideAndDefaultsApply)
{
    const auto& row = GetParam();
    const auto file = getSettingsFile();
    // A fresh home may lack the folder, so it is created before the file is written.
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (row.bytes.data(), row.bytes.size()));

    // The first load meets the bad file and must still give the defaults: the default web host and
    // theme 2.
    EXPECT_EQ (loadWebHost(), SettingsKeys::defaultWebHost) << row.name;
    EXPECT_EQ (loadUiTheme(), 2) << row.name;

    const auto aside = filesKeptAside();
    ASSERT_EQ (aside.size(), 1) << row.name;
    juce::MemoryBlock kept;
    ASSERT_TRUE (aside[0].loadFileAsData (kept));
    // A byte-for-byte match shows the kept copy was not rewritten or repaired.
    EXPECT_EQ (std::string ((const char*) kept.getData(), kept.getSize()), row.bytes) << row.name << ": kept unchanged";

    // After the bad file is set aside, a save must write a new file that reads back, and must add
    // no second copy.
    saveUiTheme (1);
    EXPECT_EQ (loadUiTheme(), 1) << row.name << ": the next save starts a good file";
    EXPECT_EQ (filesKeptAside().size(), 1) << row.name;
}

// The rows cover malformed XML, an unknown root element, overlong UTF-8 in the binary format, and
// deep nesting.
INSTANTIATE_TEST_SUITE_P (
    SettingsStore, HostileSettingsFile,
    ::testing::Values (HostileFile{"processing instruction then text", "<PROPERTIES><?x?>b</PROPERTIES>"},
                       HostileFile{"character reference beyond Unicode",
                                   settingsXml ("<VALUE name=\"webHost\" val=\"https://x&#x80000000;" +
                                                std::string (40, 'A') + "\"/>")},
                       HostileFile{"character reference cut at the end", "<PROPERTIES><VALUE name=\"webHost\">&#x"},
                       HostileFile{"UTF-8 sequence cut at the end", "<PROPERTIES><VALUE name=\"webHost\" val=\"\xc3"},
                       HostileFile{"repeated attribute", settingsXml ("<VALUE name=\"uiTheme\" val=\"0\" val=\"1\"/>")},
                       HostileFile{"overlong UTF-8 in the binary format",
                                   binaryProperties ("webHost", "https://\xc0\x80" + std::string (40, 'A'))},
                       HostileFile{"nesting beyond the cap", settingsXml ("<VALUE name=\"webHost\">" +
                                                                          []
                                                                          {
                                                                              // Builds 100 opening tags and then 100 closing tags,
                                                                              // so the nesting under VALUE is 100 levels deep.
                                                                              std::string deep;
                                                                              for (int i = 0; i < 100; ++i)
                                                                                  deep += "<a>";
                                                                              for (int i = 0; i < 100; ++i)
                                                                                  deep += "</a>";
                                                                              return deep;
                                                                          }() +
                                                                          "</VALUE>")},
                       HostileFile{"another root element", "<SETTINGS><VALUE name=\"uiTheme\" val=\"0\"/></SETTINGS>"}),
    [] (const auto& info) { return "row" + std::to_string (info.index); });

TEST (SettingsStore, StoredTextReadsBackExactlyAndNeverBreaksASave)
{
    TemporaryHome home;

    // JUCE's own writer re-parses values that look like XML (the first two hang or over-read its
    // reader); XML cannot carry the control character, which is stored as U+FFFD.
    const struct
    {
        const char* key;
        juce::String stored, readBack;
    } rows[] = {
        {"markupPI", "<a><?x?>b", "<a><?x?>b"},
        {"markupRef", "<m>&#x", "<m>&#x"},
        {"markupGood", "<b>bold</b>", "<b>bold</b>"},
        {"quotes", "\"a\" & 'b'\n\ttab", "\"a\" & 'b'\n\ttab"},
        {"control", juce::String ("a") + juce::String::charToString (0x07) + "b",
         juce::String ("a") + juce::String::charToString (0xfffd) + "b"},
    };

    for (const auto& row : rows)
        useSettings ([&] (juce::PropertiesFile& s) { s.setValue (row.key, row.stored); });

    // One more save over the stored values, so each value must also survive being written back.
    saveUiTheme (0); // one more save over the stored values

    for (const auto& row : rows)
    {
        juce::String value;
        useSettings ([&] (juce::PropertiesFile& s) { value = s.getValue (row.key); });
        // Only the control row differs: 0x07 comes back as 0xfffd.
        EXPECT_EQ (value, row.readBack) << row.key;
    }

    EXPECT_EQ (loadUiTheme(), 0);
    // None of these values made the written file look bad to the store's own reader.
    EXPECT_TRUE (filesKeptAside().isEmpty());
    EXPECT_NE (InputCheck::parseXmlFile (getSettingsFile(), {1 << 20, 4}), nullptr) << "the file passes its own check";
}

TEST (SettingsStore, FilesWrittenByJuceStillRead)
{
    TemporaryHome home;
    const auto file = getSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (
        settingsXml ("<VALUE name=\"uiTheme\" val=\"1\"/><VALUE name=\"refLine0Label\"><b>x</b></VALUE>")));

    EXPECT_EQ (loadUiTheme(), 1);
    juce::String label;
    useSettings ([&] (juce::PropertiesFile& s) { label = s.getValue ("refLine0Label"); });
    // The label is stored as a nested element in the file, and it still reads back as its text.
    EXPECT_EQ (label, "<b>x</b>");
    EXPECT_TRUE (filesKeptAside().isEmpty());
}

TEST (SettingsStore, AccessorInsideUseSettingsWorksOnTheSameFile)
{
    TemporaryHome home;
    int themeInside = -1;

    // Once a self-deadlock on the settings mutex in release builds.
    useSettings (
        [&] (juce::PropertiesFile& s)
        {
            s.setValue ("outer", 1);
            // This call runs while useSettings already has the file open, and it must finish and
            // see its own write.
            saveUiTheme (1);
            themeInside = loadUiTheme();
        });

    EXPECT_EQ (themeInside, 1);
    EXPECT_EQ (loadUiTheme(), 1) << "the nested write is saved with the outer one";
    int outer = 0;
    useSettings ([&] (juce::PropertiesFile& s) { outer = s.getIntValue ("outer"); });
    EXPECT_EQ (outer, 1);
}

TEST (SettingsStore, AnUnreadableFileIsNeverOverwritten)
{
    TemporaryHome home;
    // A folder where the file should be can be neither read nor moved aside.
    ASSERT_TRUE (getSettingsFile().createDirectory());
    ASSERT_TRUE (getSettingsFile().getChildFile ("keep").replaceWithText ("x"));

    saveUiTheme (1);
    EXPECT_EQ (loadUiTheme(), 2);
    // Both the save and the load left the directory and its content in place.
    EXPECT_TRUE (getSettingsFile().getChildFile ("keep").existsAsFile());
}

TEST (SettingsStore, OpenSettingsWritesBackOnlyWhatItsHolderChanged)
{
    TemporaryHome home;
    saveUiTheme (0);
    useSettings ([] (juce::PropertiesFile& s) { s.setValue ("gone", 1); });

    {
        // The returned copy is written back when it goes out of scope. Only the keys it changed
        // are written: editorWidth and the removal of "gone".
        auto settings = openSettings();
        EXPECT_EQ (settings->getIntValue (SettingsKeys::uiTheme, 2), 0);
        settings->setValue (SettingsKeys::editorWidth, 1234);
        settings->removeValue ("gone");
        // This write lands between the copy's read and its write-back. The test expects it to
        // survive, although the copy still holds 0.
        saveUiTheme (1); // written by someone else while the copy is held
    }

    int width = 0;
    int height = 0;
    // Only the width is checked. It shows the held copy's change was saved.
    loadEditorSize (width, height);
    EXPECT_EQ (width, 1234);
    EXPECT_EQ (loadUiTheme(), 1) << "the holder's stale copy does not undo another write";
    bool gone = false;
    useSettings ([&] (juce::PropertiesFile& s) { gone = !s.containsKey ("gone"); });
    // Removing a key counts as a change and is written back.
    EXPECT_TRUE (gone);
}

TEST (SettingsStore, AnEmptyFileReadsAsNoSettings)
{
    TemporaryHome home;
    ASSERT_TRUE (getSettingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (getSettingsFile().create());

    EXPECT_EQ (loadUiTheme(), 2);
    saveUiTheme (0);
    EXPECT_EQ (loadUiTheme(), 0);
    // An empty file counts as no settings, not as a bad file, so nothing is kept aside.
    EXPECT_TRUE (filesKeptAside().isEmpty()) << "nothing to keep";
}

// Numbers in the file are outside input too: JUCE's number readers overflow an int on a long
// exponent and on the lowest int, and read "nan". A value that is not a plain number its type can
// hold reads as 0, like any text that does not parse.
TEST (SettingsStore, StoredNumbersAreReadStrictly)
{
    TemporaryHome home;
    const auto file = getSettingsFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    const struct
    {
        const char* uiScale;
        float expectedScale;
        const char* brightness;
        float expectedBrightness;
        const char* width;
        int expectedWidth;
    } rows[] = {
        {"1.5", 1.5f, "0.25", 0.25f, "900", 900},
        {"1e99999999999", 0.0f, "nan", 0.0f, "-2147483648", -2147483647 - 1},
        {"1e300", 0.0f, "inf", 0.0f, "99999999999", 0},
        {"loud", 0.0f, "", 0.0f, "12.7", 12},
    };

    for (const auto& row : rows)
    {
        // Each width string is also stored as analyticsConsent, so every number form is also read
        // through the consent getter.
        const auto text = settingsXml (std::string ("<VALUE name=\"uiScale\" val=\"") + row.uiScale +
                                       "\"/><VALUE name=\"displayBrightness\" val=\"" + row.brightness +
                                       "\"/><VALUE name=\"editorWidth\" val=\"" + row.width +
                                       "\"/><VALUE name=\"analyticsConsent\" val=\"" + row.width + "\"/>");
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

        // 1.25 is returned only when the key is absent. A value that is present but rejected, such
        // as "1e300", reads as 0.
        EXPECT_EQ (loadUiScale (1.25f), row.expectedScale) << row.uiScale;
        EXPECT_EQ (loadDisplayBrightness(), row.expectedBrightness) << row.brightness;

        int width = 0, height = 0;
        loadEditorSize (width, height);
        // "-2147483648" must read as the lowest int, written -2147483647 - 1 because 2147483648
        // does not fit an int literal. "99999999999" gives 0 and "12.7" gives 12.
        EXPECT_EQ (width, row.expectedWidth) << row.width;
        // No row stores a height, so every row gets 600.
        EXPECT_EQ (height, 600) << row.width;
        getAnalyticsConsent(); // must not overflow
    }

    EXPECT_TRUE (filesKeptAside().isEmpty());
    // Deleting the file makes every key absent for the final default check.
    ASSERT_TRUE (file.deleteFile());
    EXPECT_EQ (loadUiScale (1.25f), 1.25f) << "an absent key still gives the default";
}

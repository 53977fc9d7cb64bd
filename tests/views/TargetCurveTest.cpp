/*
 * Tests how TargetCurve reads, writes and remaps target-curve JSON files, and how TargetCurveFiles
 * picks the file to save. Each hostile row builds bad bytes, mostly by editing one field of a
 * loadable text. The test checks that loading those bytes after a good load leaves the curve fully
 * reset. Other tests check the accepted extremes, the clamping of levels, round-trip precision,
 * key order, CR LF output and remapping across FFT sizes and rates. The save rows check which path
 * gets written for a typed name and an existing file. Every test writes into the CurveFiles
 * fixture's own temporary folder.
 */
#include "views/TargetCurve.h"
#include "services/InputCheck.h"
#include "support/UniqueTempFolder.h"
#include "views/TargetCurveFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
    // Writes bytes into a file of the test's temporary folder; removed with the fixture.
    class CurveFiles : public testing::Test
    {
    protected:
        // Deleting the folder recursively removes every file a test wrote, because all writes go
        // through folder.getChildFile.
        void TearDown() override { folder.deleteRecursively(); }

        // Bytes go to disk unchanged, so UTF-16, truncated or invalid UTF-8 payloads reach the
        // loader as built. A failed write is only a non-fatal expectation, and the file is still
        // returned. Calls without a name all reuse the same file.
        juce::File write (const juce::MemoryBlock& bytes, const char* name = "curve.json")
        {
            auto file = folder.getChildFile (name);
            EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
            return file;
        }
        juce::File write (const juce::String& text, const char* name = "curve.json")
        {
            // getNumBytesAsUTF8 excludes the terminating zero, so the file holds exactly the text.
            return write (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), name);
        }

        // The lambda runs for each fixture instance, so every test gets a fresh folder.
        juce::File folder = [] { return makeUniqueTempFolder ("vornalis-curves"); }();
    };

    // A small valid file whose pieces a row can replace with something hostile.
    struct CurveText
    {
        // Each field holds a raw JSON fragment with its quotes, so a row can swap in a number,
        // bool or null. The defaults agree: fftSize 64 gives 64/2+1 = 33 bins, matching numBins
        // and both 33-entry arrays.
        juce::String type = "\"target_curve\"";
        juce::String fftSize = "64";
        juce::String numBins = "33";
        juce::String sampleRate = "48000";
        juce::String primary = levels (33);
        juce::String secondary = levels (33);
        juce::String extra;

        // Entry i is -20 - 0.5*i, so entry 5 is -22.5 and entry 6 is -23. A non-empty at5 replaces
        // entry 5 verbatim as a raw token.
        static juce::String levels (int count, const juce::String& at5 = {})
        {
            juce::StringArray values;
            for (int i = 0; i < count; ++i)
                values.add (i == 5 && at5.isNotEmpty() ? at5 : juce::String (-20.0 - 0.5 * i));
            return "[" + values.joinIntoString (", ") + "]";
        }

        juce::String text() const
        {
            // extra goes in after channelMode, so added keys sit inside an otherwise complete
            // object.
            return "{\"version\": 1, \"type\": " + type + ", \"fftSize\": " + fftSize + ", \"numBins\": " + numBins +
                   ", \"sampleRate\": " + sampleRate + ", \"channelMode\": \"M/S\"" + extra +
                   ", \"primaryDb\": " + primary + ", \"secondaryDb\": " + secondary + "}";
        }
    };

    juce::MemoryBlock bytesOf (const juce::String& text)
    {
        return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    struct HostileCase
    {
        const char* name;
        // A generator rather than stored bytes, so the 5 MB and 1 MB payloads are built only when
        // their row runs.
        std::function<juce::MemoryBlock()> bytes;
    };

    // gtest prints a parameter through this overload, showing the row name instead of the
    // functor's bytes.
    void PrintTo (const HostileCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    // Starts from the valid default and applies one edit, so the file differs from a loadable one
    // only in the touched fields.
    juce::MemoryBlock withChange (const std::function<void (CurveText&)>& change)
    {
        CurveText t;
        change (t);
        return bytesOf (t.text());
    }

    const HostileCase hostileCases[]{
        {"empty", [] { return juce::MemoryBlock(); }},
        {"huge",
         []
         {
             CurveText t;
             // 5 << 20 is 5,242,880 characters of padding in an extra key, making an otherwise
             // valid file over 5 MB.
             t.extra = ", \"pad\": \"" + juce::String::repeatedString ("x", 5 << 20) + "\"";
             return bytesOf (t.text());
         }},
        {"deepInsideArray", [] { return withChange ([] (CurveText& t) { t.primary = "[[[-20]]]"; }); }},
        {"stackDeep", [] { return bytesOf (juce::String::repeatedString ("[", 1 << 20)); }},
        {"topLevelArray", [] { return bytesOf ("[" + CurveText().text() + "]"); }},
        {"typeInCapitals", [] { return withChange ([] (CurveText& t) { t.type = "\"Target_Curve\""; }); }},
        {"typeNotString", [] { return withChange ([] (CurveText& t) { t.type = "1"; }); }},
        {"fftSizeAsString", [] { return withChange ([] (CurveText& t) { t.fftSize = "\"64\""; }); }},
        {"fftSizeNotPowerOfTwo",
         []
         {
             return withChange (
                 [] (CurveText& t)
                 {
                     // numBins 34 equals 66/2+1, so only the power-of-two rule is broken.
                     t.fftSize = "66";
                     t.numBins = "34";
                 });
         }},
        {"fftSizeTooSmall",
         []
         {
             return withChange (
                 [] (CurveText& t)
                 {
                     // 17 matches 32/2+1, so only the lower size limit differs.
                     t.fftSize = "32";
                     t.numBins = "17";
                 });
         }},
        {"fftSizeTooLarge",
         []
         {
             return withChange (
                 [] (CurveText& t)
                 {
                     // The next power of two above 65536, the largest size the limits test
                     // accepts; numBins 65537 is kept consistent with it.
                     t.fftSize = "131072";
                     t.numBins = "65537";
                 });
         }},
        {"fftSize1e300", [] { return withChange ([] (CurveText& t) { t.fftSize = "1e300"; }); }},
        {"fftSizeNegative", [] { return withChange ([] (CurveText& t) { t.fftSize = "-64"; }); }},
        {"numBinsMismatch",
         []
         {
             return withChange (
                 [] (CurveText& t)
                 {
                     // Arrays and numBins agree at 32, but fftSize 64 implies 33 bins.
                     t.numBins = "32";
                     t.primary = t.secondary = CurveText::levels (32);
                 });
         }},
        {"numBins65537", [] { return withChange ([] (CurveText& t) { t.numBins = "65537"; }); }},
        {"sampleRateTooLow", [] { return withChange ([] (CurveText& t) { t.sampleRate = "7999"; }); }},
        {"sampleRate1e300", [] { return withChange ([] (CurveText& t) { t.sampleRate = "1e300"; }); }},
        {"sampleRateBool", [] { return withChange ([] (CurveText& t) { t.sampleRate = "true"; }); }},
        {"arrayShort", [] { return withChange ([] (CurveText& t) { t.secondary = CurveText::levels (32); }); }},
        {"arrayLong", [] { return withChange ([] (CurveText& t) { t.primary = CurveText::levels (34); }); }},
        {"arrayMissing", [] { return withChange ([] (CurveText& t) { t.secondary = "null"; }); }},
        {"arrayIsObject", [] { return withChange ([] (CurveText& t) { t.primary = "{\"0\": 1}"; }); }},
        {"levelString",
         [] { return withChange ([] (CurveText& t) { t.primary = CurveText::levels (33, "\"-20\""); }); }},
        {"levelNull", [] { return withChange ([] (CurveText& t) { t.secondary = CurveText::levels (33, "null"); }); }},
        {"levelNaN", [] { return withChange ([] (CurveText& t) { t.primary = CurveText::levels (33, "NaN"); }); }},
        {"level1e300", [] { return withChange ([] (CurveText& t) { t.primary = CurveText::levels (33, "1e300"); }); }},
        {"level1e39BeyondFloat",
         [] { return withChange ([] (CurveText& t) { t.secondary = CurveText::levels (33, "-1e39"); }); }},
        {"truncated",
         []
         {
             const auto text = CurveText().text();
             // Keeps the first half of the characters, cutting the file mid-value.
             return bytesOf (text.substring (0, text.length() / 2));
         }},
        {"utf16",
         []
         {
             const auto text = CurveText().text();
             juce::MemoryBlock utf16;
             // Little-endian UTF-16 byte order mark.
             utf16.append ("\xff\xfe", 2);
             for (auto c : text)
             {
                 // The text is ASCII, so each character becomes its byte followed by a zero byte.
                 const char pair[2] = {(char) c, 0};
                 utf16.append (pair, 2);
             }
             return utf16;
         }},
        {"invalidUtf8Byte",
         []
         {
             // A lone lead byte in a string the reader otherwise ignores.
             auto block = withChange ([] (CurveText& t) { t.extra = ", \"note\": \"a@\""; });
             auto* bytes = static_cast<char*> (block.getData());
             // No '@' appears in the default text, so only the note's byte changes.
             std::replace (bytes, bytes + block.getSize(), '@', '\xc3');
             return block;
         }},
    };

    class HostileTargetFile : public CurveFiles, public testing::WithParamInterface<HostileCase>
    {
    };
} // namespace

// A refused file behaves as a failed load: nothing loaded and the target shown before is gone.
TEST_P (HostileTargetFile, IsRefusedAndClearsTheTarget)
{
    // The good load and mapToBins set every field that the checks below expect cleared. That shows
    // the refused load reset them, rather than their never having been set.
    const auto& c = GetParam();
    TargetCurve curve;
    ASSERT_TRUE (curve.loadFromFile (write (CurveText().text(), "good.json"))) << "fixture must load";
    // Fills mappedPrimaryDb, so the emptiness check on it is meaningful.
    curve.mapToBins (64, 33, 48000.0);

    EXPECT_FALSE (curve.loadFromFile (write (c.bytes()))) << c.name;
    EXPECT_FALSE (curve.loaded) << c.name;
    EXPECT_TRUE (curve.primaryDb.empty() && curve.secondaryDb.empty() && curve.mappedPrimaryDb.empty()) << c.name;
    EXPECT_EQ (curve.fftSize, 0) << c.name;
    EXPECT_EQ (curve.numBins, 0) << c.name;
    // 44100 is the reset rate the test expects, not zero.
    EXPECT_EQ (curve.sampleRate, 44100.0) << c.name;
}

// The name generator turns each row name into the test's name.
INSTANTIATE_TEST_SUITE_P (Files, HostileTargetFile, testing::ValuesIn (hostileCases),
                          [] (const testing::TestParamInfo<HostileCase>& info)
                          { return std::string (info.param.name); });

TEST_F (CurveFiles, AcceptsTheLimitsAndBoundsEveryLevel)
{
    // fftSize 65536 gives 32769 bins at 768 kHz. The entries at index 5 are finite as floats but
    // far outside the level range, unlike -1e39, which the hostile rows expect refused.
    CurveText largest;
    largest.fftSize = "65536";
    largest.numBins = "32769";
    largest.sampleRate = "768000";
    largest.primary = CurveText::levels (32769, "1e30");
    largest.secondary = CurveText::levels (32769, "-3.4e38");

    TargetCurve curve;
    ASSERT_TRUE (curve.loadFromFile (write (largest.text())));
    EXPECT_EQ (curve.numBins, 32769);
    EXPECT_EQ (curve.primaryDb[5], TargetCurve::maxLevelDb) << "finite levels are limited, not refused";
    EXPECT_EQ (curve.secondaryDb[5], TargetCurve::minLevelDb);
    // Entry 6 is -20 - 0.5*6 = -23, so in-range levels pass through unchanged.
    EXPECT_FLOAT_EQ (curve.primaryDb[6], -23.0f);
}

TEST_F (CurveFiles, RoundTripKeepsEveryValueAndTheKeyOrder)
{
    // bins = 8192/2+1 = 4097.
    constexpr int size = 8192, bins = size / 2 + 1;
    std::vector<float> primary ((size_t) bins), secondary ((size_t) bins);
    // A fixed seed makes the values repeatable. Secondary values are tiny negatives shrinking with
    // i, testing precision near zero.
    juce::Random random (17);
    for (size_t i = 0; i < primary.size(); ++i)
    {
        primary[i] = -120.0f + 125.0f * random.nextFloat();
        secondary[i] = -0.001f * random.nextFloat() - 1.0e-6f * (float) i;
    }
    FrequencyAxis axis;
    axis.minHz = 21.5f;

    // A rate of 0.0 is passed so the reload can check the 44100 substitution.
    const auto text = TargetCurve::toJson (primary, secondary, size, bins, 0.0, axis, "TRN");
    // indexOf gives -1 for a missing key. Starting at -1 with a strict greater-than therefore
    // fails on both a missing key and a key out of order.
    int previous = -1;
    for (const auto* key :
         {"\"version\"", "\"type\"", "\"fftSize\"", "\"numBins\"", "\"sampleRate\"", "\"minDb\"", "\"maxDb\"",
          "\"minFreq\"", "\"maxFreq\"", "\"channelMode\"", "\"primaryDb\"", "\"secondaryDb\""})
    {
        const auto at = text.indexOf (key);
        EXPECT_GT (at, previous) << key << " missing or out of order";
        previous = at;
    }

    auto file = folder.getChildFile ("roundtrip");
    ASSERT_TRUE (TargetCurveFiles::writeChosen (file, text));
    // The save rows show that an extensionless name is written with ".json", so the path is
    // repointed before reading.
    file = file.withFileExtension ("json");
    EXPECT_TRUE (file.loadFileAsString().contains ("\r\n")) << "written with CR LF line ends";

    TargetCurve curve;
    ASSERT_TRUE (curve.loadFromFile (file));
    EXPECT_EQ (curve.fftSize, size);
    EXPECT_EQ (curve.numBins, bins);
    EXPECT_EQ (curve.sampleRate, 44100.0) << "a rate not above 0 is written as 44100";
    ASSERT_EQ (curve.primaryDb.size(), (size_t) bins);
    // Exact equality requires the written text to keep full float precision.
    EXPECT_EQ (curve.primaryDb, primary);
    EXPECT_EQ (curve.secondaryDb, secondary);
}

namespace
{
    // A gently tilted curve with a bump: what a file holds at frequency f.
    float fileLevelAt (double frequencyHz, bool secondary)
    {
        // Octaves are counted from 1 kHz, with the frequency floored at 1 Hz so bin 0 does not
        // give log2 of zero. The bump is a 6 dB Gaussian centred two octaves up (4 kHz) with a
        // width of 0.5 octave. The slope is -3 dB per octave, and secondary sits 10 dB lower. At
        // 1000 Hz, primary is about -20.
        const auto octaves = std::log2 (std::max (frequencyHz, 1.0) / 1000.0);
        const auto bump = 6.0 * std::exp (-0.5 * std::pow ((octaves - 2.0) / 0.5, 2.0));
        return (float) ((secondary ? -30.0 : -20.0) - 3.0 * octaves + bump);
    }

    struct MappingCase
    {
        const char* name;
        int savedSize;
        double savedRate;
        int drawnSize;
        double drawnRate;
    };

    void PrintTo (const MappingCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class TargetMapping : public CurveFiles, public testing::WithParamInterface<MappingCase>
    {
    };

    const MappingCase mappingCases[]{
        {"saved2048drawn8192", 2048, 48000.0, 8192, 48000.0},
        {"saved8192drawn2048", 8192, 48000.0, 2048, 48000.0},
        {"saved4096at44k1drawn4096at96k", 4096, 44100.0, 4096, 96000.0},
    };
} // namespace

// A curve drawn at another FFT size or rate lines up by frequency, and above the stored curve's
// top frequency it drops to the floor instead of reading past the arrays.
TEST_P (TargetMapping, LevelsFollowTheFileByFrequency)
{
    const auto& c = GetParam();
    // A real FFT of size N has N/2+1 bins. Bin i lies at i*rate/N Hz, which is why the arrays are
    // filled that way below.
    const int savedBins = c.savedSize / 2 + 1;
    std::vector<float> primary ((size_t) savedBins), secondary ((size_t) savedBins);
    for (int i = 0; i < savedBins; ++i)
    {
        primary[(size_t) i] = fileLevelAt (i * c.savedRate / c.savedSize, false);
        secondary[(size_t) i] = fileLevelAt (i * c.savedRate / c.savedSize, true);
    }
    TargetCurve curve;
    // A default axis and the saved rate are passed, so the file records the rate the levels were
    // sampled at.
    ASSERT_TRUE (curve.loadFromFile (
        write (TargetCurve::toJson (primary, secondary, c.savedSize, savedBins, c.savedRate, {}, "M/S"))));

    const int drawnBins = c.drawnSize / 2 + 1;
    curve.mapToBins (c.drawnSize, drawnBins, c.drawnRate);
    ASSERT_EQ (curve.mappedPrimaryDb.size(), (size_t) drawnBins);
    ASSERT_EQ (curve.mappedSecondaryDb.size(), (size_t) drawnBins);

    const auto drawnBinHz = c.drawnRate / c.drawnSize;
    for (const auto frequency : {200.0, 1000.0, 4000.0, 12000.0})
    {
        // Nearest drawn bin. For example, at 8192 and 48 kHz a bin is about 5.86 Hz, so 1000 Hz
        // lands on bin 171, at about 1001.95 Hz. The level is then compared at that exact
        // frequency, within 0.3 dB.
        const auto bin = (size_t) std::lround (frequency / drawnBinHz);
        const auto at = bin * drawnBinHz;
        EXPECT_NEAR (curve.mappedPrimaryDb[bin], fileLevelAt (at, false), 0.3) << c.name << " at " << frequency;
        EXPECT_NEAR (curve.mappedSecondaryDb[bin], fileLevelAt (at, true), 0.3) << c.name << " at " << frequency;
    }
    const auto savedTopHz = c.savedRate / 2.0;
    // Only the 44.1 kHz to 96 kHz row qualifies. There the drawn top is 48000 Hz, above 22050 +
    // 2*23.4 Hz, so the last drawn bin lies beyond the stored data and must sit at the floor.
    if (c.drawnRate / 2.0 > savedTopHz + 2.0 * drawnBinHz)
        EXPECT_EQ (curve.mappedPrimaryDb.back(), TargetCurve::minLevelDb) << c.name;
}

INSTANTIATE_TEST_SUITE_P (Sizes, TargetMapping, testing::ValuesIn (mappingCases),
                          [] (const testing::TestParamInfo<MappingCase>& info)
                          { return std::string (info.param.name); });

// A peak narrower than the drawn bins survives the coarser mapping.
TEST_F (CurveFiles, CoarserBinsKeepTheLoudestStoredBin)
{
    constexpr int savedSize = 8192, savedBins = savedSize / 2 + 1;
    std::vector<float> levels ((size_t) savedBins, -80.0f);
    // At a quarter of the size, drawn bin k spans about stored bins 4k, so stored bin 1001 falls
    // at 250.25.
    levels[1001] = -10.0f; // between drawn bins 250 and 251 at a quarter of the size
    TargetCurve curve;
    ASSERT_TRUE (
        curve.loadFromFile (write (TargetCurve::toJson (levels, levels, savedSize, savedBins, 48000.0, {}, "L/R"))));
    curve.mapToBins (2048, 1025, 48000.0);
    // The larger of the two neighbours is taken because the peak's bin depends on grouping. The
    // exact -10 shows it was kept, not averaged.
    EXPECT_EQ (juce::jmax (curve.mappedPrimaryDb[250], curve.mappedPrimaryDb[251]), -10.0f);
}

namespace
{
    struct SaveCase
    {
        const char* name;
        const char* typed;
        // expectWritten is nullptr when the row expects nothing written.
        const char* existing; // a file already there, or nullptr
        const char* expectWritten;
    };

    void PrintTo (const SaveCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class TargetSave : public CurveFiles, public testing::WithParamInterface<SaveCase>
    {
    };

    const SaveCase saveCases[]{
        {"noExtensionGetsJson", "curve", nullptr, "curve.json"},
        {"otherExtensionReplaced", "curve.txt", nullptr, "curve.json"},
        {"jsonKept", "curve.json", nullptr, "curve.json"},
        {"confirmedJsonOverwritten", "curve.json", "curve.json", "curve.json"},
        {"addedExtensionNeverOverwrites", "curve", "curve.json", nullptr},
        {"replacedExtensionNeverOverwrites", "curve.txt", "curve.json", nullptr},
    };
} // namespace

// The dialog confirms only the name the user typed: when ".json" is put in afterwards and that
// file exists, nothing is written.
TEST_P (TargetSave, WritesOnlyWhatTheUserConfirmed)
{
    const auto& c = GetParam();
    // The sentinel content lets the test detect an overwrite.
    if (c.existing != nullptr)
        write (juce::String ("keep me"), c.existing);

    const bool written = TargetCurveFiles::writeChosen (folder.getChildFile (c.typed), "{}");
    EXPECT_EQ (written, c.expectWritten != nullptr) << c.name;
    if (c.expectWritten != nullptr)
        EXPECT_EQ (folder.getChildFile (c.expectWritten).loadFileAsString(), "{}") << c.name;
    // When nothing is written, the pre-existing file must still hold its sentinel.
    if (c.existing != nullptr && c.expectWritten == nullptr)
        EXPECT_EQ (folder.getChildFile (c.existing).loadFileAsString(), "keep me") << c.name;
    // A typed name such as "curve.txt" must not appear on disk unless it is the written or the
    // pre-existing file.
    EXPECT_FALSE (folder.getChildFile (c.typed).existsAsFile() && juce::String (c.typed) != c.expectWritten &&
                  juce::String (c.typed) != c.existing)
        << c.name << ": the typed name itself is never written";
}

INSTANTIATE_TEST_SUITE_P (Names, TargetSave, testing::ValuesIn (saveCases),
                          [] (const testing::TestParamInfo<SaveCase>& info) { return std::string (info.param.name); });

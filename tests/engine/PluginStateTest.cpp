/*
 * Exercises saving and restoring the processor's state. getStateInformation writes a blob
 * beginning with "VC2!" that holds a PluginState element at version 1 with a Parameters child and
 * a display child; setStateInformation and restoreState read such blobs back into apvts and
 * displayState. Blobs are built either through JUCE's copyXmlToBinary or byte by byte with any
 * declared size, so tests can feed well-formed, legacy, foreign and hostile input. The tests
 * expect each bad value to be dropped on its own, finite out-of-range values to be clamped, and a
 * restored state to save back byte for byte.
 */
#include "engine/PluginState.h"
#include "engine/VornalisAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // parseXML's result is dereferenced, so the text must be well-formed XML; copyXmlToBinary adds
    // the binary header that the readers expect.
    juce::MemoryBlock blobOf (const juce::String& xmlText)
    {
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), blob);
        return blob;
    }

    float raw (VornalisAudioProcessor& p, const char* id)
    {
        return p.apvts.getRawParameterValue (id)->load();
    }

    void setRaw (VornalisAudioProcessor& p, const char* id, float value)
    {
        auto* param = p.apvts.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }
} // namespace

TEST (PluginState, RoundTripRestoresParametersAndDisplayAndIsStable)
{
    VornalisAudioProcessor source;
    setRaw (source, "gain", -12.5f);
    setRaw (source, "dryWet", 40.0f);
    setRaw (source, "testSignalType", 3.0f);
    // displayState is a ValueTree set directly with no undo manager; these three properties must
    // survive the round trip.
    source.displayState.setProperty (StateIds::channelMode, 2, nullptr);
    source.displayState.setProperty (StateIds::curveDecay, 0.8, nullptr);
    source.displayState.setProperty (StateIds::presetName, "Vocal check", nullptr);

    juce::MemoryBlock blob;
    source.getStateInformation (blob);
    // More than the eight header bytes, so some XML follows the header.
    ASSERT_GT (blob.getSize(), 8u);
    EXPECT_EQ (juce::String ((const char*) blob.getData(), 4), "VC2!");

    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PluginState");
    EXPECT_EQ (xml->getIntAttribute ("version"), 1);
    // Exactly two children, parameters first and display second.
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "Parameters");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "Display");

    VornalisAudioProcessor target;
    target.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (raw (target, "gain"), -12.5f);
    EXPECT_FLOAT_EQ (raw (target, "dryWet"), 40.0f);
    EXPECT_FLOAT_EQ (raw (target, "testSignalType"), 3.0f);
    EXPECT_EQ ((int) target.displayState[StateIds::channelMode], 2);
    EXPECT_DOUBLE_EQ ((double) target.displayState[StateIds::curveDecay], 0.8);
    EXPECT_EQ (target.displayState[StateIds::presetName].toString(), "Vocal check");

    juce::MemoryBlock again;
    target.getStateInformation (again);
    // Byte equality also requires the writer to emit attributes and children in a stable order.
    EXPECT_EQ (again, blob) << "a restored state saves back byte for byte";
}

TEST (PluginState, OlderDisplaySettingsChildIsAcceptedAndKeepsItsName)
{
    VornalisAudioProcessor processor;
    // A legacy blob: the display child is named DisplaySettings instead of Display.
    const auto blob = blobOf (R"(<PluginState version="1"><Parameters><PARAM id="gain" value="-6.0"/></Parameters>)"
                              R"(<DisplaySettings viewMode="1" fftOrder="12"/></PluginState>)");
    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_FLOAT_EQ (raw (processor, "gain"), -6.0f);
    // displayState adopts the legacy tag as its own type, which is why the save below writes
    // DisplaySettings again.
    EXPECT_TRUE (processor.displayState.hasType (StateIds::displaySettingsLegacy));
    EXPECT_EQ ((int) processor.displayState[StateIds::viewMode], 1);
    EXPECT_EQ ((int) processor.displayState[StateIds::fftOrder], 12);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    EXPECT_NE (xml->getChildByName ("DisplaySettings"), nullptr);
}

// Hosts restore one instance many times (undo, A/B compare, their own presets, pasted states),
// also after a session saved by an older version: each restore is taken whole, whatever came before.
TEST (PluginState, EachRestoreTakesItsOwnDisplayWhateverTheOneBefore)
{
    // The older form uses the DisplaySettings tag and the current form uses Display.
    const auto older = R"(<DisplaySettings viewMode="1" presetName="Probe preset"/>)";
    const auto current = R"(<Display viewMode="2" presetName="Second"/>)";

    struct Case
    {
        const char* name;
        const char* first;
        const char* second;
        const char* savedAs;
    };

    // savedAs is always the tag of the second restore, so each restore must replace the display
    // element's type as well as its properties.
    const Case cases[]{
        {"older then current", older, current, "Display"},
        {"current then older", current, older, "DisplaySettings"},
        {"older then older", older, R"(<DisplaySettings viewMode="0" presetName="Third"/>)", "DisplaySettings"},
        {"current then current", current, R"(<Display viewMode="1" presetName="Fourth"/>)", "Display"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VornalisAudioProcessor processor;

        // Two restores in a row on one processor; only the second should shape the saved display.
        for (const auto* display : {c.first, c.second})
        {
            const auto blob =
                blobOf (juce::String (R"(<PluginState version="1"><Parameters/>)") + display + "</PluginState>");
            processor.setStateInformation (blob.getData(), (int) blob.getSize());
        }

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);
        const auto want = juce::parseXML (c.second);
        const auto* got = xml->getChildByName (c.savedAs);
        ASSERT_NE (got, nullptr) << xml->toString();
        // Two children means the first restore's display element did not linger beside the second.
        EXPECT_EQ (xml->getNumChildElements(), 2) << xml->toString();
        EXPECT_EQ (got->getStringAttribute ("presetName"), want->getStringAttribute ("presetName"));
        // The -1 default makes a missing attribute fail; in "older then older" the wanted viewMode
        // is 0, which a default of 0 would match by accident.
        EXPECT_EQ (got->getIntAttribute ("viewMode", -1), want->getIntAttribute ("viewMode"));
    }
}

TEST (PluginState, MalformedOrForeignBlobsChangeNothing)
{
    // Both have the wrong root tag; the first even carries valid-looking Parameters and Display
    // children.
    const juce::String cases[] = {
        R"(<Preset><Parameters><PARAM id="gain" value="-30.0"/></Parameters><Display channelMode="1"/></Preset>)",
        R"(<SomethingElse/>)",
    };

    for (const auto& text : cases)
    {
        SCOPED_TRACE (text);
        VornalisAudioProcessor processor;
        const auto blob = blobOf (text);
        // Returns false, and the checks below expect gain at its default 0 and no display
        // properties, so nothing is applied in part.
        EXPECT_FALSE (restoreState (processor.apvts, processor.displayState, blob.getData(), (int) blob.getSize()));
        EXPECT_FLOAT_EQ (raw (processor, "gain"), 0.0f);
        EXPECT_EQ (processor.displayState.getNumProperties(), 0);
    }

    VornalisAudioProcessor processor;
    // A header whose size bytes, low byte first, declare 4 bytes of XML, with no XML after them.
    const char eightBytes[8] = {'V', 'C', '2', '!', 4, 0, 0, 0};
    EXPECT_FALSE (restoreState (processor.apvts, processor.displayState, eightBytes, 8));
    // A non-null pointer with a size of 0 must be refused as well.
    EXPECT_FALSE (restoreState (processor.apvts, processor.displayState, eightBytes, 0));
    EXPECT_FALSE (restoreState (processor.apvts, processor.displayState, nullptr, 0));
    const char garbage[] = "not a state blob at all";
    // No magic prefix at all.
    EXPECT_FALSE (restoreState (processor.apvts, processor.displayState, garbage, (int) sizeof (garbage)));
    EXPECT_FLOAT_EQ (raw (processor, "gain"), 0.0f);
}

TEST (PluginState, DisplayOnlyBlobRestoresDisplayButReportsNoParameters)
{
    VornalisAudioProcessor processor;
    setRaw (processor, "gain", -3.0f);
    const auto blob = blobOf (R"(<PluginState version="1"><Display channelMode="1" presetName="A"/></PluginState>)");
    // Returns false although the display is applied, so the result reports parameters only; gain
    // stays at -3 instead of going back to its default.
    EXPECT_FALSE (restoreState (processor.apvts, processor.displayState, blob.getData(), (int) blob.getSize()));
    EXPECT_EQ ((int) processor.displayState[StateIds::channelMode], 1);
    EXPECT_FLOAT_EQ (raw (processor, "gain"), -3.0f);
}

namespace
{
    // Writes the magic, then declaredSize low byte first (9 gives bytes 9, 0, 0, 0), then the text
    // unchanged, so the declared size may disagree with the real length.
    std::string rawBlob (juce::uint32 declaredSize, const std::string& text)
    {
        std::string blob = "VC2!";
        for (int shift = 0; shift < 32; shift += 8)
            blob += (char) ((declaredSize >> shift) & 0xff);
        return blob + text;
    }

    std::string stateWithParams (const std::string& params)
    {
        const auto text = "<PluginState version=\"1\"><Parameters>" + params + "</Parameters></PluginState>";
        // The size matches the text exactly, so only the parameter content is hostile.
        return rawBlob ((juce::uint32) text.size(), text);
    }

    struct HostileState
    {
        const char* name;
        std::string blob;
        float gain, dryWet; // expected afterwards; the processor starts at -7 dB and 100 %
    };

    // Makes gtest print the case name instead of the struct's raw bytes.
    void PrintTo (const HostileState& c, std::ostream* os)
    {
        *os << c.name;
    }

    class HostileStateRestore : public ::testing::TestWithParam<HostileState>
    {
    };
} // namespace

TEST_P (HostileStateRestore, ReturnsPromptlyWithOnlyValidValuesApplied)
{
    const auto& row = GetParam();
    VornalisAudioProcessor processor;
    // -7 dB differs from the default 0 dB, so a row that leaves gain alone is told apart from one
    // that resets it.
    setRaw (processor, "gain", -7.0f);
    setRaw (processor, "bypass", 0.0f);

    processor.setStateInformation (row.blob.data(), (int) row.blob.size());

    EXPECT_FLOAT_EQ (raw (processor, "gain"), row.gain) << row.name;
    EXPECT_FLOAT_EQ (raw (processor, "dryWet"), row.dryWet) << row.name;
    // In the repeated-attribute row bypass must stay 0, whichever of the two values a reader would
    // take.
    EXPECT_EQ (raw (processor, "bypass"), 0.0f) << row.name;
    // In the NaN-switch row testSignalEnable must stay off.
    EXPECT_EQ (raw (processor, "testSignalEnable"), 0.0f) << row.name;

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    VornalisAudioProcessor reloaded;
    // A fresh processor loads what was saved, so the state that survived the hostile restore is
    // also valid to write and read.
    reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_FLOAT_EQ (raw (reloaded, "gain"), row.gain) << row.name << ": what is saved reloads the same";
}

// Rows are named row0, row1 and so on, because the case names hold spaces that gtest does not
// accept in test names.
INSTANTIATE_TEST_SUITE_P (
    PluginState, HostileStateRestore,
    ::testing::Values (
        // JUCE's own reader hangs, over-reads or overflows its stack on the first four.
        HostileState{"processing instruction then text", rawBlob (9, "<a><?x?>b"), -7.0f, 100.0f},
        HostileState{"character reference cut at the end", rawBlob (6, "<m>&#x"), -7.0f, 100.0f},
        HostileState{"UTF-8 sequence cut at the end", rawBlob (4, "<a>\xc3"), -7.0f, 100.0f},
        HostileState{"400 000 nested elements",
                     []
                     {
                         // 400 000 opening tags with no closing ones, 1.2 million bytes.
                         std::string text;
                         for (int i = 0; i < 400000; ++i)
                             text += "<a>";
                         return rawBlob ((juce::uint32) text.size(), text);
                     }(),
                     -7.0f, 100.0f},
        HostileState{"declared size beyond the data", rawBlob (1000, "<PluginState/>"), -7.0f, 100.0f},
        HostileState{"repeated attribute", stateWithParams (R"(<PARAM id="bypass" value="0" value="1"/>)"), -7.0f,
                     100.0f},
        HostileState{"NaN value", stateWithParams (R"(<PARAM id="gain" value="nan"/><PARAM id="dryWet" value="50"/>)"),
                     -7.0f, 50.0f},
        HostileState{"NaN switch",
                     stateWithParams (R"(<PARAM id="gain" value="-7"/><PARAM id="testSignalEnable" value="nan"/>)"),
                     -7.0f, 100.0f},
        HostileState{"infinite value", stateWithParams (R"(<PARAM id="gain" value="-inf"/>)"), -7.0f, 100.0f},
        HostileState{"ten-digit exponent", stateWithParams (R"(<PARAM id="gain" value="1e1000000000"/>)"), -7.0f,
                     100.0f},
        HostileState{"value out of range: clamped", stateWithParams (R"(<PARAM id="gain" value="400"/>)"), 12.0f,
                     100.0f},
        HostileState{"text for a number", stateWithParams (R"(<PARAM id="gain" value="-3 dB"/>)"), -7.0f, 100.0f},
        HostileState{"valid values apply",
                     stateWithParams (R"(<PARAM id="gain" value="-1.5e1"/><PARAM id="dryWet" value="25"/>)"), -15.0f,
                     25.0f}),
    [] (const auto& info) { return "row" + std::to_string (info.index); });

// States from other versions rely on the parameter tree's clamping of finite values.
TEST (PluginState, FiniteValuesOutsideTheRangeAreClampedIntoIt)
{
    struct Case
    {
        const char* id;
        const char* stored;
        float expected;
    };

    // Each expected value is the nearer end of its range: 10 Hz rises to 20, 1e39 (beyond float)
    // falls to 60, choice 9 falls to 4, -5 % rises to 0 and switch -2 rises to 0.
    const Case cases[]{
        {"testSignalFreq", "10", 20.0f},        // skewed range, below its start
        {"testSignalSweepRate", "1e39", 60.0f}, // beyond a float
        {"testSignalType", "9", 4.0f},          // choice
        {"dryWet", "-5", 0.0f},                 // below
        {"outputSecondaryEnable", "-2", 0.0f},  // switch
    };

    std::string params;
    for (const auto& c : cases)
        params += std::string ("<PARAM id=\"") + c.id + "\" value=\"" + c.stored + "\"/>";

    VornalisAudioProcessor processor;
    const auto blob = stateWithParams (params);
    processor.setStateInformation (blob.data(), (int) blob.size());

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (raw (processor, c.id), c.expected) << c.id << " = " << c.stored;
}

TEST (PluginState, DisplayNumbersAreReadStrictlyAndBadOnesDropped)
{
    // Each would reach a JUCE number reader or an int/float cast in the editor: overflow there.
    VornalisAudioProcessor processor;
    const auto blob = blobOf (R"(<PluginState version="1"><Display channelMode="2" viewMode="1e1000000000" )"
                              R"(fftOrder="99999999999999999999" vScale="nan" timeDivision="3.5" curveDecay="0.85" )"
                              R"(slope="1e300" spectralColoring="1" presetName="1e5"/></PluginState>)");
    // There is no Parameters child, so the result would be false; only displayState is checked.
    restoreState (processor.apvts, processor.displayState, blob.getData(), (int) blob.getSize());

    const auto& d = processor.displayState;
    // The well-formed numbers are kept: channelMode 2, curveDecay 0.85 and spectralColoring 1.
    EXPECT_EQ ((int) d[StateIds::channelMode], 2);
    EXPECT_DOUBLE_EQ ((double) d[StateIds::curveDecay], 0.85);
    EXPECT_TRUE ((bool) d[StateIds::spectralColoring]);
    EXPECT_EQ (d[StateIds::presetName].toString(), "1e5") << "texts stay texts";

    // These five keys must be absent, not present with a clamped or zeroed value.
    for (const auto* dropped :
         {&StateIds::viewMode, &StateIds::fftOrder, &StateIds::vScale, &StateIds::timeDivision, &StateIds::slope})
        EXPECT_FALSE (d.hasProperty (*dropped)) << dropped->toString();
}

// A name may hold characters XML 1.0 cannot carry (a preset file named with a control character).
// JUCE writes them as character references that no strict reader accepts, so the saved state
// must not hold them, or the host's next load of the project would restore nothing.
TEST (PluginState, ANameWithCharactersXmlCannotCarryStillRestores)
{
    VornalisAudioProcessor source;
    setRaw (source, "gain", -7.0f);
    // Holds control characters 0x01 and 0x1f and the non-character U+FFFE, plus a tab, which XML
    // 1.0 allows.
    const auto name = juce::String ("Mix") + juce::String::charToString (1) + juce::String::charToString (0x1f) +
                      juce::String::charToString (0xfffe) + "\t2";
    source.displayState.setProperty (StateIds::presetName, name, nullptr);

    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    VornalisAudioProcessor target;
    target.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (raw (target, "gain"), -7.0f);

    // Each of the three disallowed characters is expected back as U+FFFD while the tab is kept:
    // "Mix", three replacements, then "\t2".
    const auto replacement = juce::String::charToString (0xfffd);
    EXPECT_EQ (target.displayState[StateIds::presetName].toString(),
               "Mix" + replacement + replacement + replacement + "\t2");
}

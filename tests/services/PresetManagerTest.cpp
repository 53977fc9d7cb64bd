/*
 * Tests PresetManager against a real processor's parameter tree and, where view state matters, a
 * fake view wired in through getUiState and applyUiState. The fixture empties the preset folder
 * around each test, so listings, file counts and existence checks see only what the test wrote.
 * Table-driven cases cover listing, saving under the name rules, the XML layout written, how the
 * current name and modified flag move through every operation, how stored view state is merged on
 * load, that hostile files never put non-finite or out-of-range values into parameters, loading
 * Init, and deleting.
 */
#include "services/PresetManager.h"
#include "engine/ParameterLayout.h"
#include "engine/PluginState.h"
#include "engine/VornalisAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

namespace
{
    // The preset folder lives under the test process's private HOME; each test starts it empty.
    class PresetManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The folder is emptied before the manager is created, so files left by an earlier
            // test or run never appear in its listing.
            folder().deleteRecursively();
            manager = std::make_unique<PresetManager> (processor.apvts);
        }

        void TearDown() override
        {
            // The manager goes first, then its folder, leaving the next SetUp an empty folder and
            // a fresh manager.
            manager.reset();
            folder().deleteRecursively();
        }

        static juce::File folder() { return PresetManager::getDefaultPresetFolder(); }

        /** Installs a fake view whose state the tests edit directly. */
        void installView()
        {
            // A copy is returned so the manager's snapshot does not share data with the live view;
            // later edits to view then show up as differences, which the "view change alone" step
            // relies on.
            manager->getUiState = [this] { return view.createCopy(); };
            // Like the editor: keys the state lacks keep the view's current value.
            manager->applyUiState = [this] (const juce::ValueTree& state)
            {
                // applied keeps exactly what the manager passed, before merging, so tests can
                // count its properties and see which keys were left out.
                applied = state.createCopy();
                // Only the properties present are copied into view; absent ones keep whatever view
                // already holds.
                for (int i = 0; i < state.getNumProperties(); ++i)
                    view.setProperty (state.getPropertyName (i), state[state.getPropertyName (i)], nullptr);
            };
        }

        juce::File writePreset (const juce::String& name, const juce::String& text)
        {
            auto file = folder().getChildFile (name + ".xml");
            // Writes the text without a byte-order header and with plain line feeds, so the bytes
            // of hostile rows reach the file as given.
            EXPECT_TRUE (file.replaceWithText (text, false, false, "\n"));
            return file;
        }

        PresetManager::PresetEntry entry (const juce::String& name) const
        {
            // The entry is built directly rather than taken from the listing, so tests can load or
            // delete files that do not exist or are not presets.
            return {name, folder().getChildFile (name + ".xml")};
        }

        // Reads the parameter in its own units rather than the 0 to 1 form the host sees.
        float raw (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }

        void setRaw (const char* id, float value)
        {
            auto* p = processor.apvts.getParameter (id);
            // Converts a value in the parameter's own units to the 0 to 1 form and notifies
            // listeners as a host change would, so the manager sees the move.
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        juce::StringArray listedNames() const
        {
            juce::StringArray names;
            for (const auto& e : manager->getPresetList())
                names.add (e.name);
            return names;
        }

        // processor is declared before manager, so the manager, which holds the processor's
        // parameter tree, is destroyed first.
        VornalisAudioProcessor processor;
        std::unique_ptr<PresetManager> manager;
        // view starts from the default UI state, so a save made before any edit records the
        // defaults.
        juce::ValueTree view = PresetManager::makeDefaultUiState();
        // Stays invalid until the manager first calls applyUiState, which the load test asserts.
        juce::ValueTree applied;
    };

    TEST_F (PresetManagerTest, ListsOnlyXmlFilesSortedIgnoringCase)
    {
        for (auto name : {"zeta", "Alpha", "beta"})
            writePreset (name, "<Preset/>");
        // A directory named x.xml and a .txt file are both left out; the three real presets sort
        // as Alpha, beta, zeta, although plain ordering would put capitals first.
        folder().getChildFile ("x.xml").createDirectory();
        folder().getChildFile ("notes.txt").replaceWithText ("not a preset");

        EXPECT_EQ (listedNames(), juce::StringArray ({"Alpha", "beta", "zeta"}));
    }

    TEST_F (PresetManagerTest, SaveTrimsRefusesBlankAndReplacesAnExistingFile)
    {
        // Spaces and a tab trim to an empty name, which is refused with nothing written.
        EXPECT_FALSE (manager->savePreset ("   \t "));
        EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        EXPECT_EQ (manager->currentPresetName, "Init");

        setRaw (ParamIds::gain, -6.0f);
        // The surrounding spaces are trimmed, so the file is Bass.xml and the current name is
        // Bass.
        ASSERT_TRUE (manager->savePreset ("  Bass "));
        EXPECT_TRUE (folder().getChildFile ("Bass.xml").existsAsFile());
        EXPECT_EQ (manager->currentPresetName, "Bass");
        EXPECT_FALSE (manager->isModified());

        setRaw (ParamIds::gain, 3.0f);
        ASSERT_TRUE (manager->savePreset ("Bass"));
        setRaw (ParamIds::gain, 0.0f);
        // Saving under an existing name overwrites the file: the second save stored 3, gain is
        // then moved to 0, and loading brings back 3.
        ASSERT_TRUE (manager->loadPreset (entry ("Bass")).parametersApplied);
        EXPECT_FLOAT_EQ (raw (ParamIds::gain), 3.0f) << "the second save replaced the first";

        // "Init" is a name like any other on disk, listed beside the built-in one.
        ASSERT_TRUE (manager->savePreset ("Init"));
        EXPECT_EQ (listedNames(), juce::StringArray ({"Bass", "Init"}));
    }

    // Names become file names: one that would leave the folder or name the folder itself is refused
    // and writes nothing anywhere; every other name is kept character for character.
    TEST_F (PresetManagerTest, NamesThatWouldLeaveTheFolderAreRefusedOthersKeptExactly)
    {
        struct Case
        {
            const char* name;
            bool accepted;
        };

        // Separators, "." and "..", absolute paths and a leading tilde are refused; " .. " fails
        // too, since names are trimmed first. The four accepted names are why exactly 4 files are
        // expected below.
        const Case cases[]{
            {"a/b", false},          {"..", false},          {".", false},       {"a\\b", false},
            {"../escape", false},    {"/tmp/escape", false}, {"~escape", false}, {" .. ", false},
            {"Mix: v2 *?<>|", true}, {"...", true},          {"-dash", true},    {"Ümlaut ✓", true},
        };

        const auto parent = folder().getParentDirectory();
        // The whole tree above the folder is counted recursively before and after, so a file
        // written anywhere outside the preset folder would push the second count past parentBefore
        // + 4.
        const auto parentBefore = parent.findChildFiles (juce::File::findFilesAndDirectories, true).size();

        for (const auto& c : cases)
        {
            // CharPointer_UTF8 makes the literal's non-ASCII bytes read as UTF-8, so the umlaut
            // and the check mark reach savePreset as single characters.
            const juce::String name = juce::CharPointer_UTF8 (c.name);
            EXPECT_EQ (manager->savePreset (name), c.accepted) << c.name;

            if (c.accepted)
                EXPECT_TRUE (folder().getChildFile (name.trim() + ".xml").existsAsFile()) << c.name;
        }

        const auto written = folder().findChildFiles (juce::File::findFilesAndDirectories, false).size();
        EXPECT_EQ (written, 4) << "only the accepted names wrote files";
        EXPECT_EQ (parent.findChildFiles (juce::File::findFilesAndDirectories, true).size(), parentBefore + written);
        // These look for the files an absolute path and a tilde path would have produced outside
        // the folder; the second is relative to the working directory.
        EXPECT_FALSE (juce::File ("/tmp/escape.xml").existsAsFile());
        EXPECT_FALSE (juce::File ("~escape.xml").existsAsFile());
    }

    // Names of up to 50 characters save whatever their characters (the temporary file JUCE writes
    // through adds up to 17 to a file name of at most 255 bytes, so a name of about 240 bytes would
    // fail in the write); longer ones are refused before anything is written, with the reason.
    TEST_F (PresetManagerTest, NamesUpToTheLimitAlwaysSaveLongerOnesAreRefusedWithTheReason)
    {
        struct Case
        {
            const char* what;
            juce::String name;
            const char* refusal; // nullptr: saved
        };

        const auto emoji = juce::String::charToString ((juce::juce_wchar) 0x1f600); // four bytes in UTF-8
        // The limit counts characters, not bytes: 50 four-byte characters, 200 bytes of UTF-8,
        // save just as 50 ASCII ones do, while 51 plain characters are refused.
        const Case cases[]{
            {"50 four-byte characters", juce::String::repeatedString (emoji, PresetManager::maxNameLength), nullptr},
            {"50 ASCII characters", juce::String::repeatedString ("b", PresetManager::maxNameLength), nullptr},
            {"51 characters", juce::String::repeatedString ("c", 51),
             "can have at most 50 characters, and this one has 51"},
            {"243 characters", juce::String::repeatedString ("d", 243),
             "can have at most 50 characters, and this one has 243"},
            {"a separator", "Bass/Kick", "cannot contain \"/\" or \"\\\""},
            {"the folder itself", "..", "cannot be \".\" or \"..\""},
        };

        for (const auto& c : cases)
        {
            // checkName returns an empty string for an acceptable name and otherwise the reason,
            // which in each row here starts with "a preset name ".
            EXPECT_EQ (PresetManager::checkName (c.name),
                       c.refusal == nullptr ? "" : juce::String ("a preset name ") + c.refusal)
                << c.what;
            EXPECT_EQ (manager->savePreset (c.name), c.refusal == nullptr) << c.what;
            EXPECT_EQ (folder().getChildFile (c.name + ".xml").existsAsFile(), c.refusal == nullptr) << c.what;
        }

        // Only the two 50-character names wrote files; each refusal left the folder untouched.
        EXPECT_EQ (folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "nothing else written";
    }

    TEST_F (PresetManagerTest, WritesTheDocumentedXml)
    {
        installView();
        // Changing channelMode makes the stored Display differ from the defaults, so the attribute
        // loop below also checks a non-default value.
        view.setProperty (StateIds::channelMode, 2, nullptr);
        ASSERT_TRUE (manager->savePreset ("Doc"));

        const auto text = folder().getChildFile ("Doc.xml").loadFileAsString();
        // The declaration ends in \r\n, JUCE's default line ending for written XML.
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

        const auto xml = juce::XmlDocument::parse (text);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "Preset");
        EXPECT_EQ (xml->getNumAttributes(), 0);
        // The root Preset has no attributes and exactly two children, Parameters then Display, in
        // that order.
        ASSERT_EQ (xml->getNumChildElements(), 2);

        const auto* params = xml->getChildElement (0);
        EXPECT_EQ (params->getTagName(), "Parameters");
        // There is one PARAM element per processor parameter, each with an id and a value
        // attribute.
        EXPECT_EQ (params->getNumChildElements(), processor.getParameters().size());
        for (const auto* p : params->getChildIterator())
        {
            EXPECT_EQ (p->getTagName(), "PARAM");
            EXPECT_TRUE (p->hasAttribute ("id") && p->hasAttribute ("value"));
        }

        const auto* display = xml->getChildElement (1);
        EXPECT_EQ (display->getTagName(), "Display");
        // Display carries one attribute per view property, in the view's property order, with each
        // value written as text.
        ASSERT_EQ (display->getNumAttributes(), view.getNumProperties());
        for (int i = 0; i < view.getNumProperties(); ++i)
        {
            EXPECT_EQ (display->getAttributeName (i), view.getPropertyName (i).toString()) << "attribute order";
            EXPECT_EQ (display->getAttributeValue (i), view[view.getPropertyName (i)].toString());
        }
    }

    // The current name, snapshot and modified flag through every operation that touches them.
    TEST_F (PresetManagerTest, ModifiedFlagFollowsTheStateTable)
    {
        installView();
        writePreset ("Other", "<Preset/>");
        writePreset ("Broken", "this is not xml");

        // The thread is joined before the checks, so the step proves that a change made off the
        // message thread is noticed once it is complete.
        const auto moveGainFromAnotherThread = [this]
        {
            std::thread t ([this] { setRaw (ParamIds::gain, -3.0f); });
            t.join();
        };

        struct Step
        {
            const char* what;
            std::function<void()> action;
            const char* name;
            bool modified;
        };

        // Each step runs in order and depends on the ones before. The flag compares against the
        // last snapshot rather than latching, since undoing the view change clears it. A failed
        // save or failed load leaves name and flag alone. Deleting the current preset falls back
        // to Init but stays modified. Setting a name, even from the host, takes a fresh snapshot,
        // and an empty name becomes Init.
        const Step steps[]{
            {"construction", [] {}, "Init", false},
            {"parameter moved on another thread", moveGainFromAnotherThread, "Init", true},
            {"save", [this] { EXPECT_TRUE (manager->savePreset ("Mine")); }, "Mine", false},
            {"view change alone", [this] { view.setProperty (StateIds::vScale, 3, nullptr); }, "Mine", true},
            {"view change undone", [this] { view.setProperty (StateIds::vScale, 1, nullptr); }, "Mine", false},
            {"parameter moved", [this] { setRaw (ParamIds::dryWet, 40.0f); }, "Mine", true},
            {"failed save", [this] { EXPECT_FALSE (manager->savePreset ("a/b")); }, "Mine", true},
            {"load of a file that does not parse",
             [this] { EXPECT_FALSE (manager->loadPreset (entry ("Broken")).becameCurrent); }, "Mine", true},
            {"delete of another preset", [this] { EXPECT_TRUE (manager->deletePreset (entry ("Other"))); }, "Mine",
             true},
            {"delete of the current preset", [this] { EXPECT_TRUE (manager->deletePreset (entry ("Mine"))); }, "Init",
             true},
            {"load Init", [this] { manager->loadInit(); }, "Init", false},
            {"save again", [this] { EXPECT_TRUE (manager->savePreset ("Mine")); }, "Mine", false},
            {"parameter moved again", moveGainFromAnotherThread, "Mine", true},
            {"load", [this] { EXPECT_TRUE (manager->loadPreset (entry ("Mine")).parametersApplied); }, "Mine", false},
            {"name set from the host", [this] { manager->setCurrentPresetName ("FromHost"); }, "FromHost", false},
            {"empty name set", [this] { manager->setCurrentPresetName ({}); }, "Init", false},
        };

        for (const auto& step : steps)
        {
            step.action();
            EXPECT_EQ (manager->currentPresetName, step.name) << step.what;
            EXPECT_EQ (manager->isModified(), step.modified) << step.what;
        }
    }

    TEST_F (PresetManagerTest, LoadAppliesTheViewStateAsStored)
    {
        installView();
        const auto params = [] (float gain)
        { return "<Parameters><PARAM id=\"gain\" value=\"" + juce::String (gain) + "\"/></Parameters>"; };

        struct Case
        {
            const char* what;
            juce::String xml;
            juce::NamedValueSet expected; // the applied view state, property by property
            bool modifiedAfterLoad;
        };

        // full is every default view property, which the manager applies when a preset has no
        // Display at all.
        auto defaults = PresetManager::makeDefaultUiState();
        juce::NamedValueSet full;
        for (int i = 0; i < defaults.getNumProperties(); ++i)
            full.set (defaults.getPropertyName (i), defaults[defaults.getPropertyName (i)]);

        // curveDecay is written as the default's own text, so it matches exactly and channelMode
        // is the only stored value that differs.
        const auto decay = defaults[StateIds::curveDecay].toString();
        auto partial = full;
        // partial expects channelMode 3 and lacks fftOrder and slope, the two analyser keys the
        // Display omits; other absent keys still arrive at their defaults.
        partial.set (StateIds::channelMode, 3);
        partial.remove (StateIds::fftOrder);
        partial.remove (StateIds::slope);

        // Numbers no reader can hold (JUCE's number reader overflows on a long exponent) are
        // dropped: the view keeps its default, the analyser its current setting.
        auto unreadable = partial;
        // vScale="nan" still comes through at its default, while curveDecay with an eleven-digit
        // exponent is missing from the applied state altogether.
        unreadable.remove (StateIds::curveDecay);

        // The third row shows that the root name is not checked and that child names match
        // regardless of case and order.
        const Case cases[]{
            {"no Display child: the full default view state", "<Preset>" + params (-4.0f) + "</Preset>", full, false},
            {"Display without two analyser keys leaves them to the analyser",
             "<Preset>" + params (-4.0f) + "<Display channelMode=\"3\" overlapFactor=\"4\" curveDecay=\"" + decay +
                 "\"/></Preset>",
             partial, true},
            {"another root name, children in any order and case",
             "<Something><display channelMode=\"3\" overlapFactor=\"4\" curveDecay=\"" + decay +
                 "\"/>"
                 "<parameters><PARAM id=\"gain\" value=\"-4\"/></parameters></Something>",
             partial, true},
            {"unreadable numbers are dropped",
             "<Preset>" + params (-4.0f) +
                 "<Display channelMode=\"3\" overlapFactor=\"4\" vScale=\"nan\" curveDecay=\"1e99999999999\"/>"
                 "</Preset>",
             unreadable, true},
        };

        for (const auto& c : cases)
        {
            // Gain is reset to 0 and the same file rewritten each round, so reaching -4 proves
            // that this row's parameters were applied.
            setRaw (ParamIds::gain, 0.0f);
            writePreset ("Case", c.xml);
            EXPECT_TRUE (manager->loadPreset (entry ("Case")).parametersApplied) << c.what;
            EXPECT_FLOAT_EQ (raw (ParamIds::gain), -4.0f) << c.what;

            ASSERT_TRUE (applied.isValid()) << c.what;
            // Equal counts plus a match for every expected key mean the applied state holds no
            // extra keys.
            EXPECT_EQ (applied.getNumProperties(), c.expected.size()) << c.what;
            for (const auto& [key, value] : c.expected)
                EXPECT_EQ (applied[key].toString(), value.toString()) << c.what << ": " << key.toString();

            EXPECT_EQ (manager->isModified(), c.modifiedAfterLoad) << c.what;
        }
    }

    // Preset files are outside input. None of these may crash, hand a non-finite value to a
    // parameter, or report success for a file that was refused.
    TEST_F (PresetManagerTest, HostilePresetFilesNeverReachTheParametersUnchecked)
    {
        const auto gainParam = [] (const juce::String& value)
        { return "<Preset><Parameters><PARAM id=\"gain\" value=\"" + value + "\"/></Parameters></Preset>"; };

        // 2000 nested n elements inside the PARAM make 4000 tags.
        juce::String deep;
        for (int i = 0; i < 2000; ++i)
            deep << "<n>";
        for (int i = 0; i < 2000; ++i)
            deep << "</n>";

        juce::String huge = "<Preset><Parameters><PARAM id=\"gain\" value=\"-20\"/></Parameters><Pad>";
        // The padding alone is presetFileLimits.maxBytes characters, so with its wrapper the file
        // is over the byte cap and must be refused.
        huge << juce::String::repeatedString ("x", (int) PresetManager::presetFileLimits.maxBytes) << "</Pad></Preset>";

        // before is a legal gain distinct from the default 0, so a refused value (gain stays at
        // before) and a reset to the default (gain 0) show up differently.
        constexpr float before = -7.5f;

        struct Case
        {
            const char* what;
            juce::String xml;
            bool loaded; // parameters applied
            bool becomesCurrent;
            float expectedGain;
        };

        // Refused files keep the name Before and the gain. A file with no children becomes current
        // without applying parameters. Finite values outside the range end at its bounds, 12 and
        // -60, while non-finite or unreadable ones leave gain at before.
        const Case cases[]{
            {"over 1 MiB", huge, false, false, before},
            {"not XML", "\x01\x02 <Preset", false, false, before},
            {"empty file", "", false, false, before},
            {"NaN", gainParam ("nan"), true, true, before},
            {"NaN upper case", gainParam ("NaN"), true, true, before},
            {"+inf", gainParam ("inf"), true, true, before},
            {"-inf", gainParam ("-inf"), true, true, before},
            {"finite beyond float: clamped", gainParam ("1e39"), true, true, 12.0f},
            {"exponent of eleven digits", gainParam ("1e99999999999"), true, true, before},
            // The parameter tree takes a value from any child that carries the parameter's id.
            {"NaN under another element name",
             "<Preset><Parameters><Value id=\"gain\" value=\"nan\"/></Parameters></Preset>", true, true, before},
            {"text", gainParam ("loud"), true, true, before},
            {"empty value", gainParam (""), true, true, before},
            {"finite above range: clamped", gainParam ("1e6"), true, true, 12.0f},
            {"finite below range: clamped", gainParam ("-1e6"), true, true, -60.0f},
            {"no children", "<Preset/>", false, true, before},
            // A parameter the state does not name takes its default, as in a host's state restore.
            {"Parameters holding text only", "<Preset><Parameters>junk</Parameters></Preset>", true, true, 0.0f},
            {"PARAM without id", "<Preset><Parameters><PARAM value=\"3\"/></Parameters></Preset>", true, true, 0.0f},
            {"deep nesting",
             "<Preset><Parameters><PARAM id=\"gain\" value=\"nan\">" + deep + "</PARAM></Parameters></Preset>", true,
             true, before},
        };

        for (const auto& c : cases)
        {
            setRaw (ParamIds::gain, before);
            // The name is reset each round so that becameCurrent can be checked against a visible
            // change to Hostile.
            manager->setCurrentPresetName ("Before");
            writePreset ("Hostile", c.xml);

            const auto loaded = manager->loadPreset (entry ("Hostile"));

            // A stricter input check may refuse the deep file outright; either way it must not load NaN.
            if (juce::String (c.what) != "deep nesting")
            {
                EXPECT_EQ (loaded.parametersApplied, c.loaded) << c.what;
                EXPECT_EQ (loaded.becameCurrent, c.becomesCurrent) << c.what;
                EXPECT_EQ (manager->currentPresetName, c.becomesCurrent ? "Hostile" : "Before") << c.what;
            }

            // Gain is checked for every row, including deep nesting, whose flags may go either
            // way.
            EXPECT_FLOAT_EQ (raw (ParamIds::gain), c.expectedGain) << c.what;

            for (auto* p : processor.getParameters())
            {
                const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
                ASSERT_NE (ranged, nullptr);
                const auto value = processor.apvts.getRawParameterValue (ranged->paramID)->load();
                // Every parameter, not only gain, must end finite and within its range's start and
                // end.
                EXPECT_TRUE (std::isfinite (value) && value >= ranged->getNormalisableRange().start &&
                             value <= ranged->getNormalisableRange().end)
                    << c.what << ": " << ranged->paramID << " = " << value;
            }
        }
    }

    TEST_F (PresetManagerTest, NonFiniteValuesOfEveryParameterKindAreIgnored)
    {
        // A bool, a choice and a float parameter are set away from their defaults so that ignoring
        // the non-finite entries is visible.
        setRaw (ParamIds::bypass, 1.0f);
        setRaw (ParamIds::testSignalType, 2.0f);
        setRaw (ParamIds::testSignalFreq, 440.0f);

        writePreset ("Nan", "<Preset><Parameters>"
                            "<PARAM id=\"bypass\" value=\"nan\"/>"
                            "<PARAM id=\"testSignalType\" value=\"nan\"/>"
                            "<PARAM id=\"testSignalFreq\" value=\"-inf\"/>"
                            "<PARAM id=\"dryWet\" value=\"25\"/>"
                            "</Parameters></Preset>");

        EXPECT_TRUE (manager->loadPreset (entry ("Nan")).parametersApplied);
        EXPECT_EQ (raw (ParamIds::bypass), 1.0f);
        EXPECT_EQ (raw (ParamIds::testSignalType), 2.0f);
        // The frequency is compared within 0.5 because it passes through the 0 to 1 conversion on
        // the way in.
        EXPECT_NEAR (raw (ParamIds::testSignalFreq), 440.0f, 0.5f);
        EXPECT_EQ (raw (ParamIds::dryWet), 25.0f) << "the usable values of the same file still load";
    }

    TEST_F (PresetManagerTest, LoadInitResetsParametersAndAppliesTheDefaultView)
    {
        installView();
        setRaw (ParamIds::gain, -12.0f);
        setRaw (ParamIds::testSignalType, 3.0f);
        view.setProperty (StateIds::viewMode, 1, nullptr);

        manager->loadInit();

        // Each parameter is compared in the 0 to 1 form against its own default, within 1e-6.
        for (auto* p : processor.getParameters())
            EXPECT_NEAR (p->getValue(), p->getDefaultValue(), 1.0e-6f) << p->getName (64);
        // The manager passes the complete default view state, so every key, including the changed
        // viewMode, is reset rather than merged.
        EXPECT_TRUE (applied.isEquivalentTo (PresetManager::makeDefaultUiState()));
        EXPECT_EQ (manager->currentPresetName, "Init");
    }

    TEST_F (PresetManagerTest, DeletingAMissingFileOrAFolderFails)
    {
        folder().getChildFile ("Dir.xml").createDirectory();
        manager->setCurrentPresetName ("Gone");

        // A missing file, a directory with an .xml name and an empty entry all fail, and none of
        // them changes the current name or removes the directory.
        EXPECT_FALSE (manager->deletePreset (entry ("Gone")));
        EXPECT_FALSE (manager->deletePreset (entry ("Dir")));
        EXPECT_FALSE (manager->deletePreset ({}));
        EXPECT_EQ (manager->currentPresetName, "Gone");
        EXPECT_TRUE (folder().getChildFile ("Dir.xml").isDirectory());
    }
} // namespace

/*
 * Tests ShortcutMap's key handling by wiring every callback to a recorder that logs one name per
 * call, then pressing keys and comparing the log. A parameterised table checks single presses as
 * X11 delivers them, with Shift+digit symbols resolved through the held-key query. Other tests
 * cover action names and default key codes, keys shared by two actions, reference needing a
 * sidechain, the one-shot capture hook, Ctrl press detection and sidechain polling. Each test
 * builds its own RecordingShortcuts, so no state carries between tests.
 */
#include "editor/ShortcutMap.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Records every action the map runs, by name, so a key press can be checked against one expected call.
    struct RecordingShortcuts
    {
        ShortcutMap map;
        std::vector<std::string> calls;
        bool sidechain = true;
        UIController::PillState pills;
        int digitHeld = 0; // the digit key the fake keyboard reports as held, 0 for none

        RecordingShortcuts()
        {
            // Builds a callback that appends a fixed name; the names passed in are string
            // literals, so the captured pointer stays valid for the object's life.
            const auto record = [this] (const char* name) { return [this, name] { calls.emplace_back (name); }; };
            ShortcutMap::Callbacks c;
            c.hasSidechain = [this] { return sidechain; };
            // Boolean callbacks log their argument in the name, so a test can see which state the
            // map asked for, not only that it called.
            c.setSidechainAvailable = [this] (bool b) { calls.push_back (b ? "sidechain:1" : "sidechain:0"); };
            // Returns pills as it is at call time, so a test that changes pills before a press
            // changes what the map reads.
            c.getPillState = [this] { return pills; };
            c.setFrozen = [this] (bool f) { calls.push_back (f ? "frozen:1" : "frozen:0"); };
            c.clickPrimaryPill = record ("clickPrimary");
            c.clickSecondaryPill = record ("clickSecondary");
            c.togglePrimaryOutput = record ("primaryOutput");
            c.toggleSecondaryOutput = record ("secondaryOutput");
            c.setReference = [this] (bool on) { calls.push_back (on ? "reference:1" : "reference:0"); };
            c.toggleGhost = record ("ghost");
            c.toggleHold = record ("hold");
            c.toggleFullscreen = record ("fullscreen");
            c.cycleChannelMode = record ("mode");
            c.cycleSlope = record ("slope");
            c.cycleDecay = record ("decay");
            c.cycleOverlap = record ("overlap");
            c.cycleFftOrder = record ("fft");
            c.toggleTarget = record ("target");
            c.togglePerformance = record ("performance");
            c.toggleViewMode = record ("viewMode");
            c.toggleSpectralColour = record ("spectral");
            c.toggleSplitView = record ("split");
            map.setCallbacks (std::move (c));
            // Only the digit stored in digitHeld reads as down, and 0 makes every key read as up.
            // With digitHeld '2', a '"' press finds '2' held, which is how the other-layout case
            // reaches the secondary output.
            map.isKeyCurrentlyDown = [this] (int code) { return digitHeld != 0 && code == digitHeld; };
        }

        // Empty when nothing ran, which is what a table case with expectedCall "" compares
        // against.
        std::string last() const { return calls.empty() ? std::string() : calls.back(); }
    };

    struct KeyCase
    {
        const char* name;
        int keyCode;
        int modifiers;
        int digitHeld;
        bool handled;
        const char* expectedCall; // "" when no action may run
    };

    // Lets gtest print a failing case by its name instead of its raw bytes.
    void PrintTo (const KeyCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    constexpr int shift = juce::ModifierKeys::shiftModifier;
    constexpr int ctrl = juce::ModifierKeys::ctrlModifier;

    // Key presses as X11 delivers them: letters as typed (lower case), Shift+digit as the symbol it types.
    const KeyCase keyCases[]{
        {"Digit1TogglesTrace", '1', 0, 0, true, "clickPrimary"},
        {"ShiftDigit1UsLayout", '!', shift, 0, true, "primaryOutput"},
        {"ShiftDigit1HeldKey", '!', shift, '1', true, "primaryOutput"},
        {"ShiftDigit2OtherLayout", '"', shift, '2', true, "secondaryOutput"},
        {"ShiftDigit2UsLayout", '@', shift, 0, true, "secondaryOutput"},
        {"Digit2TogglesTrace", '2', 0, 0, true, "clickSecondary"},
        {"LowerCaseR", 'r', 0, 0, true, "reference:1"},
        {"LowerCaseZ", 'z', 0, 0, true, ""}, // no freeze source set: handled, nothing runs
        {"CtrlSCyclesSlopeLikeS", 's', ctrl, 0, true, "slope"},
        {"ShiftSCyclesSlope", 'S', shift, 0, true, "slope"},
        {"TabCyclesMode", juce::KeyPress::tabKey, 0, 0, true, "mode"},
        {"LowerCaseF", 'f', 0, 0, true, "fft"},
        {"UpperCaseX", 'X', 0, 0, true, "split"},
        {"LowerCaseC", 'c', 0, 0, true, "spectral"},
        {"UnboundQ", 'q', 0, 0, false, ""},
        {"ShiftedSymbolWithoutDigit", '#', shift, 0, false, ""},
        {"UnshiftedSymbol", '!', 0, 0, false, ""},
    };

    class ShortcutKeyTable : public testing::TestWithParam<KeyCase>
    {
    };

    TEST_P (ShortcutKeyTable, RunsTheActionOfTheKey)
    {
        const auto& c = GetParam();
        RecordingShortcuts s;
        s.digitHeld = c.digitHeld;

        // The press carries the case's modifiers and no text character.
        EXPECT_EQ (s.map.handleKeyPress (juce::KeyPress (c.keyCode, juce::ModifierKeys (c.modifiers), 0)), c.handled)
            << c.name;
        // Requires exactly one call when a name is expected and none otherwise, so a key that ran
        // two actions fails even if the last one matches.
        EXPECT_EQ (s.calls.size(), std::string (c.expectedCall).empty() ? 0u : 1u) << c.name;
        EXPECT_EQ (s.last(), c.expectedCall) << c.name;
    }

    // Each case's name becomes the test's name, so the names must be unique and usable as
    // identifiers.
    INSTANTIATE_TEST_SUITE_P (X11Keys, ShortcutKeyTable, testing::ValuesIn (keyCases),
                              [] (const testing::TestParamInfo<KeyCase>& info)
                              { return std::string (info.param.name); });

    // Indexes 0 to 16 are the seventeen actions; anything outside that range, negative included,
    // gives an empty name.
    TEST (ShortcutMap, ActionNamesAndDefaultsCoverSeventeenActions)
    {
        EXPECT_EQ (ShortcutMap::getActionName (0), "Primary");
        EXPECT_EQ (ShortcutMap::getActionName (16), "Split View");
        EXPECT_EQ (ShortcutMap::getActionName (17), "");
        EXPECT_EQ (ShortcutMap::getActionName (-1), "");
        // Index 6's default is Tab, the key the table expects to cycle the channel mode.
        EXPECT_EQ (ShortcutMap::getDefaultKeyCodes()[6], juce::KeyPress::tabKey);
        EXPECT_EQ (ShortcutMap::getDefaultKeyCodes()[16], 'X');
    }

    TEST (ShortcutMap, SharedKeyRunsTheLowerIndexOnly)
    {
        RecordingShortcuts s;
        // With two actions on one key, only the lower index runs: '1' clicks Primary (index 0),
        // not index 4. The 'g' press matching 'G' shows that letters match regardless of case.
        s.map.keyCodes[4] = '1';  // Freeze remapped onto Primary's key
        s.map.keyCodes[13] = 'G'; // Performance remapped onto Ghost's key

        EXPECT_TRUE (s.map.handleKeyPress (juce::KeyPress ('1')));
        EXPECT_TRUE (s.map.handleKeyPress (juce::KeyPress ('g')));
        EXPECT_EQ (s.calls, (std::vector<std::string>{"clickPrimary", "ghost"}));
    }

    TEST (ShortcutMap, ReferenceNeedsASidechainAndFlipsThePillState)
    {
        RecordingShortcuts s;
        // Without a sidechain the press is still reported as handled, but setReference is not
        // called.
        s.sidechain = false;
        EXPECT_TRUE (s.map.handleKeyPress (juce::KeyPress ('r')));
        EXPECT_TRUE (s.calls.empty());

        s.sidechain = true;
        // The map sends the opposite of the current pill state: on becomes reference:0.
        s.pills.referenceOn = true;
        s.map.handleKeyPress (juce::KeyPress ('R'));
        EXPECT_EQ (s.last(), "reference:0");
    }

    TEST (ShortcutMap, CaptureHookTakesExactlyOneKeyEscapeIncluded)
    {
        RecordingShortcuts s;
        std::vector<int> captured;
        // Returning true consumes the key. The map drops the hook after that one key, Escape
        // included, so the following 'g' reaches its normal binding.
        s.map.captureHook = [&captured] (const juce::KeyPress& k)
        {
            captured.push_back (k.getKeyCode());
            return true;
        };

        EXPECT_TRUE (s.map.handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_FALSE (s.map.captureHook);
        EXPECT_TRUE (s.map.handleKeyPress (juce::KeyPress ('g')));
        EXPECT_EQ (captured, std::vector<int>{juce::KeyPress::escapeKey});
        EXPECT_EQ (s.calls, std::vector<std::string>{"ghost"});
    }

    TEST (ShortcutMap, EachNewCtrlPressFlipsTheReferenceOnce)
    {
        RecordingShortcuts s;

        // Across these four calls only two flips are logged. A further press while Ctrl stays held
        // adds none, and each flip's direction follows pills.referenceOn.
        EXPECT_TRUE (s.map.handleKeyStateChanged (true, true));    // press
        EXPECT_TRUE (s.map.handleKeyStateChanged (true, true));    // another key while held
        EXPECT_FALSE (s.map.handleKeyStateChanged (false, false)); // release
        s.pills.referenceOn = true;
        s.map.handleKeyStateChanged (false, true); // a lone Ctrl press, as modifierKeysChanged reports it
        EXPECT_EQ (s.calls, (std::vector<std::string>{"reference:1", "reference:0"}));

        s.sidechain = false;
        // Releasing first makes the next call a new press, which still flips nothing while there
        // is no sidechain.
        s.map.handleKeyStateChanged (false, false);
        s.map.handleKeyStateChanged (true, true);
        EXPECT_EQ (s.calls.size(), 2u) << "no sidechain, no flip";
    }

    TEST (ShortcutMap, SidechainPollReportsTheFirstTickAndEveryChange)
    {
        RecordingShortcuts s;
        s.sidechain = false;
        // Four polls log two calls: the first poll reports even without a change, and later polls
        // report only when hasSidechain changes.
        s.map.pollSidechain();
        s.map.pollSidechain();
        s.sidechain = true;
        s.map.pollSidechain();
        s.map.pollSidechain();
        EXPECT_EQ (s.calls, (std::vector<std::string>{"sidechain:0", "sidechain:1"}));
    }
} // namespace

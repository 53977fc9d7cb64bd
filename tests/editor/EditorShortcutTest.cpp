/*
 * Drives the editor's keyPressed and modifierKeysChanged with synthesized key events, then checks
 * the effects on processor parameters, footer pills, the spectrum and oscilloscope interfaces,
 * stored settings and hint-bar text. Key codes are remapped in two ways: by writing
 * e.shortcuts.keyCodes directly, or through the preference panel's key capture followed by save.
 * Some effects show up only after the message loop runs, so the tests wait with settle or
 * pumpUntil. The hint tests hover controls through their mouse listeners and read back which key,
 * if any, the hint bar names for each action.
 */
#include "EditorTestSupport.h"
#include "FakeDisplaySettings.h"
#include "ui/ControlTestSupport.h"

#include "engine/ParameterLayout.h"

namespace
{
    // Kept as an int so it can be passed straight to press's modifiers argument.
    constexpr int shift = juce::ModifierKeys::shiftModifier;

    // Key presses as X11 delivers them: the typed character, so 'f' for F and '!' for Shift+1.
    bool press (VornalisAudioProcessorEditor& e, int code, int modifiers = 0)
    {
        // The text character is the code itself, so '!' with Shift arrives as that character, not
        // as '1'. The return value is whether the editor handled the key, and the tests assert on
        // it.
        return e.keyPressed (juce::KeyPress (code, juce::ModifierKeys (modifiers), (juce::juce_wchar) code), nullptr);
    }

    // getValue is the normalised value in 0..1, so the on/off checks below compare it against 0.5.
    float parameterValue (VornalisAudioProcessor& p, const char* id)
    {
        return p.apvts.getParameter (id)->getValue();
    }

    void settle()
    {
        // Runs the message loop for up to 50 ms so that queued updates land before the next
        // assertion.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    // The two halves of a footer pill have separate keys: Shift+digit changes only the
    // output-enable parameter, and the plain digit changes only the pill's trace toggle.
    TEST_F (EditorTest, ShiftOneFlipsOnlyTheOutputAndOneOnlyTheTrace)
    {
        auto& e = openEditor();
        ASSERT_TRUE (e.footerBar.primaryPill.getToggleState());
        ASSERT_GE (parameterValue (processor, ParamIds::outputPrimaryEnable), 0.5f);

        EXPECT_TRUE (press (e, '!', shift));
        settle();
        EXPECT_LT (parameterValue (processor, ParamIds::outputPrimaryEnable), 0.5f);
        EXPECT_TRUE (e.footerBar.primaryPill.getToggleState()) << "the trace stays";

        EXPECT_TRUE (press (e, '1'));
        // The trace toggle lands through the message loop, so this waits for the pill to turn off
        // rather than checking straight away.
        EXPECT_TRUE (pumpUntil ([&e] { return !e.footerBar.primaryPill.getToggleState(); }));
        EXPECT_LT (parameterValue (processor, ParamIds::outputPrimaryEnable), 0.5f) << "the output stays";

        EXPECT_TRUE (press (e, '@', shift)); // Shift+2
        settle();
        EXPECT_LT (parameterValue (processor, ParamIds::outputSecondaryEnable), 0.5f);
        EXPECT_TRUE (e.footerBar.secondaryPill.getToggleState());
    }

    // Starting from 13, each F press steps 11, 12, 13, wrapping from the top. The pill index is
    // order minus 11, so order 13 selects index 2.
    TEST_F (EditorTest, FftKeyCyclesThroughTheOrdersAndWritesTheFileEachTime)
    {
        auto& e = openEditor();
        auto& fft = static_cast<IFftSettings&> (e.spectrum);
        ASSERT_EQ (fft.getFftOrder(), 13);

        for (const int expected : {11, 12, 13})
        {
            EXPECT_TRUE (press (e, 'f'));
            EXPECT_EQ (fft.getFftOrder(), expected);
            EXPECT_EQ (e.hintBar.fftPill.getSelectedIndex(), expected - 11);

            // A fresh settings object reads back from storage, which proves every press persisted
            // the new order.
            FakeDisplaySettings file;
            loadSpectrumSettings (file);
            EXPECT_EQ (file.fftOrder, expected);
        }

        // After a decay of 0.99, the next step of the cycle is 0. The uppercase 'D' code is
        // handled like the typed lowercase key.
        fft.setDecay (0.99f);
        e.syncAnalyzerPills();
        EXPECT_TRUE (press (e, 'D'));
        EXPECT_FLOAT_EQ (fft.getDecay(), 0.0f);
    }

    // Two actions now share S. Pressing lowercase 's' still matches, and only the lower-indexed
    // slope action runs: slope becomes 3 and the FFT order stays 13.
    TEST_F (EditorTest, RemappedKeySharedWithAnotherActionRunsTheLowerIndex)
    {
        auto& e = openEditor();
        auto& fft = static_cast<IFftSettings&> (e.spectrum);
        e.shortcuts.keyCodes[10] = 'S'; // "Cycle FFT" onto "Cycle Slope"'s key

        EXPECT_TRUE (press (e, 's'));
        EXPECT_FLOAT_EQ (fft.getSlope(), 3.0f);
        EXPECT_EQ (fft.getFftOrder(), 13);
    }

    // c, x and t always report handled, but c and x change nothing until view mode 1, the
    // oscilloscope, is active.
    TEST_F (EditorTest, ScopeOnlyKeysAreHandledButActOnlyInScopeMode)
    {
        auto& e = openEditor();
        auto& scope = static_cast<IOscilloscopeControls&> (e.oscilloscope);
        const bool split = scope.isSplitView();

        EXPECT_TRUE (press (e, 'c'));
        EXPECT_TRUE (press (e, 'x'));
        EXPECT_FALSE (scope.isSpectralColouring());
        EXPECT_EQ (scope.isSplitView(), split);

        EXPECT_TRUE (press (e, 'v'));
        EXPECT_EQ (e.getViewMode(), 1);
        EXPECT_EQ (e.footerBar.getViewMode(), 1);
        EXPECT_TRUE (press (e, 'c'));
        EXPECT_TRUE (press (e, 'x'));
        EXPECT_TRUE (scope.isSpectralColouring());
        EXPECT_TRUE (e.footerBar.spectralPill.getToggleState());
        EXPECT_NE (scope.isSplitView(), split);
        // The new split state is also written to stored settings.
        EXPECT_EQ (loadSplitView(), !split);

        // With no target curve loaded, the key is still consumed but the pill stays off.
        EXPECT_TRUE (press (e, 't')) << "no target loaded: handled, nothing happens";
        EXPECT_FALSE (e.footerBar.targetPill.getToggleState());
    }

    // With shortcuts disabled, ordinary keys fall through unhandled, but a plain Escape still
    // closes overlays.
    TEST_F (EditorTest, EscapeClosesOverlaysEvenWithShortcutsOff)
    {
        saveKeyboardShortcutsEnabled (false);
        saveUiTheme (ThemeColours::lightTheme);
        auto& e = openEditor();

        EXPECT_FALSE (press (e, 'f'));
        EXPECT_EQ (static_cast<IFftSettings&> (e.spectrum).getFftOrder(), 13);

        e.togglePreferencePanel();
        // Escape discards this unsaved theme choice, so the current theme stays light afterwards.
        e.getPreferencePanel()->themeBox.setSelectedId (2, juce::sendNotificationSync);
        EXPECT_TRUE (press (e, juce::KeyPress::escapeKey));
        EXPECT_EQ (e.getPreferencePanel(), nullptr);
        EXPECT_EQ (ThemeColours::currentTheme, ThemeColours::lightTheme);

        e.toggleCalibrationPanel();
        // Shift+Escape is not handled at all, so the panel stays open.
        EXPECT_FALSE (press (e, juce::KeyPress::escapeKey, shift)) << "only a plain Escape closes";
        EXPECT_NE (e.getCalibrationPanel(), nullptr);
        EXPECT_TRUE (press (e, juce::KeyPress::escapeKey));
        EXPECT_EQ (e.getCalibrationPanel(), nullptr);
        // Closing the calibration panel also removes its backdrop.
        EXPECT_EQ (e.getBackdrop(), nullptr);
    }

    // While a capture is pending, the panel consumes the next key, including Escape. The captured
    // key is stored in uppercase, and it takes effect and is persisted only on save, which also
    // closes the panel.
    TEST_F (EditorTest, KeysTabCaptureTakesTheNextKeyAndSaveMakesItLive)
    {
        auto& e = openEditor();
        e.togglePreferencePanel();
        auto* panel = e.getPreferencePanel();
        panel->startKeyCapture (3); // "Ghost"

        EXPECT_TRUE (press (e, juce::KeyPress::escapeKey)) << "a capture takes Escape too";
        ASSERT_EQ (e.getPreferencePanel(), panel) << "and the panel stays open";
        panel->startKeyCapture (3);
        EXPECT_TRUE (press (e, 'q'));
        EXPECT_EQ (panel->getKeyCode (3), 'Q');

        const bool ghost = e.footerBar.ghostPill.getToggleState();
        EXPECT_FALSE (press (e, 'q')) << "not live before Save";
        panel->save();
        EXPECT_EQ (e.getPreferencePanel(), nullptr);
        EXPECT_TRUE (press (e, 'q'));
        EXPECT_NE (e.footerBar.ghostPill.getToggleState(), ghost);
        EXPECT_EQ ((int) stored ("keyRemap_3"), 'Q');
    }

    // The hint bar's key line and description while the pointer rests on a footer control or on the
    // oscilloscope, at a fraction of its width (MID and SIDE: the icon zone left, the display zone right).
    juce::String hintOver (VornalisAudioProcessorEditor& e, juce::Component& control, float xFraction = 0.05f)
    {
        // The event sits 5 px down from the control's top, at the given fraction of its width.
        const auto at = controltest::eventAt (control, xFraction * (float) control.getWidth(), 5.0f);
        // The oscilloscope listens for its own hover. Footer controls are hovered through the
        // footer bar, which picks the hint from the event's position.
        auto& listener = &control == &e.oscilloscope ? static_cast<juce::MouseListener&> (e.oscilloscope)
                                                     : static_cast<juce::MouseListener&> (e.footerBar);
        listener.mouseEnter (at);
        const auto hint = e.hintBar.getHintKey() + " / " + e.hintBar.getHintDescription();
        // Leaving again clears the hover, so the next case starts from a clean hint.
        listener.mouseExit (at);
        return hint;
    }

    TEST_F (EditorTest, HintsNameTheKeyTheActionHasAfterASaveInTheKeysTab)
    {
        auto& e = openEditor();
        auto& f = e.footerBar;

        struct Case
        {
            juce::Component& control;
            float x;
            int action;
            int newKey;
            const char* defaultHint;
            const char* remappedHint;
        };

        // The primary and secondary pills appear twice: x 0.05 is the mute half, which uses Shift
        // with the key, and x 0.8 is the display half. Both halves share one action index, so
        // remapping action 0 to '7' turns the hints into Shift+7 and 7. Space and Left check that
        // named keys print as words.
        const Case cases[]{
            {f.primaryPill, 0.05f, 0, '7', "CLICK | KEY Shift+1 / Mute / unmute audio",
             "CLICK | KEY Shift+7 / Mute / unmute audio"},
            {f.primaryPill, 0.8f, 0, '7', "CLICK | KEY 1 / Show / hide display", "CLICK | KEY 7 / Show / hide display"},
            {f.secondaryPill, 0.05f, 1, 'K', "CLICK | KEY Shift+2 / Mute / unmute audio",
             "CLICK | KEY Shift+K / Mute / unmute audio"},
            {f.secondaryPill, 0.8f, 1, 'K', "CLICK | KEY 2 / Show / hide display",
             "CLICK | KEY K / Show / hide display"},
            {f.referencePill, 0.05f, 2, 'E', "CLICK | KEY R / Reference overlay (sidechain required)",
             "CLICK | KEY E / Reference overlay (sidechain required)"},
            {f.ghostPill, 0.05f, 3, 'J', "CLICK | KEY G / Show / hide ghost spectrum",
             "CLICK | KEY J / Show / hide ghost spectrum"},
            {f.freezePill, 0.05f, 4, 'Q', "CLICK | KEY Z / Freeze / resume display",
             "CLICK | KEY Q / Freeze / resume display"},
            {f.holdPill, 0.05f, 5, 'L', "CLICK | KEY H / Infinite peak hold", "CLICK | KEY L / Infinite peak hold"},
            {f.channelModePill, 0.05f, 6, juce::KeyPress::spaceKey, "CLICK | KEY Tab / M/S  |  L/R  |  Transient",
             "CLICK | KEY Space / M/S  |  L/R  |  Transient"},
            {f.targetPill, 0.05f, 12, 'U', "CLICK | KEY T / Show / hide target curve",
             "CLICK | KEY U / Show / hide target curve"},
            {f.viewModePill, 0.05f, 14, 'B', "CLICK | KEY V / Spectrum  |  Oscilloscope",
             "CLICK | KEY B / Spectrum  |  Oscilloscope"},
            {f.spectralPill, 0.05f, 15, juce::KeyPress::leftKey, "CLICK | KEY C / Spectral coloring on waveform",
             "CLICK | KEY Left / Spectral coloring on waveform"},
            {e.oscilloscope, 0.5f, 16, 'Y', "KEY | SCROLL / X: Split  |  Wheel: Zoom",
             "KEY | SCROLL / Y: Split  |  Wheel: Zoom"},
        };

        for (const auto& c : cases)
            EXPECT_EQ (hintOver (e, c.control, c.x), c.defaultHint);

        e.togglePreferencePanel();
        auto* panel = e.getPreferencePanel();
        // Captures run one after another in the same panel, and a single save below commits them
        // all.
        for (const auto& c : cases)
        {
            panel->startKeyCapture (c.action);
            press (e, c.newKey);
        }
        panel->save();

        for (const auto& c : cases)
            EXPECT_EQ (hintOver (e, c.control, c.x), c.remappedHint) << ShortcutMap::getActionName (c.action);

        // Freeze (action 4) now sits on Q, and pressing it freezes the spectrum.
        EXPECT_TRUE (press (e, 'q'));
        EXPECT_TRUE (static_cast<ISpectrumControls&> (e.spectrum).isFrozen()) << "the named key is the live one";
    }

    // An action whose key is also held by a lower-indexed action is shadowed, so its hint names no
    // key and just says CLICK.
    TEST_F (EditorTest, HintsNameNoKeyForAShadowedActionOrWithShortcutsOff)
    {
        auto& e = openEditor();
        auto& f = e.footerBar;
        // Lowercase 'z' still collides with Freeze's Z.
        e.shortcuts.keyCodes[ShortcutMap::holdIndex] = 'z';      // Freeze, lower, keeps Z
        e.shortcuts.keyCodes[ShortcutMap::splitViewIndex] = 'C'; // Spectral Color, lower, keeps C
        // Primary keeps 1 and Shift+1, so both secondary halves lose their key.
        e.shortcuts.keyCodes[ShortcutMap::secondaryIndex] = '1'; // Primary keeps 1, with and without Shift

        EXPECT_EQ (hintOver (e, f.freezePill), "CLICK | KEY Z / Freeze / resume display");
        EXPECT_EQ (hintOver (e, f.holdPill), "CLICK / Infinite peak hold");
        EXPECT_EQ (hintOver (e, f.spectralPill), "CLICK | KEY C / Spectral coloring on waveform");
        // Split View is shadowed by Spectral Color, so the oscilloscope hint drops its KEY part.
        EXPECT_EQ (hintOver (e, e.oscilloscope, 0.5f), "SCROLL / Wheel: Zoom");
        EXPECT_EQ (hintOver (e, f.primaryPill, 0.05f), "CLICK | KEY Shift+1 / Mute / unmute audio");
        EXPECT_EQ (hintOver (e, f.secondaryPill, 0.05f), "CLICK / Mute / unmute audio");
        EXPECT_EQ (hintOver (e, f.secondaryPill, 0.8f), "CLICK / Show / hide display");

        // Split View is back on X, which isolates the effect of the shortcuts setting.
        e.shortcuts.keyCodes[ShortcutMap::splitViewIndex] = 'X';
        saveKeyboardShortcutsEnabled (false);
        EXPECT_EQ (hintOver (e, f.freezePill), "CLICK / Freeze / resume display");
        EXPECT_EQ (hintOver (e, f.primaryPill, 0.8f), "CLICK / Show / hide display");
        EXPECT_EQ (hintOver (e, e.oscilloscope, 0.5f), "SCROLL / Wheel: Zoom");

        // The same editor shows the key again once the setting is re-enabled.
        saveKeyboardShortcutsEnabled (true);
        EXPECT_EQ (hintOver (e, e.oscilloscope, 0.5f), "KEY | SCROLL / X: Split  |  Wheel: Zoom");
    }

    // A lone Ctrl press turns the reference off only after a sidechain enabled REF and 'r' turned
    // it on, and releasing Ctrl does nothing.
    TEST_F (EditorTest, CtrlPressFlipsTheReferenceOnlyWithASidechain)
    {
        auto& e = openEditor();
        // A lone Ctrl goes to the editor with the keyboard focus.
        controltest::DesktopHost host (e, e.getWidth(), e.getHeight());
        e.grabKeyboardFocus();
        ASSERT_TRUE (pumpUntil ([&e] { return e.hasKeyboardFocus (false); }));
        e.modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
        e.modifierKeysChanged (juce::ModifierKeys());
        EXPECT_FALSE (processor.referenceListen.load()) << "no sidechain";

        processor.sidechainPresent = true;
        // One timer tick polls sidechainPresent and enables the REF pill. Before that tick, 'r'
        // would have no sidechain to act on.
        e.runTimerTick(); // the poll enables REF
        EXPECT_TRUE (press (e, 'r'));
        EXPECT_TRUE (processor.referenceListen.load());
        EXPECT_TRUE (e.footerBar.referencePill.getToggleState());

        e.modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
        EXPECT_FALSE (processor.referenceListen.load());
        e.modifierKeysChanged (juce::ModifierKeys());
        EXPECT_FALSE (processor.referenceListen.load()) << "releasing Ctrl does nothing";
        EXPECT_FALSE (e.footerBar.referencePill.getToggleState());
    }
} // namespace

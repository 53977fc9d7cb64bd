// Keys and clicks given through the X server, where the keyboard focus decides who gets them.
#include "EditorTestSupport.h"

#include "editor/FieldTabOrder.h"
#include "engine/ParameterLayout.h"
#include "support/XTestInput.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>

namespace
{
    // The real editor with real input; every window of the test is on the screen at once.
    class EditorFocusTest : public EditorTest
    {
    protected:
        void SetUp() override
        {
            EditorTest::SetUp();

            if (!input.isAvailable())
            {
                // With a display (the test command always gives one) these tests must run, not pass unseen.
                ASSERT_EQ (std::getenv ("DISPLAY"), nullptr) << "the display has no XTest, or another test kept it";
                GTEST_SKIP() << "no X display";
            }
        }

        void TearDown() override
        {
            if (editor != nullptr)
                editor->removeFromDesktop();

            EditorTest::TearDown();
        }

        /** Shows the component as a borderless window at topLeft and gives the editor in it the focus. */
        static void showWithFocus (juce::Component& window, juce::Component& focusTarget, juce::Point<int> topLeft)
        {
            window.setTopLeftPosition (topLeft);
            window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
            window.setVisible (true);
            const auto centre = window.getLocalBounds().getCentre();
            ASSERT_TRUE (pumpFor ([&] { return window.getPeer()->contains (centre, true); }));
            focusTarget.grabKeyboardFocus();
            ASSERT_TRUE (pumpFor ([&] { return focusTarget.hasKeyboardFocus (false); }));
        }

        static juce::Point<int> centreOf (juce::Component& c) { return c.getScreenBounds().getCentre(); }

        /** A real click, after which JUCE has seen the button go up. */
        void clickAndWait (juce::Component& c)
        {
            input.moveTo (centreOf (c));
            ASSERT_TRUE (pumpFor ([&] { return c.isMouseOver (true); }));
            input.pressButton();
            ASSERT_TRUE (pumpFor ([] { return juce::ModifierKeys::currentModifiers.isLeftButtonDown(); }));
            input.releaseButton();
            ASSERT_TRUE (pumpFor ([] { return !juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown(); }));
        }

        /** Puts the editor into a window that wants the focus for itself, as the standalone application's
            does, where twm leaves it; the pointer rests over it, so twm gives it the focus. */
        void showInWindow (juce::DocumentWindow& window, juce::Component& content)
        {
            window.setContentNonOwned (&content, true);
            const juce::Point<int> topLeft (120, 120);
            window.setTopLeftPosition (topLeft);
            window.setVisible (true);
            // Where the window fit has undone the manager's shift by its frame: nothing moves under the pointer.
            ASSERT_TRUE (pumpFor (
                [&]
                { return input.getClientOrigin (*window.getPeer()) == topLeft && window.getPosition() == topLeft; }));
            input.moveTo (window.getScreenBounds().getCentre());
            ASSERT_TRUE (pumpFor ([&] { return window.hasKeyboardFocus (true); }));
        }

        /** The item with this text in the popup menu on the screen; nullptr while none shows it. */
        static juce::Component* menuItem (const juce::String& text)
        {
            auto& desktop = juce::Desktop::getInstance();

            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* menu = desktop.getComponent (i); menu->isShowing() && menu->getName() == "menu")
                    for (auto* item : menu->getChildren())
                        if (auto* handler = item->getAccessibilityHandler();
                            handler != nullptr && handler->getTitle() == text)
                            return item;

            return nullptr;
        }

        static bool isAnyMenuShowing()
        {
            auto& desktop = juce::Desktop::getInstance();

            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (desktop.getComponent (i)->getName() == "menu")
                    return true;

            return false;
        }

        /** Whether the two traces show; the digit keys '1' and '2' flip them. */
        static std::pair<bool, bool> traceStates (VornalisAudioProcessorEditor& e)
        {
            return {e.footerBar.primaryPill.getToggleState(), e.footerBar.secondaryPill.getToggleState()};
        }

        XTestInput input;
    };

    TEST_F (EditorFocusTest, KeysTabAssignsEveryKeyIncludingReturnSpaceArrowsAndTab)
    {
        auto& e = openEditor();
        showWithFocus (e, e, {0, 0});
        e.togglePreferencePanel();
        auto* panel = e.getPreferencePanel();
        panel->showTab (PreferencePanel::keysTab);

        struct Case
        {
            const char* xKey;
            int code;
        };

        const Case cases[]{{"Return", juce::KeyPress::returnKey},
                           {"space", juce::KeyPress::spaceKey},
                           {"Up", juce::KeyPress::upKey},
                           {"Tab", juce::KeyPress::tabKey}};
        int row = 0;

        for (const auto& c : cases)
        {
            auto& button = panel->keyRows[(size_t) row].keyButton;
            clickAndWait (button);
            ASSERT_EQ (panel->getCaptureIndex(), row) << c.xKey;
            ASSERT_TRUE (button.hasKeyboardFocus (false)) << c.xKey;

            input.tap (c.xKey);
            EXPECT_TRUE (pumpFor ([&] { return panel->getKeyCode (row) == c.code; }, 3000)) << c.xKey;
            EXPECT_EQ (panel->getCaptureIndex(), -1) << c.xKey << ": the capture ended with the key";
            EXPECT_EQ (button.getButtonText(), PreferencePanel::getKeyName (c.code)) << c.xKey;
            ++row;
        }
    }

    TEST_F (EditorFocusTest, EscapeInAReferenceLabelFieldClosesThePanel)
    {
        auto& e = openEditor();
        showWithFocus (e, e, {0, 0});
        const auto label = static_cast<IReferenceLineSettings&> (e.spectrum).getLineLabel (0);
        e.togglePreferencePanel();
        auto* panel = e.getPreferencePanel();
        panel->showTab (PreferencePanel::refLinesTab);
        auto& field = panel->refLineLabelEditors[0];

        clickAndWait (field);
        ASSERT_TRUE (pumpFor ([&] { return field.hasKeyboardFocus (false); }));
        input.tap ("x");
        ASSERT_TRUE (pumpFor ([&] { return field.getText() != label; })) << "typing reaches the field";

        input.tap ("Escape");
        EXPECT_TRUE (pumpFor ([&] { return e.getPreferencePanel() == nullptr; }, 3000));
        EXPECT_EQ (static_cast<IReferenceLineSettings&> (e.spectrum).getLineLabel (0), label) << "and cancels";
    }

    TEST_F (EditorFocusTest, LoneCtrlReachesTheFocusedEditorWhateverIsUnderThePointer)
    {
        VornalisAudioProcessor otherProcessor;
        otherProcessor.analytics.reset();
        auto& focused = openEditor();
        VornalisAudioProcessorEditor other (otherProcessor);

        for (auto* p : {&processor, &otherProcessor})
            p->sidechainPresent = true;

        focused.runTimerTick(); // the sidechain poll enables REF
        other.runTimerTick();
        showWithFocus (other, other, {780, 440});
        showWithFocus (focused, focused, {0, 0}); // the focus ends here
        focused.togglePreferencePanel();
        auto& slider = focused.getPreferencePanel()->brightnessSlider;

        struct Case
        {
            const char* name;
            juce::Component* underPointer;
            juce::Point<int> position;
        };

        const Case cases[]{
            {"a slider of the focused editor", &slider, centreOf (slider)},
            {"another editor", &other, other.getScreenBounds().getBottomRight() - juce::Point<int> (300, 250)}};

        for (const auto& c : cases)
        {
            input.moveTo (c.position);
            ASSERT_TRUE (pumpFor ([&] { return c.underPointer->isMouseOver (true); })) << c.name;
            ASSERT_TRUE (focused.hasKeyboardFocus (true)) << c.name;
            const bool focusedBefore = processor.referenceListen.load();
            const bool otherBefore = otherProcessor.referenceListen.load();

            input.keyDown ("Control_L");
            EXPECT_TRUE (pumpFor ([&] { return processor.referenceListen.load() != focusedBefore; }, 3000)) << c.name;
            input.keyUp ("Control_L");
            ASSERT_TRUE (pumpFor ([] { return !juce::ModifierKeys::currentModifiers.isCtrlDown(); })) << c.name;
            EXPECT_EQ (otherProcessor.referenceListen.load(), otherBefore) << c.name << ": only the focused editor";
        }

        other.removeFromDesktop();
    }

    TEST_F (EditorFocusTest, EditorTakesTheFocusWhenShownAndWhenAnOverlayCloses)
    {
        auto& e = openEditor();
        // A window that wants the focus for itself, as the standalone application's does.
        juce::DocumentWindow window ("Vornalis", juce::Colours::black, juce::DocumentWindow::closeButton);
        window.setContentNonOwned (&e, true);
        window.setTopLeftPosition (120, 120);
        window.setVisible (true);
        ASSERT_TRUE (pumpFor ([&] { return input.isViewable (*window.getPeer()); }));
        // The pointer rests over the new window, as after a launch from a menu: twm gives it the focus.
        input.moveTo (window.getScreenBounds().getCentre());
        ASSERT_TRUE (pumpFor ([&] { return window.hasKeyboardFocus (true); }));

        input.tap ("v");
        EXPECT_TRUE (pumpFor ([&] { return e.getViewMode() == 1; }, 3000)) << "the first key works, without a click";

        e.togglePreferencePanel();
        clickAndWait (*e.getPreferencePanel()->cancelPill);
        ASSERT_EQ (e.getPreferencePanel(), nullptr);
        EXPECT_TRUE (pumpFor ([&] { return e.hasKeyboardFocus (false); }, 3000)) << "back from the closed overlay";

        window.clearContentComponent();
    }

    // Under twm a window is left while the pointer is on a popup menu (the help menu's "Test Signal..."),
    // and is activated again when the pointer comes back; a click made at once is handled before that
    // activation, which hands the focus back to what had it when the window was left.
    TEST_F (EditorFocusTest, FieldClickedBeforeTheWindowIsActiveAgainTakesTheTypedValue)
    {
        auto& e = openEditor();
        juce::DocumentWindow window ("Vornalis", juce::Colours::black, juce::DocumentWindow::closeButton);
        showInWindow (window, e);

        const auto parameter = [this] (const char* id)
        { return juce::String (processor.apvts.getRawParameterValue (id)->load(), 1); };
        const auto slider = [] (juce::Slider& s) { return juce::String (s.getValue(), 1); };
        auto& lines = static_cast<IReferenceLineSettings&> (e.spectrum);

        struct Case
        {
            const char* name;
            // Opens what holds the field; a slider's value box opens its text field with the click.
            std::function<juce::Component*()> field;
            // Typed at once, the keys are handled right after the activation; otherwise once the box is open.
            bool typedAtOnce;
            const char* typed;
            std::function<juce::String()> read;
            const char* expected;
        };

        const Case cases[]{
            {"Freq", [&] { return valueBoxOf (calibrationOf (e).freqSlider); }, false, "250",
             [&] { return parameter (ParamIds::testSignalFreq); }, "250.0"},
            {"Freq again", [&] { return valueBoxOf (calibrationOf (e).freqSlider); }, true, "4400",
             [&] { return parameter (ParamIds::testSignalFreq); }, "4400.0"},
            {"Freq a third time", [&] { return valueBoxOf (calibrationOf (e).freqSlider); }, true, "60",
             [&] { return parameter (ParamIds::testSignalFreq); }, "60.0"},
            {"Level", [&] { return valueBoxOf (calibrationOf (e).levelSlider); }, true, "-24",
             [&] { return parameter (ParamIds::testSignalLevelDb); }, "-24.0"},
            {"Sweep",
             [&]
             {
                 auto& panel = calibrationOf (e);
                 panel.typeBox.setSelectedItemIndex (1, juce::sendNotificationSync); // the sweep's rate is editable
                 return valueBoxOf (panel.sweepSlider);
             },
             false, "30", [&] { return parameter (ParamIds::testSignalSweepRate); }, "30.0"},
            {"Brightness", [&] { return valueBoxOf (preferencesOn (e, PreferencePanel::lookTab).brightnessSlider); },
             true, "1.5", [&] { return slider (e.getPreferencePanel()->brightnessSlider); }, "1.5"},
            {"Trans Len", [&] { return valueBoxOf (preferencesOn (e, PreferencePanel::spectrumTab).transientSlider); },
             false, "2.5", [&] { return parameter (ParamIds::transientLength); }, "2.5"},
            {"Min dB", [&] { return valueBoxOf (preferencesOn (e, PreferencePanel::spectrumTab).minDbSlider); }, true,
             "-90", [&] { return slider (e.getPreferencePanel()->minDbSlider); }, "-90.0"},
            {"Max Hz", [&] { return valueBoxOf (preferencesOn (e, PreferencePanel::spectrumTab).maxFrequencySlider); },
             false, "16000", [&] { return slider (e.getPreferencePanel()->maxFrequencySlider); }, "16000.0"},
            {"Reference line dB",
             [&] { return valueBoxOf (preferencesOn (e, PreferencePanel::refLinesTab).refLineSliders[0]); }, true,
             "-20", [&] { return juce::String (lines.getLineAnchorDb (0), 1); }, "-20.0"},
            // Plain text fields, where the typed text goes after the label's.
            {"Reference line label",
             [&] { return &preferencesOn (e, PreferencePanel::refLinesTab).refLineLabelEditors[0]; }, true, "250",
             [&] { return lines.getLineLabel (0).getLastCharacters (3); }, "250"},
            {"Another reference line label",
             [&] { return &preferencesOn (e, PreferencePanel::refLinesTab).refLineLabelEditors[1]; }, false, "440",
             [&] { return lines.getLineLabel (1).getLastCharacters (3); }, "440"},
        };

        for (const auto& c : cases)
        {
            auto* field = c.field();
            ASSERT_NE (field, nullptr) << c.name;
            ASSERT_NE (c.read(), c.expected) << c.name << ": the typed value is a new one";
            e.grabKeyboardFocus();
            const auto tracesBefore = traceStates (e);
            // The pointer off the field, on to the bare corner of its panel; once JUCE has seen it there, it has
            // handled every event before, so the focus changes below are not read against a later state.
            auto* panel = field->getParentComponent();

            while (panel->getParentComponent() != &e.getContentRoot())
                panel = panel->getParentComponent();

            const juce::Point<int> corner (3, 3);
            ASSERT_EQ (panel->getComponentAt (corner), panel) << c.name;
            input.moveTo (panel->localPointToGlobal (corner));
            ASSERT_TRUE (pumpFor ([&] { return panel->isMouseOver (false) && e.hasKeyboardFocus (false); })) << c.name;

            // JUCE sees the window left, as when the pointer is on the help menu.
            input.giveFocusAway();
            ASSERT_TRUE (pumpFor ([] { return juce::Component::getCurrentlyFocusedComponent() == nullptr; })) << c.name;
            // Near the right end, past any text: the caret goes after a label's text.
            const auto bounds = field->getScreenBounds();
            input.moveTo ({bounds.getRight() - 6, bounds.getCentreY()});
            input.pressButton();
            input.releaseButton();
            auto* box = dynamic_cast<juce::Label*> (field);

            if (c.typedAtOnce)
            {
                // The window manager's activation, after the click: JUCE handles the click, the activation
                // and the keys in one go.
                input.giveFocusTo (*window.getPeer());
            }
            else
            {
                // The click's own request for the focus activates the window, once the click is handled.
                ASSERT_TRUE (pumpFor (
                    [&] {
                        return juce::Component::getCurrentlyFocusedComponent() != nullptr &&
                               (box == nullptr || box->isBeingEdited());
                    }))
                    << c.name;
            }

            input.type (c.typed);
            input.tap ("Return");
            EXPECT_TRUE (pumpFor ([&] { return c.read() == c.expected; }, 3000))
                << c.name << ": typed " << c.typed << ", holds " << c.read();
            EXPECT_TRUE (box == nullptr || !box->isBeingEdited()) << c.name << ": Return closed the box";
            EXPECT_EQ (traceStates (e), tracesBefore) << c.name << ": no key reached the shortcuts";
        }

        window.clearContentComponent();
    }

    // Whether two text fields show the same first characters where they start: a field scrolled along its text
    // shows other pixels there.
    bool startTheSame (juce::TextEditor& a, juce::TextEditor& b, const juce::String& firstCharacters)
    {
        const juce::Rectangle<int> start (
            0, 0, a.getLeftIndent() + juce::roundToInt (a.getFont().getStringWidthFloat (firstCharacters)),
            a.getHeight());
        const auto one = a.createComponentSnapshot (start, true, 1.0f);
        const auto other = b.createComponentSnapshot (start, true, 1.0f);

        for (int y = 0; y < start.getHeight(); ++y)
            for (int x = 0; x < start.getWidth(); ++x)
                if (one.getPixelAt (x, y) != other.getPixelAt (x, y))
                    return false;

        return true;
    }

    // A reference line's label longer than its field shows from its start once the edit ends, whichever way it
    // ends, as a label that fits does; the label keeps every character typed.
    TEST_F (EditorFocusTest, LongReferenceLabelShowsFromItsStartOnceTheEditEnds)
    {
        auto& e = openEditor();
        juce::DocumentWindow window ("Vornalis", juce::Colours::black, juce::DocumentWindow::closeButton);
        showInWindow (window, e);
        auto& panel = preferencesOn (e, PreferencePanel::refLinesTab);
        auto& field = panel.refLineLabelEditors[0];
        auto& fitting = panel.refLineLabelEditors[1];
        const auto label = [&e] { return static_cast<IReferenceLineSettings&> (e.spectrum).getLineLabel (0); };
        const juce::String typed ("Pink Reference Line");
        ASSERT_EQ (fitting.getText(), "Pink");
        ASSERT_GT (field.getFont().getStringWidthFloat (typed), (float) field.getWidth());

        struct Case
        {
            const char* name;
            std::function<void()> midway; // between the first and the second half of the typing
            std::function<void()> end;
        };

        const auto nothing = [] {};
        const auto returnKey = [&] { input.tap ("Return"); };
        const Case cases[]{
            {"Return", nothing, returnKey},
            {"Tab", nothing, [&] { input.tap ("Tab"); }},
            {"a click into another field", nothing, [&] { clickAndWait (panel.refLineLabelEditors[3]); }},
            {"another tab and back", nothing,
             [&]
             {
                 clickAndWait (*panel.tabPills[PreferencePanel::lookTab]);
                 clickAndWait (*panel.tabPills[PreferencePanel::refLinesTab]);
             }},
            // The window left (the pointer off it, under twm) and activated again: the edit goes on.
            {"Return after the window was left midway",
             [&]
             {
                 input.giveFocusAway();
                 ASSERT_TRUE (pumpFor ([] { return juce::Component::getCurrentlyFocusedComponent() == nullptr; }));
                 input.giveFocusTo (*window.getPeer());
                 ASSERT_TRUE (pumpFor ([&] { return field.hasKeyboardFocus (false); }));
             },
             returnKey},
        };

        for (const auto& c : cases)
        {
            clickAndWait (field);
            ASSERT_TRUE (pumpFor ([&] { return field.hasKeyboardFocus (false); })) << c.name;
            input.keyDown ("Control_L");
            input.tap ("a");
            input.keyUp ("Control_L");
            const auto half = typed.length() / 2;
            input.type (typed.substring (0, half));
            ASSERT_TRUE (pumpFor ([&] { return label() == typed.substring (0, half); })) << c.name;
            c.midway();
            input.type (typed.substring (half));
            ASSERT_TRUE (pumpFor ([&] { return label() == typed; })) << c.name << ": typed, holds " << label();

            c.end();
            EXPECT_TRUE (pumpFor ([&] { return !field.hasKeyboardFocus (false); }, 3000))
                << c.name << ": the edit ended";
            EXPECT_TRUE (pumpFor ([&] { return startTheSame (field, fitting, "Pin"); }, 3000))
                << c.name << ": the label shows from its start";
            EXPECT_EQ (label(), typed) << c.name;

            if (auto* open = FieldTabOrder::getFocusedField (e))
                FieldTabOrder::commit (*open);

            e.grabKeyboardFocus();
            ASSERT_TRUE (pumpFor ([&] { return e.hasKeyboardFocus (false); })) << c.name;
        }

        window.clearContentComponent();
    }

    // A click on an item of a popup menu chooses it and closes the menu also when made as soon as the menu
    // shows; the value box clicked next (the Type list lies over the Level box) then takes the typed value.
    TEST_F (EditorFocusTest, ValueBoxClickedAfterAChoiceInAPopupMenuTakesTheTypedValue)
    {
        auto& e = openEditor();
        juce::DocumentWindow window ("Vornalis", juce::Colours::black, juce::DocumentWindow::closeButton);
        showInWindow (window, e);

        // The panel's backdrop covers the header's pills.
        const auto withoutPanel = [&e] (juce::Component& pill) -> juce::Component&
        {
            if (e.getCalibrationPanel() != nullptr)
                e.toggleCalibrationPanel();

            return pill;
        };
        const auto parameter = [this] (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); };

        struct Case
        {
            const char* name;
            std::function<juce::Component&()> opener;
            const char* item;
            std::function<bool()> chosen;
            std::function<juce::Slider&()> slider;
            const char* parameter;
            float value;
        };

        const Case cases[]{
            {"the Type list", [&]() -> juce::Component& { return calibrationOf (e).typeBox; }, "Pink Noise",
             [&] { return calibrationOf (e).typeBox.getText() == "Pink Noise"; },
             [&]() -> juce::Slider& { return calibrationOf (e).levelSlider; }, ParamIds::testSignalLevelDb, -20.0f},
            {"the Type list again", [&]() -> juce::Component& { return calibrationOf (e).typeBox; }, "White Noise",
             [&] { return calibrationOf (e).typeBox.getText() == "White Noise"; },
             [&]() -> juce::Slider& { return calibrationOf (e).levelSlider; }, ParamIds::testSignalLevelDb, -30.0f},
            {"the help menu", [&]() -> juce::Component& { return withoutPanel (e.headerBar->getHelpPill()); },
             "Test Signal...", [&] { return e.getCalibrationPanel() != nullptr; },
             [&]() -> juce::Slider& { return calibrationOf (e).freqSlider; }, ParamIds::testSignalFreq, 300.0f},
            {"the preset menu", [&]() -> juce::Component& { return withoutPanel (e.headerBar->getPresetPill()); },
             "Init", [&] { return !e.presetManager.isModified(); },
             [&]() -> juce::Slider& { return calibrationOf (e).levelSlider; }, ParamIds::testSignalLevelDb, -10.0f},
        };

        // Each round types new values; a click lost on the menu shows in every round.
        for (int round = 0; round < 3; ++round)
        {
            for (const auto& c : cases)
            {
                clickAndWait (c.opener());
                juce::Component* item = nullptr;
                ASSERT_TRUE (pumpFor (
                    [&] { return (item = menuItem (c.item)) != nullptr && input.isViewable (*item->getPeer()); }))
                    << c.name;
                input.moveTo (centreOf (*item));
                ASSERT_TRUE (pumpFor ([&] { return item->isMouseOver (true); })) << c.name;
                input.pressButton();
                input.releaseButton();
                EXPECT_TRUE (pumpFor ([&] { return !isAnyMenuShowing() && c.chosen(); }, 3000))
                    << c.name << ", round " << round << ": the click chose " << c.item;

                const auto value = c.value - (float) round;
                input.click (centreOf (*valueBoxOf (c.slider())));
                input.type (juce::String (juce::roundToInt (value)));
                input.tap ("Return");
                EXPECT_TRUE (pumpFor ([&] { return std::abs (parameter (c.parameter) - value) < 0.01f; }, 3000))
                    << c.name << ", round " << round << ": typed " << value << ", holds " << parameter (c.parameter);
                EXPECT_FALSE (isAnyMenuShowing()) << c.name << ", round " << round << ": Return opened a list";

                juce::PopupMenu::dismissAllActiveMenus();
                ASSERT_TRUE (pumpFor ([] { return !isAnyMenuShowing(); })) << c.name;
            }
        }

        window.clearContentComponent();
    }

    // What a text field or a value box leaves of the keys reaches the editor's key listener; none of them is a
    // shortcut there (Tab is "Cycle Mode", Ctrl flips the reference). Tab takes the typed value and moves to the
    // next field of the panel, past the last one it leaves the field; Shift+Tab goes back.
    TEST_F (EditorFocusTest, NoKeyTypedIntoAFieldFiresAShortcutAndTabMovesToTheNextField)
    {
        auto& e = openEditor();
        juce::DocumentWindow window ("Vornalis", juce::Colours::black, juce::DocumentWindow::closeButton);
        showInWindow (window, e);
        processor.sidechainPresent = true;
        e.runTimerTick(); // the sidechain poll: a press of Ctrl flips the reference

        const auto freqBox = [&] { return valueBoxOf (calibrationOf (e).freqSlider); };
        const auto levelBox = [&] { return valueBoxOf (calibrationOf (e).levelSlider); };
        const auto labelField = [&] (size_t line) -> juce::Component*
        { return &preferencesOn (e, PreferencePanel::refLinesTab).refLineLabelEditors[line]; };
        // A reference line's level box, left of its label field.
        const auto lineLevelBox = [&] (size_t line)
        { return valueBoxOf (preferencesOn (e, PreferencePanel::refLinesTab).refLineSliders[line]); };
        const auto value = [this] (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); };
        const auto isFreq = [&] (float v) { return std::abs (value (ParamIds::testSignalFreq) - v) < 0.01f; };
        const auto isLevel = [&] (float v) { return std::abs (value (ParamIds::testSignalLevelDb) - v) < 0.01f; };
        const auto label = [&e] (int line)
        { return static_cast<IReferenceLineSettings&> (e.spectrum).getLineLabel (line); };
        // Where the focus went from the field: into another field (a value box opens), or back to the editor.
        const auto opened = [] (juce::Label* box)
        { return box->isBeingEdited() && box->getCurrentTextEditor()->hasKeyboardFocus (false); };
        const auto closed = [] (juce::Component* box) { return !static_cast<juce::Label*> (box)->isBeingEdited(); };
        const auto left = [&e] (juce::Component* field)
        {
            return FieldTabOrder::getFocusedField (e) == nullptr && e.hasKeyboardFocus (false) &&
                   !field->hasKeyboardFocus (true);
        };
        const auto tab = [this] { input.tap ("Tab"); };
        const auto shiftTab = [this]
        {
            input.keyDown ("Shift_L");
            input.tap ("Tab");
            input.keyUp ("Shift_L");
        };
        float levelBefore = 0.0f;

        struct Case
        {
            const char* name;
            std::function<juce::Component*()> field;
            const char* typed;
            std::function<void()> keys;
            std::function<bool (juce::Component* field)> done;
        };

        const Case cases[]{
            {"Tab in the Freq box", freqBox, "250", tab,
             [&] (auto*) { return isFreq (250.0f) && opened (levelBox()); }},
            // The Sweep box is off for a sine.
            {"Tab in the panel's last value box", levelBox, "-12", tab,
             [&] (auto* box) { return isLevel (-12.0f) && left (box); }},
            {"Shift+Tab in the Level box", levelBox, "-30", shiftTab,
             [&] (auto*) { return isLevel (-30.0f) && opened (freqBox()); }},
            {"Shift+Tab in the panel's first value box", freqBox, "300", shiftTab,
             [&] (auto* box) { return isFreq (300.0f) && left (box); }},
            {"Escape in a value box", levelBox, "-40", [this] { input.tap ("Escape"); },
             [&] (auto* box) { return closed (box) && isLevel (levelBefore) && e.getCalibrationPanel() != nullptr; }},
            {"the arrow keys in a value box", freqBox, "70",
             [this]
             {
                 for (auto* key : {"Left", "5", "Up", "1", "Down", "Left", "Right", "Return"})
                     input.tap (key);
             },
             [&] (auto* box) { return closed (box) && isFreq (1750.0f); }},
            {"Ctrl in a value box", freqBox, "",
             [this]
             {
                 // JUCE hands a lone Ctrl on with the mouse move it sends after it: held until a move is seen.
                 input.keyDown ("Control_L");
                 const auto nudged = juce::Desktop::getMousePosition() - juce::Point<int> (2, 0);
                 input.moveTo (nudged);
                 pumpFor (
                     [&] {
                         return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt() ==
                                nudged;
                     });
                 input.keyUp ("Control_L");
                 input.tap ("Escape");
             },
             closed},
            {"Tab in a reference line's label field", [&] { return labelField (1); }, "x", tab,
             [&] (auto*) { return label (1).endsWith ("x") && opened (lineLevelBox (2)); }},
            {"Shift+Tab in a reference line's label field", [&] { return labelField (2); }, "y", shiftTab,
             [&] (auto*) { return label (2).endsWith ("y") && opened (lineLevelBox (2)); }},
            {"Tab in the panel's last label field", [&] { return labelField (3); }, "z", tab,
             [&] (auto* field) { return label (3).endsWith ("z") && left (field); }},
        };

        for (const auto& c : cases)
        {
            auto* field = c.field();
            const auto mode = e.footerBar.channelModePill.getSelectedIndex();
            const auto traces = traceStates (e);
            const auto reference = processor.referenceListen.load();
            levelBefore = value (ParamIds::testSignalLevelDb);

            // Near the right end, past any text: the caret goes after a label's text; a value box selects all.
            const auto bounds = field->getScreenBounds();
            input.moveTo ({bounds.getRight() - 6, bounds.getCentreY()});
            ASSERT_TRUE (pumpFor ([&] { return field->isMouseOver (true); })) << c.name;
            input.pressButton();
            input.releaseButton();
            ASSERT_TRUE (pumpFor ([&] { return FieldTabOrder::getFocusedField (e) != nullptr; })) << c.name;

            input.type (c.typed);
            c.keys();
            EXPECT_TRUE (pumpFor ([&] { return c.done (field); }, 3000)) << c.name;
            EXPECT_EQ (e.footerBar.channelModePill.getSelectedIndex(), mode) << c.name << ": the channel mode stays";
            EXPECT_EQ (traceStates (e), traces) << c.name << ": the traces stay";
            EXPECT_EQ (processor.referenceListen.load(), reference) << c.name << ": the reference stays";

            // No field stays open for the next row.
            if (auto* open = FieldTabOrder::getFocusedField (e))
                FieldTabOrder::commit (*open);

            e.grabKeyboardFocus();
            ASSERT_TRUE (pumpFor ([&] { return e.hasKeyboardFocus (false); })) << c.name;
        }

        window.clearContentComponent();
    }
} // namespace

// Keys and clicks given through the X server, where the keyboard focus decides who gets them.
#include "EditorTestSupport.h"

#include "support/XTestInput.h"

#include <cstdlib>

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

        XTestInput input;
    };

    TEST_F (EditorFocusTest, KeysTabAssignsEveryKeyIncludingReturnSpaceAndArrows)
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

        const Case cases[]{
            {"Return", juce::KeyPress::returnKey}, {"space", juce::KeyPress::spaceKey}, {"Up", juce::KeyPress::upKey}};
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
} // namespace

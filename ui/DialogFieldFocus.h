#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Gives a dialog's text field the keyboard focus once the dialog's window is on the screen, so that
    a name typed at once goes into it. JUCE hands a new modal window the focus as it enters its modal
    state, before the window manager shows it, when nothing can take it; afterwards the window's
    activation gave it to a button or to the window itself, and under a manager whose focus follows
    the pointer (twm) no activation came at all. Message thread only.
*/
class DialogFieldFocus final : private juce::Timer,
                               private juce::ComponentListener,
                               private juce::MouseListener,
                               private juce::KeyListener,
                               private juce::TextEditor::Listener
{
public:
    /** Asks for the window's focus once, as soon as the window can have it, and then keeps the focus
        on the field while the window has it, until the user clicks, types or edits in the dialog, the
        dialog goes, or a few seconds pass. The watcher deletes itself then. The field also comes
        first where JUCE itself picks a control to focus in the dialog. */
    static void giveWhenShown (juce::Component& dialog, juce::TextEditor& field);

    /** The same for the file-name box of the file chooser that juce::FileChooser::launchAsync has just
        opened; nothing when the chooser is the system's own (another program's window). */
    static void giveFileChooserNameBoxWhenShown();

    ~DialogFieldFocus() override;

private:
    static constexpr int attemptIntervalMs = 20;
    static constexpr int showWithinMs = 10000;
    static constexpr int watchMs = 3000;

    DialogFieldFocus (juce::Component& dialog, juce::TextEditor& field);

    void timerCallback() override;
    void componentBeingDeleted (juce::Component& component) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void textEditorTextChanged (juce::TextEditor&) override;

    juce::Component::SafePointer<juce::Component> dialog;
    juce::Component::SafePointer<juce::TextEditor> field;
    juce::uint32 startMs;
    const bool dialogWantedFocus;
    bool windowFocused = false;
    bool userTookOver = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogFieldFocus)
};

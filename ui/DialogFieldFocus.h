#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Gives a dialog's text field the keyboard focus once the dialog's window is on the screen, so that
    a name typed at once goes into it. JUCE hands a new modal window the focus as it enters its modal
    state, before the window manager has shown it, when nothing can take it; once the window was
    shown, its activation handed the focus to a button or to the window itself, and under a manager
    whose focus follows the pointer (twm) no activation came at all. The field takes the focus as
    soon as its window can have it, and takes it back from whatever a late activation gives it to,
    until the user clicks or types in the dialog. Message thread only.
*/
class DialogFieldFocus final : private juce::Timer,
                               private juce::ComponentListener,
                               private juce::MouseListener,
                               private juce::KeyListener
{
public:
    /** Starts watching the dialog. The watcher deletes itself when the user takes over, when the
        dialog goes, or after a few seconds. */
    static void giveWhenShown (juce::Component& dialog, juce::Component& field);

    /** The same for the file-name box of the file chooser that juce::FileChooser::launchAsync has just
        opened; nothing when the chooser is the system's own (another program's window). */
    static void giveFileChooserNameBoxWhenShown();

    ~DialogFieldFocus() override;

private:
    static constexpr int attemptIntervalMs = 20;
    static constexpr int watchMs = 3000;

    DialogFieldFocus (juce::Component& dialog, juce::Component& field);

    void timerCallback() override;
    void componentBeingDeleted (juce::Component& component) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    juce::Component::SafePointer<juce::Component> dialog, field;
    const juce::uint32 startMs;
    bool userTookOver = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogFieldFocus)
};

#pragma once

#include "support/DisplayLock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** Real keyboard and mouse input through the X server's XTest extension, as a user's devices give
    it: the server sends key events to the window with the input focus and pointer events to the
    window under the pointer, and JUCE's own X11 layer turns them into events. Test processes share
    one display: an instance holds the display lock that the other desktop tests take, so they take
    turns with the pointer and the focus. Also reads back what the window manager sees of a window.
*/
class XTestInput final
{
public:
    XTestInput();
    ~XTestInput();

    /** False without a display, without XTest, or when another test process kept the display. */
    bool isAvailable() const noexcept { return display != nullptr && displayLock.isHeld(); }

    void moveTo (juce::Point<int> screenPosition);
    void click (juce::Point<int> screenPosition);
    void pressButton();
    void releaseButton();

    /** Key names as X knows them: "Return", "space", "Up", "Escape", "Control_L", "v". */
    void keyDown (const char* keyName);
    void keyUp (const char* keyName);
    void tap (const char* keyName);

    /** Taps each character: digits, letters (capitals with Shift), spaces, '-' and '.'. */
    void type (const juce::String& text);

    /** Takes the keyboard focus from every window, as twm does while the pointer is on a popup menu
        or off the windows (the focus follows the pointer root): a JUCE window counts as left. */
    void giveFocusAway();

    /** Gives the window the keyboard focus, as the window manager does when the pointer enters it. */
    void giveFocusTo (const juce::ComponentPeer& peer);

    /** Whether the window is mapped and visible, as it is once the window manager has framed it. */
    bool isViewable (const juce::ComponentPeer& peer) const;

    /** Where the window's client area lies on the screen, as the X server has it. */
    juce::Point<int> getClientOrigin (const juce::ComponentPeer& peer) const;

    /** The outer bounds of the window's frame (the window itself when it has none), border included. */
    juce::Rectangle<int> getFrameBounds (const juce::ComponentPeer& peer) const;

    /** Asks the window manager to move the window's client area or to resize it, as a pager or a
        script does: the manager moves or resizes it as it does for the user. */
    void requestMove (const juce::ComponentPeer& peer, juce::Point<int> topLeft);
    void requestResize (const juce::ComponentPeer& peer, juce::Point<int> size);

    /** The size of the window's client area, as the X server has it. */
    juce::Point<int> getClientSize (const juce::ComponentPeer& peer) const;

    /** The minimum size in the window's WM_NORMAL_HINTS, when it has one. */
    std::optional<juce::Point<int>> getMinimumSizeHint (const juce::ComponentPeer& peer) const;

    /** A plain window of another program (this connection's, which JUCE does not know), shown where
        asked until this object goes. */
    void showOtherProgramsWindow (juce::Rectangle<int> bounds);
    bool isOtherProgramsWindowViewable() const;

    /** Gives that window the keyboard focus, as a user turning to the other program does. */
    void focusOtherProgramsWindow();
    bool doesOtherProgramsWindowHaveTheFocus() const;

private:
    void flush();

    DisplayLock displayLock;
    void* display = nullptr;
    unsigned long otherWindow = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XTestInput)
};

/** Runs the message loop until the condition holds or the limit passes; returns the condition. */
template <typename Condition> bool pumpFor (Condition condition, int limitMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;

    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return condition();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

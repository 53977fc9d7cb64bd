/*
 * Drives the X server for desktop tests. The constructor opens the default display and keeps it
 * only when the XTest extension is present; otherwise display stays null. Fake pointer and key
 * events, focus changes and window move or resize requests all go through that connection. Each is
 * followed by flush, so the server has handled it before the method returns. Query methods read
 * window geometry, mapping and size hints back. One extra plain window can be created to stand in
 * for another program; the destructor destroys it and closes the display.
 */
#include "support/XTestInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
    // Casts the stored handle back to an Xlib display pointer for each call.
    Display* asDisplay (void* d)
    {
        return static_cast<Display*> (d);
    }

    // On X a peer's native handle is its window id, converted through a pointer-sized integer.
    Window windowOf (const juce::ComponentPeer& peer)
    {
        return (Window) (juce::pointer_sized_uint) peer.getNativeHandle();
    }
} // namespace

XTestInput::XTestInput()
{
    auto* d = XOpenDisplay (nullptr);

    if (d == nullptr)
        return;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;

    // Every fake event needs XTest; without it the connection is closed and display stays null,
    // which the destructor checks.
    if (!XTestQueryExtension (d, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay (d);
        return;
    }

    // Assigned only after both checks have passed.
    display = d;
}

XTestInput::~XTestInput()
{
    if (display == nullptr)
        return;

    // otherWindow is non-zero only after showOtherProgramsWindow, and it is destroyed on the same
    // connection before that connection closes.
    if (otherWindow != 0)
        XDestroyWindow (asDisplay (display), (Window) otherWindow);

    XCloseDisplay (asDisplay (display));
}

void XTestInput::flush()
{
    // Passing False waits until the server has processed every request sent so far, without
    // discarding queued events, so the caller sees the effect of its fake input.
    XSync (asDisplay (display), False);
}

void XTestInput::moveTo (juce::Point<int> p)
{
    // Screen -1 means the current screen, and CurrentTime sends the event without delay.
    XTestFakeMotionEvent (asDisplay (display), -1, p.x, p.y, CurrentTime);
    flush();
}

void XTestInput::pressButton()
{
    // Presses button 1; releaseButton sends the matching release.
    XTestFakeButtonEvent (asDisplay (display), 1, True, CurrentTime);
    flush();
}

void XTestInput::releaseButton()
{
    XTestFakeButtonEvent (asDisplay (display), 1, False, CurrentTime);
    flush();
}

void XTestInput::click (juce::Point<int> p)
{
    // Moves first so that the press lands at p; each step is flushed before the next.
    moveTo (p);
    pressButton();
    releaseButton();
}

void XTestInput::keyDown (const char* keyName)
{
    auto* d = asDisplay (display);
    // keyName is an X keysym name such as "Shift_L" or "a", mapped to this server's keycode.
    XTestFakeKeyEvent (d, XKeysymToKeycode (d, XStringToKeysym (keyName)), True, CurrentTime);
    flush();
}

void XTestInput::keyUp (const char* keyName)
{
    auto* d = asDisplay (display);
    XTestFakeKeyEvent (d, XKeysymToKeycode (d, XStringToKeysym (keyName)), False, CurrentTime);
    flush();
}

void XTestInput::tap (const char* keyName)
{
    keyDown (keyName);
    keyUp (keyName);
}

void XTestInput::type (const juce::String& text)
{
    // For example, "A-b" gives Shift_L down, a tap of "a", Shift_L up, a tap of "minus", then a
    // tap of "b".
    for (auto c : text)
    {
        const bool capital = juce::CharacterFunctions::isUpperCase (c);
        // The lowercased character serves as a one-character keysym name, which matches letters
        // and digits.
        const char name[]{(char) juce::CharacterFunctions::toLowerCase (c), 0};

        if (capital)
            keyDown ("Shift_L");

        // These three characters have keysym names that differ from the character itself.
        tap (c == '-' ? "minus" : c == '.' ? "period" : c == ' ' ? "space" : name);

        if (capital)
            keyUp ("Shift_L");
    }
}

void XTestInput::giveFocusAway()
{
    // PointerRoot sends keyboard input to whatever window lies under the pointer, so the test's
    // own window loses the focus.
    XSetInputFocus (asDisplay (display), PointerRoot, RevertToPointerRoot, CurrentTime);
    flush();
}

void XTestInput::giveFocusTo (const juce::ComponentPeer& peer)
{
    XSetInputFocus (asDisplay (display), windowOf (peer), RevertToPointerRoot, CurrentTime);
    flush();
}

juce::Point<int> XTestInput::getClientOrigin (const juce::ComponentPeer& peer) const
{
    auto* d = asDisplay (display);
    int x = 0, y = 0;
    Window child = 0;
    // Translates the client window's (0,0) into root coordinates, giving its origin on screen
    // without any frame around it.
    XTranslateCoordinates (d, windowOf (peer), DefaultRootWindow (d), 0, 0, &x, &y, &child);
    return {x, y};
}

void XTestInput::requestMove (const juce::ComponentPeer& peer, juce::Point<int> topLeft)
{
    // Only a request; getClientOrigin and getFrameBounds show where the window actually is.
    XMoveWindow (asDisplay (display), windowOf (peer), topLeft.x, topLeft.y);
    flush();
}

void XTestInput::requestResize (const juce::ComponentPeer& peer, juce::Point<int> size)
{
    XResizeWindow (asDisplay (display), windowOf (peer), (unsigned int) size.x, (unsigned int) size.y);
    flush();
}

juce::Point<int> XTestInput::getClientSize (const juce::ComponentPeer& peer) const
{
    Window root = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    // Size of the client window itself, excluding any frame and its own border.
    XGetGeometry (asDisplay (display), windowOf (peer), &root, &x, &y, &w, &h, &border, &depth);
    return {(int) w, (int) h};
}

bool XTestInput::isViewable (const juce::ComponentPeer& peer) const
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes (asDisplay (display), windowOf (peer), &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

juce::Rectangle<int> XTestInput::getFrameBounds (const juce::ComponentPeer& peer) const
{
    auto* d = asDisplay (display);
    Window top = windowOf (peer);

    // Climbs parents until the next one is the root, reaching the outermost ancestor, such as a
    // window manager's frame. Without a frame, the peer's window is itself the top.
    for (;;)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (d, top, &root, &parent, &children, &count) == 0)
            break;

        if (children != nullptr)
            XFree (children);

        if (parent == 0 || parent == root)
            break;

        top = parent;
    }

    Window root = 0;
    int x = 0, y = 0;
    unsigned int w = 0, h = 0, border = 0, depth = 0;
    XGetGeometry (d, top, &root, &x, &y, &w, &h, &border, &depth);
    // The border counts on both sides: a 400 x 300 frame with border 1 gives 402 x 302.
    return {x, y, (int) (w + 2 * border), (int) (h + 2 * border)};
}

std::optional<juce::Point<int>> XTestInput::getMinimumSizeHint (const juce::ComponentPeer& peer) const
{
    XSizeHints hints{};
    long supplied = 0;

    // Empty when the window has no normal hints, or when its hints leave the minimum size unset.
    if (XGetWMNormalHints (asDisplay (display), windowOf (peer), &hints, &supplied) == 0 ||
        (hints.flags & PMinSize) == 0)
        return {};

    return juce::Point<int> (hints.min_width, hints.min_height);
}

void XTestInput::showOtherProgramsWindow (juce::Rectangle<int> bounds)
{
    auto* d = asDisplay (display);
    const auto root = DefaultRootWindow (d);
    const auto window =
        XCreateSimpleWindow (d, root, bounds.getX(), bounds.getY(), (unsigned int) bounds.getWidth(),
                             (unsigned int) bounds.getHeight(), 0, 0, WhitePixel (d, DefaultScreen (d)));
    // A place of its own, so that no manager asks the user to place it.
    XSizeHints hints{};
    // USPosition and USSize mark the place and size as chosen by the user.
    hints.flags = USPosition | USSize;
    hints.x = bounds.getX();
    hints.y = bounds.getY();
    hints.width = bounds.getWidth();
    hints.height = bounds.getHeight();
    XSetWMNormalHints (d, window, &hints);
    XMapWindow (d, window);
    // Kept so that the destructor and the visibility and focus queries can find the window.
    otherWindow = window;
    flush();
}

bool XTestInput::isOtherProgramsWindowViewable() const
{
    XWindowAttributes attributes{};
    return otherWindow != 0 && XGetWindowAttributes (asDisplay (display), (Window) otherWindow, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

void XTestInput::focusOtherProgramsWindow()
{
    XSetInputFocus (asDisplay (display), (Window) otherWindow, RevertToPointerRoot, CurrentTime);
    flush();
}

bool XTestInput::doesOtherProgramsWindowHaveTheFocus() const
{
    Window focused = 0;
    int revert = 0;
    XGetInputFocus (asDisplay (display), &focused, &revert);
    // False until a window has been shown, even when the query reports no focused window.
    return otherWindow != 0 && focused == (Window) otherWindow;
}

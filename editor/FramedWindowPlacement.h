#pragma once

/** Keeps every window of this process where JUCE puts it under a window manager that frames
    windows without telling their frames (no _NET_FRAME_EXTENTS, such as twm). JUCE asks for a
    window's position in terms of its client area; such a manager, as ICCCM has it, puts the frame's
    corner there, so the window lands lower by the frame's title (and right by its edge) each time
    JUCE asks. JUCE asks again whenever it resizes a window, and also when it draws a window again
    after a few seconds without drawing: a dialog walked down as the pointer came to it, and the
    click meant for its button went above it. Once installed, JUCE asks such a manager for where the
    frame goes, as JUCE does itself where the manager publishes its frames; nothing changes for a
    window that is not framed (before it is shown, an editor inside a host's window) or whose
    manager publishes its frames. It covers the windows the application opens and those JUCE opens
    for it (message boxes, file choosers, the standalone application's audio settings). Message
    thread; JUCE asks under its X lock.
*/
struct FramedWindowPlacement final
{
    /** Installs the correction in JUCE's X layer, once per JUCE instance; later calls do nothing. */
    static void install();

    /** True once installed (for tests). */
    static bool isInstalled();
};

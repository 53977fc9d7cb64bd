#pragma once

/** Keeps the windows of this process where JUCE puts them under a window manager that frames windows
    without publishing the frames (no _NET_FRAME_EXTENTS, such as twm). JUCE asks for a window's place
    in terms of its client area; such a manager puts the frame's corner there, as ICCCM has it, so each
    request moved the window down by the frame's title. JUCE asks whenever it resizes a window and when
    it draws a window again after a few seconds without drawing: a dialog walked down as the pointer
    came to it. Installed, JUCE asks such a manager for the frame's place instead, as it does itself
    where the manager publishes its frames. Message thread; JUCE asks under its X lock.
*/
struct FramedWindowPlacement final
{
    /** Installs the correction in JUCE's X layer, once per JUCE instance; later calls do nothing. */
    static void install();
};

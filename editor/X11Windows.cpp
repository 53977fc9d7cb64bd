// The X11 declarations of JUCE's own X layer (display, symbol table), as JUCE's plug-in wrappers use them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/X11Windows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
// JUCE's handler of the X connection, as JUCE's own plug-in wrappers run it.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace
{
    ::Display* getDisplay()
    {
        // Without a live window system this gives null instead of creating one, so callers back
        // out.
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    }
} // namespace

unsigned long X11Windows::frameOf (unsigned long client)
{
    auto* display = getDisplay();

    if (display == nullptr)
        return 0;

    auto* x = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    ::Window frame = client;

    // Climbs one parent per query until the parent is the root: client, then frame, then root
    // gives the frame; a client directly under the root gives itself.
    for (;;)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (x->xQueryTree (display, frame, &root, &parent, &children, &count) == 0)
            return 0;

        // The children list goes unused, but Xlib allocates it on every query, so it is freed each
        // time round.
        if (children != nullptr)
            x->xFree (children);

        if (parent == 0 || parent == root)
            return frame;

        frame = parent;
    }
}

void X11Windows::handleQueuedEventsSoon()
{
    // Keeps at most one callback pending; the callback clears it before running, so a later call
    // can post again.
    static bool posted = false;
    auto* display = getDisplay();

    if (display == nullptr || posted)
        return;

    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;

        // QueuedAlready counts only events already in Xlib's queue, without reading the
        // connection; 0 means there is nothing to handle.
        if (juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) == 0)
            return;
    }

    posted = true;
    juce::MessageManager::callAsync (
        []
        {
            posted = false;

            // The display is fetched again because it may be gone by the time the callback runs.
            if (auto* d = getDisplay())
                juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (
                    juce::X11Symbols::getInstance()->xConnectionNumber (d));
        });
}
#else
unsigned long X11Windows::frameOf (unsigned long client)
{
    return client;
}

void X11Windows::handleQueuedEventsSoon() {}
#endif

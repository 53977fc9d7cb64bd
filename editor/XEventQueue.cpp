// The X11 declarations of JUCE's own X layer (display, symbol table), as JUCE's plug-in wrappers use them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/XEventQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
// JUCE's handler of the X connection, as JUCE's own plug-in wrappers run it.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

void XEventQueue::handleSoon()
{
    static bool posted = false;
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr || posted)
        return;

    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;

        if (juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) == 0)
            return;
    }

    posted = true;
    juce::MessageManager::callAsync (
        []
        {
            posted = false;

            if (auto* ws = juce::XWindowSystem::getInstanceWithoutCreating())
                if (auto* d = ws->getDisplay())
                    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (
                        juce::X11Symbols::getInstance()->xConnectionNumber (d));
        });
}
#else
void XEventQueue::handleSoon() {}
#endif

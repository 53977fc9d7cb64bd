// The X11 declarations of JUCE's own X layer (display, symbol table), as JUCE's plug-in wrappers use them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/FramedWindowPlacement.h"

#include "editor/X11Windows.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

#if JUCE_LINUX || JUCE_BSD
namespace
{
    using MoveResizeWindow = juce::X11Symbols::XMoveResizeWindow;

    // JUCE's own entry, called with the corrected position.
    MoveResizeWindow jucesMoveResize = nullptr;

    bool hasProperty (::Display* display, ::Window window, const char* name)
    {
        auto* x = juce::X11Symbols::getInstance();
        const auto atom = x->xInternAtom (display, name, True);

        if (atom == None)
            return false;

        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        const bool present = x->xGetWindowProperty (display, window, atom, 0, 0, False, AnyPropertyType, &type, &format,
                                                    &count, &remaining, &data) == Success &&
                             type != None;

        if (data != nullptr)
            x->xFree (data);

        return present;
    }

    // Where the client sits inside the frame that a manager without published frames put it in;
    // nothing for any other window. A manager marks the windows it manages with WM_STATE; a child
    // window of ours (an editor in a host's window, a drawing surface) has none.
    std::optional<juce::Point<int>> unpublishedFrameOffset (::Display* display, ::Window client)
    {
        if (!hasProperty (display, client, "WM_STATE") || hasProperty (display, client, "_NET_FRAME_EXTENTS"))
            return std::nullopt;

        const auto frame = (::Window) X11Windows::frameOf (client);

        if (frame == 0 || frame == client)
            return std::nullopt;

        int insideX = 0, insideY = 0;
        ::Window child = 0;

        if (juce::X11Symbols::getInstance()->xTranslateCoordinates (display, client, frame, 0, 0, &insideX, &insideY,
                                                                    &child) == 0)
            return std::nullopt;

        return juce::Point<int> (insideX, insideY);
    }

    // JUCE's request for the client's place, turned into one for the frame's where the manager takes
    // it as the frame's: less the client's offset inside the frame (physical pixels, as JUCE asks).
    void moveResizeFramed (::Display* display, ::Window window, int x, int y, unsigned int width, unsigned int height)
    {
        if (const auto offset = unpublishedFrameOffset (display, window))
        {
            x -= offset->x;
            y -= offset->y;
        }

        jucesMoveResize (display, window, x, y, width, height);
        X11Windows::handleQueuedEventsSoon();
    }
} // namespace

void FramedWindowPlacement::install()
{
    auto* symbols = juce::X11Symbols::getInstance();

    if (symbols->xMoveResizeWindow == &moveResizeFramed)
        return;

    jucesMoveResize = symbols->xMoveResizeWindow;
    symbols->xMoveResizeWindow = &moveResizeFramed;
}

#else
void FramedWindowPlacement::install() {}
#endif

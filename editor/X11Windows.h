#pragma once

/** What the standalone window's fit and the frame placement share of JUCE's X connection. Window
    ids are X's (an unsigned long). Message thread, or under JUCE's X lock where JUCE calls in.
*/
struct X11Windows final
{
    /** The window a manager framed the client in: its ancestor just below the root; the client itself
        where nothing frames it, 0 where the server does not know it. */
    static unsigned long frameOf (unsigned long client);

    /** Round trips to the X server made outside JUCE's event handling read the events that came
        before their replies into Xlib's queue. JUCE handles that queue when the connection has
        something new to read, so such an event (a resize by the window manager, say) could wait for
        anything else to arrive: this has JUCE's handler run soon when events wait there. */
    static void handleQueuedEventsSoon();
};

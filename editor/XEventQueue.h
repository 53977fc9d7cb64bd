#pragma once

/** Round trips to the X server made outside JUCE's event handling read the events that came before
    their replies into Xlib's queue. JUCE handles that queue when the connection has something new to
    read, so such an event (a resize by the window manager, say) could wait for anything else to
    arrive. Message thread only.
*/
struct XEventQueue final
{
    /** Has JUCE's X handler run soon when events wait in Xlib's queue. */
    static void handleSoon();
};

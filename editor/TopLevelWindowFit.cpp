// The X11 declarations of JUCE's own X layer (display, symbol table), as JUCE's plug-in wrappers use them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/TopLevelWindowFit.h"

#include "editor/X11Windows.h"

#include <utility>

namespace
{
    // A window manager's frame around a client window, and where the client really is; logical px.
    struct WindowFrame
    {
        juce::Point<int> clientTopLeft;     // on the screen, as the X server has it
        juce::BorderSize<int> extents;      // from the client's edges to the frame's outer edges
        juce::Point<int> placementOffset{}; // where the client sits inside the frame's own border
        // False while the client on the server has another size than JUCE's: the manager has yet to
        // carry out a resize, or is halfway through one, and the right and bottom extents may be torn.
        bool sizesAgree = true;
        // False until the manager has mapped the window (and framed it, where it frames windows).
        bool viewable = true;
    };

#if JUCE_LINUX || JUCE_BSD
    ::Display* getDisplay()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    }

    ::Window windowOf (const juce::ComponentPeer& peer)
    {
        return (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
    }

    std::optional<WindowFrame> measureFrame (juce::ComponentPeer& peer)
    {
        auto* display = getDisplay();

        if (display == nullptr)
            return {};

        auto* x = juce::X11Symbols::getInstance();
        const auto client = windowOf (peer);
        const double scale = juce::jmax (0.01, peer.getPlatformScaleFactor());
        const auto logical = [scale] (int px) { return juce::roundToInt (px / scale); };
        juce::XWindowSystemUtilities::ScopedXLock xLock;

        ::Window root = 0, child = 0;
        int clientX = 0, clientY = 0, screenX = 0, screenY = 0;
        unsigned int clientW = 0, clientH = 0, clientBorder = 0, depth = 0;

        if (x->xGetGeometry (display, client, &root, &clientX, &clientY, &clientW, &clientH, &clientBorder, &depth) ==
                0 ||
            x->xTranslateCoordinates (display, client, root, 0, 0, &screenX, &screenY, &child) == 0)
            return {};

        WindowFrame result;
        result.clientTopLeft = {logical (screenX), logical (screenY)};
        XWindowAttributes attributes{};
        result.viewable =
            x->xGetWindowAttributes (display, client, &attributes) != 0 && attributes.map_state == IsViewable;

        const auto frame = (::Window) X11Windows::frameOf (client);

        if (frame == 0)
            return {};

        if (frame == client)
            return result;

        int frameX = 0, frameY = 0, insideX = 0, insideY = 0;
        unsigned int frameW = 0, frameH = 0, frameBorder = 0;

        if (x->xGetGeometry (display, frame, &root, &frameX, &frameY, &frameW, &frameH, &frameBorder, &depth) == 0 ||
            x->xTranslateCoordinates (display, client, frame, 0, 0, &insideX, &insideY, &child) == 0)
            return {};

        const int border = (int) frameBorder;
        const int right = (int) frameW - insideX - (int) clientW;
        const int bottom = (int) frameH - insideY - (int) clientH;
        result.extents = {logical (insideY + border), logical (insideX + border), logical (bottom + border),
                          logical (right + border)};
        result.placementOffset = {logical (insideX), logical (insideY)};
        const auto bounds = peer.getBounds();
        result.sizesAgree = (int) clientW == juce::roundToInt (bounds.getWidth() * scale) &&
                            (int) clientH == juce::roundToInt (bounds.getHeight() * scale);
        return result;
    }

    // Asks for a position past JUCE: such a manager puts the frame there. A move alone: JUCE's size
    // with it would undo a resize the manager is carrying out or has yet to report. JUCE's table of
    // X functions has no move alone, so it comes from the library JUCE loaded.
    void moveNativeWindow (juce::ComponentPeer& peer, juce::Point<int> requested)
    {
        using MoveWindow = int (*) (::Display*, ::Window, int, int);
        static juce::DynamicLibrary xLib ("libX11.so.6");
        static const auto xMoveWindow = reinterpret_cast<MoveWindow> (xLib.getFunction ("XMoveWindow"));
        auto* display = getDisplay();

        if (display == nullptr || xMoveWindow == nullptr)
            return;

        const double scale = peer.getPlatformScaleFactor();
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        xMoveWindow (display, windowOf (peer), juce::roundToInt (requested.x * scale),
                     juce::roundToInt (requested.y * scale));
        juce::X11Symbols::getInstance()->xFlush (display);
    }

    // Tells the window where it is, as the manager should after every move (ICCCM 4.1.5) and twm
    // does not: JUCE reads its position afresh and would otherwise keep asking for a stale one.
    void announceTruePosition (juce::ComponentPeer& peer)
    {
        auto* display = getDisplay();

        if (display == nullptr)
            return;

        auto* x = juce::X11Symbols::getInstance();
        const auto client = windowOf (peer);
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        XEvent event{};
        event.xconfigure.type = ConfigureNotify;
        event.xconfigure.send_event = True;
        event.xconfigure.display = display;
        event.xconfigure.event = client;
        event.xconfigure.window = client;
        x->xSendEvent (display, client, False, StructureNotifyMask, &event);
        x->xFlush (display);
    }

    void publishSizeLimits (juce::ComponentPeer& peer, juce::Rectangle<int> minimum, juce::Rectangle<int> maximum)
    {
        auto* display = getDisplay();

        if (display == nullptr)
            return;

        auto* x = juce::X11Symbols::getInstance();
        const double scale = peer.getPlatformScaleFactor();
        const auto physical = [scale] (int px) { return juce::jmax (1, juce::roundToInt (px * scale)); };
        const auto bounds = peer.getBounds();
        juce::XWindowSystemUtilities::ScopedXLock xLock;

        if (auto* hints = x->xAllocSizeHints())
        {
            // The position and size that JUCE stores with every bounds change, plus the limits.
            hints->flags = USSize | USPosition | PMinSize | PMaxSize;
            hints->x = juce::roundToInt (bounds.getX() * scale);
            hints->y = juce::roundToInt (bounds.getY() * scale);
            hints->width = physical (bounds.getWidth());
            hints->height = physical (bounds.getHeight());
            hints->min_width = physical (minimum.getWidth());
            hints->min_height = physical (minimum.getHeight());
            hints->max_width = physical (maximum.getWidth());
            hints->max_height = physical (maximum.getHeight());
            x->xSetWMNormalHints (display, windowOf (peer), hints);
            x->xFree (hints);
        }
    }

    // JUCE replaces the hints, limits and all, also where it asks for the bounds the window has
    // already (as it does when it first draws the window), which no listener hears of.
    bool hasSizeLimitHints (juce::ComponentPeer& peer)
    {
        auto* display = getDisplay();

        if (display == nullptr)
            return true;

        auto* x = juce::X11Symbols::getInstance();
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        const bool read =
            x->xGetWindowProperty (display, windowOf (peer), XA_WM_NORMAL_HINTS, 0, 1, False, XA_WM_SIZE_HINTS, &type,
                                   &format, &count, &remaining, &data) == Success &&
            data != nullptr && format == 32 && count == 1;
        const bool hasLimits = read && (reinterpret_cast<const long*> (data)[0] & PMinSize) != 0;

        if (data != nullptr)
            x->xFree (data);

        return hasLimits;
    }
#else
    std::optional<WindowFrame> measureFrame (juce::ComponentPeer& peer)
    {
        WindowFrame result;
        result.clientTopLeft = peer.getBounds().getPosition();
        return result;
    }

    bool hasSizeLimitHints (juce::ComponentPeer&)
    {
        return true;
    }
    void moveNativeWindow (juce::ComponentPeer&, juce::Point<int>) {}
    void announceTruePosition (juce::ComponentPeer&) {}
    void publishSizeLimits (juce::ComponentPeer&, juce::Rectangle<int>, juce::Rectangle<int>) {}
#endif
} // namespace

TopLevelWindowFit::TopLevelWindowFit (juce::AudioProcessorEditor& editorToFollow)
    : editor (editorToFollow)
{
    editor.addComponentListener (this);
}

TopLevelWindowFit::~TopLevelWindowFit()
{
    detach();
    editor.removeComponentListener (this);
}

void TopLevelWindowFit::resizeByApplication (const std::function<void()>& change)
{
    const juce::ScopedValueSetter<bool> ownChange (applicationResize, true);
    change();
}

juce::Point<int> TopLevelWindowFit::getEditorSizeBeforeFit() const
{
    return sizeBeforeFit.value_or (juce::Point<int> (editor.getWidth(), editor.getHeight()));
}

void TopLevelWindowFit::attach()
{
    // Windows of this process only (the standalone application's); inside a plug-in host the
    // window is the host's.
    const auto type = editor.processor.wrapperType;
    const bool ownWindow =
        type == juce::AudioProcessor::wrapperType_Standalone || type == juce::AudioProcessor::wrapperType_Undefined;
    auto* top = ownWindow ? dynamic_cast<juce::ResizableWindow*> (editor.getTopLevelComponent()) : nullptr;

    if (top == window.getComponent())
        return;

    detach();

    if (top == nullptr)
        return;

    window = top;
    window->addComponentListener (this);
    intendedTopLeft = window->getPosition();
    applySizeLimits();
    startTimer (checkIntervalMs);
}

void TopLevelWindowFit::detach()
{
    stopTimer();
    cancelPendingUpdate();

    if (auto* w = window.getComponent())
        w->removeComponentListener (this);

    window = nullptr;
    intendedTopLeft.reset();
    settledExtents.reset();
    juceTopLeft.reset();
}

void TopLevelWindowFit::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (&component == &editor)
    {
        if (wasResized)
            editorResized();

        return;
    }

    if (placing || window == nullptr)
        return;

    // Every bounds change of JUCE's replaces the window manager's size hints.
    applySizeLimits();
    settle (wasResized);
}

void TopLevelWindowFit::componentVisibilityChanged (juce::Component& component)
{
    // A window that was just shown is where its owner put it; the manager has yet to frame it.
    if (window != nullptr && &component == window.getComponent() && window->isVisible())
    {
        intendedTopLeft = window->getPosition();
        keepOnScreenOnce = true;
    }
}

void TopLevelWindowFit::componentBeingDeleted (juce::Component& component)
{
    if (&component == window.getComponent())
        detach();
}

void TopLevelWindowFit::editorResized()
{
    const juce::Point<int> size (editor.getWidth(), editor.getHeight());

    if (placing)
    {
        if (sizeBeforeFit.has_value())
            fittedSize = size;

        return;
    }

    // The manager may carry out the size asked for before the shrink, or the shrink itself, only
    // now: the shrink still stands. Any other size is the editor's own, from the user or the code.
    if (size != sizeBeforeFit && size != fittedSize)
    {
        sizeBeforeFit.reset();
        fittedSize.reset();
    }
}

void TopLevelWindowFit::timerCallback()
{
    // JUCE moves the window now and then without a bounds change of its own (it renews the position
    // with its drawing buffer), and twm tells nobody of moves: look at where the window really is.
    if (window == nullptr || placing)
        return;

    if (auto* peer = window->getPeer(); peer != nullptr && !hasSizeLimitHints (*peer))
        applySizeLimits();

    settle (false);
}

juce::Rectangle<int> TopLevelWindowFit::fitToArea (juce::Rectangle<int> client, const juce::BorderSize<int>& frame,
                                                   juce::Rectangle<int> area, juce::Point<int> minimumSize)
{
    auto outer = frame.addedTo (client);
    const int minimumWidth = minimumSize.x + frame.getLeftAndRight();
    const int minimumHeight = minimumSize.y + frame.getTopAndBottom();
    // Only ever shrunk: a window below its minimum (one still being laid out) is not this fit's to grow.
    outer.setSize (juce::jmin (outer.getWidth(), juce::jmax (minimumWidth, area.getWidth())),
                   juce::jmin (outer.getHeight(), juce::jmax (minimumHeight, area.getHeight())));
    outer.setPosition (
        juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - outer.getWidth()), outer.getX()),
        juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - outer.getHeight()), outer.getY()));
    return frame.subtractedFrom (outer);
}

juce::Point<int> TopLevelWindowFit::getWindowExtras() const
{
    // What the window adds around the editor (title bar, notices, its border), read from the
    // editor's place, which holds also while the editor overhangs the window.
    const auto editorArea = window->getLocalArea (&editor, editor.getLocalBounds());
    const auto border = window->getContentComponentBorder();
    return {juce::jmax (0, editorArea.getX()) + border.getRight(),
            juce::jmax (0, editorArea.getY()) + border.getBottom()};
}

void TopLevelWindowFit::handleAsyncUpdate()
{
    // The window is shrunk once the change that made it too large has run its course: within it,
    // the standalone's window would not pass its new size on to the editor.
    if (window != nullptr && !placing)
    {
        const juce::ScopedValueSetter<bool> resizeNow (mayResize, true);
        settle (true);
    }
}

void TopLevelWindowFit::applySizeLimits()
{
    auto* constrainer = editor.getConstrainer();

    if (window == nullptr || constrainer == nullptr)
        return;

    // The window's limits are the editor's with whatever the window adds around it.
    const auto extras = getWindowExtras();
    const juce::Rectangle<int> minimum (constrainer->getMinimumWidth() + extras.x,
                                        constrainer->getMinimumHeight() + extras.y);
    const juce::Rectangle<int> maximum (constrainer->getMaximumWidth() + extras.x,
                                        constrainer->getMaximumHeight() + extras.y);

    if (auto* own = window->getConstrainer())
        own->setSizeLimits (minimum.getWidth(), minimum.getHeight(), maximum.getWidth(), maximum.getHeight());

    if (auto* peer = window->getPeer())
        publishSizeLimits (*peer, minimum, maximum);
}

void TopLevelWindowFit::settle (bool wasResized)
{
    auto* peer = window->getPeer();

    if (peer == nullptr || !window->isShowing())
    {
        intendedTopLeft = window->getPosition();
        return;
    }

    auto frame = measureFrame (*peer);
    X11Windows::handleQueuedEventsSoon();

    if (!frame.has_value() || !frame->viewable)
        return;

    // twm resizes the frame first and the client after it: extents read in between are off by the
    // change in size, so the last ones read while the sizes agreed stand in.
    if (frame->sizesAgree || !settledExtents.has_value())
        settledExtents = frame->extents;
    else
        frame->extents = *settledExtents;

    const auto actual = frame->clientTopLeft;
    // Where the manager tells JUCE its frame, JUCE places the window right by itself (a window
    // with JUCE's own title bar reports an empty frame, which tells nothing).
    const auto known = peer->getFrameSizeIfPresent();
    const auto offset = known && !known->isEmpty() ? juce::Point<int>() : frame->placementOffset;
    // What the application does to the window is kept on the screen; what the user does stays.
    const bool fit = applicationResize || mayResize || std::exchange (keepOnScreenOnce, false);

    if (offset == juce::Point<int>())
    {
        // No frame that JUCE does not know of: JUCE's own positions hold.
        intendedTopLeft = window->getPosition();

        if (fit)
            placeClientAt (*intendedTopLeft, frame->extents, offset, true);

        return;
    }

    // A manager that puts the frame where the window was asked to go leaves the window lower by the
    // frame's title (and right by its edge) than asked; when it maps a window it may add the frame's
    // border too. JUCE asks for where it believes the window is: where it was meant to be, or a
    // place JUCE has just read anew but asked for before. Put the window back where it was meant to be.
    const auto previousJuceTopLeft = std::exchange (juceTopLeft, window->getPosition());

    if (intendedTopLeft.has_value() && actual != *intendedTopLeft)
    {
        const juce::Point<int> frameTopLeft (frame->extents.getLeft(), frame->extents.getTop());
        const auto placedAsAskedFrom = [&] (juce::Point<int> asked)
        { return actual - asked == offset || actual - asked == frameTopLeft; };

        if (placedAsAskedFrom (*intendedTopLeft) ||
            (previousJuceTopLeft.has_value() && placedAsAskedFrom (*previousJuceTopLeft)))
        {
            placeClientAt (*intendedTopLeft, frame->extents, offset, fit);
            return;
        }
    }

    // Anything else is a move by the user (or the manager's own placement): that is where it stays.
    // A move away from where the window was shown is the user's also when it comes before the first
    // look after the showing, and is not fitted.
    const bool movedAway = intendedTopLeft.has_value() && actual != *intendedTopLeft;
    const bool fitHere = applicationResize || mayResize || (fit && !movedAway);
    intendedTopLeft = actual;

    if (window->getPosition() != actual)
        announceTruePosition (*peer);

    // A resize that JUCE asked for (the server has yet to carry it out) asks the manager for the
    // window's position too: put it right at once. One the manager made is where it should be.
    if ((wasResized && !frame->sizesAgree) || fitHere)
        placeClientAt (actual, frame->extents, offset, fitHere);
}

void TopLevelWindowFit::placeClientAt (juce::Point<int> clientTopLeft, const juce::BorderSize<int>& frameExtents,
                                       juce::Point<int> placementOffset, bool fit)
{
    // The frame's outer bounds stay on the usable area of the display they are on; a window larger
    // than that area gets the largest size that fits, as far as the editor's minimum allows.
    auto target = window->getBounds().withPosition (clientTopLeft);
    const auto* display =
        fit ? juce::Desktop::getInstance().getDisplays().getDisplayForRect (frameExtents.addedTo (target)) : nullptr;

    if (display != nullptr)
    {
        juce::Point<int> minimum;

        if (const auto* constrainer = editor.getConstrainer())
            minimum =
                getWindowExtras() + juce::Point<int> (constrainer->getMinimumWidth(), constrainer->getMinimumHeight());

        target = fitToArea (target, frameExtents, display->userArea, minimum);
    }

    intendedTopLeft = target.getPosition();

    if (target.getWidth() != window->getWidth() || target.getHeight() != window->getHeight())
    {
        if (!mayResize)
        {
            // Moved now, shrunk later; the fitted position is that of the oversized window too.
            target.setSize (window->getWidth(), window->getHeight());
            triggerAsyncUpdate();
        }
        else
        {
            // The size the editor was given stays its own, for storing and the next scale.
            if (!sizeBeforeFit.has_value())
                sizeBeforeFit = juce::Point<int> (editor.getWidth(), editor.getHeight());

            if (placementOffset != juce::Point<int>())
            {
                // The size through JUCE, so that the editor follows; the position below, past it.
                {
                    const juce::ScopedValueSetter<bool> ownMove (placing, true);
                    window->setSize (target.getWidth(), target.getHeight());
                }

                applySizeLimits();
            }
        }
    }

    if (placementOffset != juce::Point<int>())
    {
        // Past JUCE, whose bounds keep the window's true position meanwhile.
        if (auto* peer = window->getPeer())
            moveNativeWindow (*peer, target.getPosition() - placementOffset);

        return;
    }

    if (target != window->getBounds())
    {
        {
            const juce::ScopedValueSetter<bool> ownMove (placing, true);
            window->setBounds (target);
        }

        applySizeLimits();
    }
}

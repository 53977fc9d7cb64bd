#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

/** Keeps a JUCE window of this process that holds the editor (the standalone application's) in
    step with it. The window gets the editor's size limits, also as the hints the window manager
    reads: JUCE's X11 layer replaces those hints without any limits whenever it sets the bounds
    of a window with its own title bar. The window stays where the user left it: a window manager
    that JUCE cannot see the frame of (one without _NET_FRAME_EXTENTS, such as twm) puts its frame
    where JUCE asked the window itself to go, so every resize and every restore would move the
    window down by the frame's title. When the application shows the window or changes its size
    (a stored size, the UI scale), its frame is kept on the usable area of its display, the window
    shrunk where it would be larger than that area. What the user does with the window (the window
    manager's frame, the editor's grip, a move half off the screen or across two displays) stays as
    they made it. A size the fit imposed is not the editor's own: the size before it is kept for
    the editor (getEditorSizeBeforeFit) until anything else resizes the editor. In a plug-in host
    the editor's top level belongs to the host and nothing happens. JUCE is not told of every move
    under such managers: the window's true position is checked a few times a second while it is
    shown. Message thread only.
*/
class TopLevelWindowFit final : private juce::ComponentListener, private juce::Timer, private juce::AsyncUpdater
{
public:
    explicit TopLevelWindowFit (juce::AudioProcessorEditor& editor);
    ~TopLevelWindowFit() override;

    /** Finds the window again; the editor calls this whenever its parent chain changes. */
    void attach();

    /** Runs a change of the editor's size that the application makes (not the user): the window
        that grows with it is kept on the screen. */
    void resizeByApplication (const std::function<void()>& change);

    /** The editor's size, or the size it had before the window was shrunk to fit the screen while
        that shrink stands: the size the editor was given, for storing and for the next scale. */
    juce::Point<int> getEditorSizeBeforeFit() const;

    /** Where a window's client area goes so that its frame lies on the usable area: moved onto it,
        top left first, and shrunk where it is larger to the largest size that fits, never below
        minimumSize (the client's). A window whose minimum does not fit keeps it, with its frame at
        the area's top left: the title bar, which moves the window, stays reachable. */
    static juce::Rectangle<int> fitToArea (juce::Rectangle<int> client, const juce::BorderSize<int>& frame,
                                           juce::Rectangle<int> area, juce::Point<int> minimumSize);

private:
    static constexpr int checkIntervalMs = 250;

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;
    void timerCallback() override;
    void handleAsyncUpdate() override;

    void detach();
    juce::Point<int> getWindowExtras() const;
    void applySizeLimits();
    void settle (bool wasResized);
    void editorResized();

    /** Moves the window so that its client area starts at clientTopLeft; with fit, its frame is
        kept on screen and the window shrunk where it is larger than the screen.
        frameExtents: the frame around the client; placementOffset: how far below and right of the
        asked-for position the manager puts the client. */
    void placeClientAt (juce::Point<int> clientTopLeft, const juce::BorderSize<int>& frameExtents,
                        juce::Point<int> placementOffset, bool fit);

    juce::AudioProcessorEditor& editor;
    juce::Component::SafePointer<juce::ResizableWindow> window;
    // Where the window's client area (JUCE's bounds) should be, in screen coordinates.
    std::optional<juce::Point<int>> intendedTopLeft;
    // Where JUCE had the window when it was last looked at.
    std::optional<juce::Point<int>> juceTopLeft;
    // The frame around the client, as last measured while the manager was not resizing it.
    std::optional<juce::BorderSize<int>> settledExtents;
    bool placing = false;
    // Set while the shrink that placeClientAt left for later runs: only then is the window resized.
    bool mayResize = false;
    // The window was just shown: the next look at it keeps it on the screen.
    bool keepOnScreenOnce = false;
    // Set while the application changes the editor's size.
    bool applicationResize = false;
    // While a shrink by this fit stands: the editor's size before it, and the size it gave the editor.
    std::optional<juce::Point<int>> sizeBeforeFit, fittedSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopLevelWindowFit)
};

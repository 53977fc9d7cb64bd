#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Hands every change of the modifier keys to the editor that has the keyboard focus. JUCE reports
    a lone modifier press (X11, macOS) only to the component under the pointer and its parents: a
    slider there keeps it, and under another editor's window that editor would react instead. So
    each editor feeds what it hears into here, a global mouse listener adds the mouse move that
    JUCE sends after every modifier change wherever the pointer is, and one process-wide state
    tells each change once to every registered owner, with whether that owner has the focus.
    Message thread only.
*/
class ModifierKeyRouter final : private juce::MouseListener
{
public:
    /** Called with the new modifiers and whether the owner (or a child of it) has the focus. */
    using Handler = std::function<void (const juce::ModifierKeys&, bool ownerHasFocus)>;

    ModifierKeyRouter (juce::Component& owner, Handler handler);
    ~ModifierKeyRouter() override;

    /** Stops handing changes to the owner; its destructor calls this first, before what the
        handler touches goes. */
    void detach();

    /** Reports the modifiers as they are now; nothing happens unless they differ from the last. */
    static void modifiersChanged (const juce::ModifierKeys& modifiers);

private:
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    juce::Component& owner;
    Handler handler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModifierKeyRouter)
};

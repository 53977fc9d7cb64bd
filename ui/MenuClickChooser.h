#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Makes a click on an item of an open popup menu choose it, however soon after the menu opened.
    JUCE's menu takes no button release in its first 250 ms, so that the release of the press that
    opened it cannot choose the item that appears under the pointer. A whole click on an item in that
    time was lost with it: the menu stayed open over the controls below it, and the next click meant
    for one of them (a value box under a combo box's list) chose an item instead. Only a press and a
    release on the same item of a menu that is still open count; everything else stays the menu's own
    handling. Message thread only.
*/
class MenuClickChooser final : private juce::MouseListener, private juce::ComponentListener
{
public:
    /** Watches the items of a menu window being built (LookAndFeel::preparePopupMenuWindow); the
        watcher goes with the window. */
    static void watch (juce::Component& menuWindow);

private:
    explicit MenuClickChooser (juce::Component& menuWindow);
    ~MenuClickChooser() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void componentBeingDeleted (juce::Component& component) override;

    /** The item (a child of the window) that holds c; nullptr for the window itself. */
    juce::Component* itemHolding (juce::Component* c) const;

    juce::Component& window;
    juce::Component::SafePointer<juce::Component> pressedItem;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuClickChooser)
};

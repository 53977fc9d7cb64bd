#include "ui/MenuClickChooser.h"

void MenuClickChooser::watch (juce::Component& menuWindow)
{
    new MenuClickChooser (menuWindow); // deletes itself with the window
}

MenuClickChooser::MenuClickChooser (juce::Component& menuWindow)
    : window (menuWindow)
{
    window.addMouseListener (this, true);
    window.addComponentListener (this);
}

MenuClickChooser::~MenuClickChooser()
{
    window.removeMouseListener (this);
    window.removeComponentListener (this);
}

void MenuClickChooser::componentBeingDeleted (juce::Component&)
{
    delete this;
}

juce::Component* MenuClickChooser::itemHolding (juce::Component* c) const
{
    while (c != nullptr && c->getParentComponent() != &window)
        c = c->getParentComponent();

    return c;
}

void MenuClickChooser::mouseDown (const juce::MouseEvent& e)
{
    pressedItem = itemHolding (e.eventComponent);
}

void MenuClickChooser::mouseUp (const juce::MouseEvent& e)
{
    auto* item = pressedItem.getComponent();
    pressedItem = nullptr;

    // Listeners hear the release after the menu: a menu that took it is no longer modal.
    if (item == nullptr || !window.isCurrentlyModal (false) ||
        !item->getScreenBounds().contains (e.getScreenPosition()))
        return;

    // The item's own "press" chooses it as the menu would; items that cannot be chosen (separators,
    // headers, disabled items) have none.
    if (auto* handler = item->getAccessibilityHandler())
        handler->getActions().invoke (juce::AccessibilityActionType::press);
}

#include "editor/ClickFocusKeeper.h"

ClickFocusKeeper::ClickFocusKeeper (juce::Component& rootToWatch)
    : root (rootToWatch)
{
    root.addMouseListener (this, true);
}

ClickFocusKeeper::~ClickFocusKeeper()
{
    root.removeMouseListener (this);
}

void ClickFocusKeeper::mouseDown (const juce::MouseEvent&)
{
    noteFocusedField();
}

void ClickFocusKeeper::mouseUp (const juce::MouseEvent&)
{
    noteFocusedField();
}

void ClickFocusKeeper::noteFocusedField()
{
    // Listeners hear a click after the clicked component has handled it, focus taken included.
    auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    fieldFocusedByClick = field != nullptr && root.isParentOf (field) ? field : nullptr;
}

juce::Component* ClickFocusKeeper::giveFocusBack()
{
    auto* field = fieldFocusedByClick.getComponent();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (field == nullptr || focused == field)
        return nullptr;

    // An activation hands the focus to what the window remembers from when it was left, or to the
    // window itself; any other move (another click, Tab, a closed panel) lets the field go.
    auto* peer = field->getPeer();
    const bool takenByActivation =
        peer != nullptr && focused != nullptr && focused == peer->getLastFocusedSubcomponent();
    fieldFocusedByClick = nullptr;

    if (!takenByActivation || !field->isShowing() || !field->isEnabled() || !field->getWantsKeyboardFocus())
        return nullptr;

    field->grabKeyboardFocus();
    return field->hasKeyboardFocus (false) ? field : nullptr;
}

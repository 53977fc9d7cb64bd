/*
 * Moves keyboard focus between the editable labels and text editors of one component tree, in the
 * order JUCE's KeyboardFocusTraverser gives. A value box, being edited through a child TextEditor,
 * is located through that editor's parent Label.
 */
#include "editor/FieldTabOrder.h"

#include <algorithm>

namespace
{
    // A value box edits through a text field of its own, which exists only while it is open.
    juce::Label* valueBoxOf (juce::TextEditor& field)
    {
        // The parent only counts as the box while the field is that Label's current editor. Any
        // other TextEditor gives nullptr.
        auto* box = dynamic_cast<juce::Label*> (field.getParentComponent());
        return box != nullptr && box->getCurrentTextEditor() == &field ? box : nullptr;
    }

    bool isField (juce::Component* c)
    {
        // A Label counts as a field only when it is editable. Plain caption labels are skipped.
        if (auto* box = dynamic_cast<juce::Label*> (c))
            return box->isEditable();

        return dynamic_cast<juce::TextEditor*> (c) != nullptr;
    }
} // namespace

juce::TextEditor* FieldTabOrder::getFocusedField (const juce::Component& scope)
{
    auto* field = dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent());
    return field != nullptr && scope.isParentOf (field) ? field : nullptr;
}

bool FieldTabOrder::moveFocus (juce::Component& scope, juce::TextEditor& field, bool forwards)
{
    // The traverser lists an open value box, not the field inside it.
    juce::Component* current = &field;

    if (auto* box = valueBoxOf (field))
        current = box;

    auto fields = juce::KeyboardFocusTraverser().getAllComponents (&scope);
    // The traverser's full list is filtered down to fields, so buttons and combo boxes are stepped
    // over.
    fields.erase (std::remove_if (fields.begin(), fields.end(), [] (auto* c) { return !isField (c); }), fields.end());
    const auto here = std::find (fields.begin(), fields.end(), current);

    if (here == fields.end())
        return false;

    // There is no wrap-around: Tab on the last field and Shift+Tab on the first both return false.
    if (forwards ? std::next (here) == fields.end() : here == fields.begin())
        return false;

    auto* next = forwards ? *std::next (here) : *std::prev (here);
    // The field left behind is committed before the next one opens, so its typed value is stored
    // before the focus moves away.
    commit (field);

    if (auto* box = dynamic_cast<juce::Label*> (next))
        box->showEditor();
    else
        next->grabKeyboardFocus();

    return true;
}

void FieldTabOrder::commit (juce::TextEditor& field)
{
    if (auto* box = valueBoxOf (field))
        box->hideEditor (false);
}

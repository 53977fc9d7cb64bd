#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Tab and Shift+Tab between the text fields and value boxes of one panel, in JUCE's keyboard focus
    order. The panels' buttons and combo boxes are left out: a key that reaches the editor from any of
    them is a shortcut, Tab too. Message thread only.
*/
struct FieldTabOrder final
{
    /** The text field with the keyboard focus when it lies inside scope (a value box being edited
        has one), else nullptr. */
    static juce::TextEditor* getFocusedField (const juce::Component& scope);

    /** Moves from the focused field to the next (or, backwards, the previous) field inside scope: a
        value box opens for editing, and the one left takes its typed value and closes. Returns false,
        with nothing moved, when there is none in that direction. */
    static bool moveFocus (juce::Component& scope, juce::TextEditor& field, bool forwards);

    /** Takes the typed value of the value box whose field this is and closes it (a plain text field
        takes what is typed as it is typed). */
    static void commit (juce::TextEditor& field);
};

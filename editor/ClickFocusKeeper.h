#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps a text field that a click focused in the focus through the window's activation that comes
    after the click. A window manager whose focus follows the pointer (twm) takes the focus from the
    window while the pointer is on a popup menu or off the window, and gives it back when the pointer
    returns; a click made at once can be handled first. JUCE's activation then hands the focus to
    whatever held it when the window was left, and the field is not told: a value box stayed open
    with its text selected, and the typed keys went to the shortcuts. Only text fields are kept: for
    anything else the keys belong to the shortcuts either way. Message thread only.
*/
class ClickFocusKeeper final : private juce::MouseListener
{
public:
    /** Watches the clicks in root and in everything inside it. */
    explicit ClickFocusKeeper (juce::Component& root);
    ~ClickFocusKeeper() override;

    /** Call when the focus may have moved. If the window's activation took the focus from the text
        field the last click focused, the field gets it back and is returned; nullptr otherwise. */
    juce::Component* giveFocusBack();

private:
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void noteFocusedField();

    juce::Component& root;
    // The field a click focused: at the press for a text field, at the release for a value box,
    // whose field opens then.
    juce::Component::SafePointer<juce::TextEditor> fieldFocusedByClick;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickFocusKeeper)
};

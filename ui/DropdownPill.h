#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A compact choice control: the chosen item in capitals, an optional icon, a down arrow at the
    right end; a click opens a popup menu of all items.

    Message thread only. The menu is asynchronous and may outlive the pill, so its result is
    dropped when the pill has gone.
*/
class DropdownPill final : public juce::Component
{
public:
    static constexpr juce::uint32 reopenGuardMs = 200;
    static constexpr int arrowZoneWidthPx = 18;

    DropdownPill (juce::StringArray items, juce::Colour colour);

    /** Stores the index (it may lie outside the items) and repaints; onChange is not called. */
    void setSelectedIndex (int index);
    int getSelectedIndex() const noexcept { return selectedIndex; }
    const juce::StringArray& getItems() const noexcept { return items; }

    /** size <= 0 picks an icon edge of height - 6 px. */
    void setIconSvg (const juce::String& svgText, float size);
    juce::Colour getIconColour() const noexcept { return iconColour; }

    /** Milliseconds on a wrapping counter; juce::Time::getMillisecondCounter unless replaced,
        which tests do to step over the reopen guard without waiting. */
    void setMillisecondClock (std::function<juce::uint32()> clock);

    /** Opens the menu unless the pill is disabled or a menu closed less than reopenGuardMs ago,
        so a click on the pill while its menu is open only closes the menu. */
    void showMenu();

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** Colour of text, arrow, icon and divider; owners may set it and repaint. */
    juce::Colour colour;
    /** Called with the new index after a menu choice. */
    std::function<void (int)> onChange;

private:
    void menuClosed (int result);

    juce::StringArray items;
    int selectedIndex = 0;
    juce::uint32 lastMenuCloseMs = 0;
    // Until a menu has closed there is nothing to guard against, whatever the counter reads.
    bool menuHasClosed = false;
    std::function<juce::uint32()> millisecondClock;

    std::unique_ptr<juce::Drawable> icon;
    float iconSize = 0.0f;
    juce::Colour iconColour{0xff000000};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropdownPill)
};

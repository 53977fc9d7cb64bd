#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The product's pill-shaped on/off control (not juce::ToggleButton).

    A bold monospace label, optionally led by an SVG icon (with an alternate icon for the inactive
    state and a soft glow behind the active one), or one icon over the whole pill. An optional
    icon zone on the left splits the pill into two click targets; in split-click mode Shift/Alt
    clicks and icon-zone clicks go to callbacks of their own. Split-click mode needs JUCE's
    clicking-toggles-state off, or JUCE flips the state before clicked() flips it back.

    The own onClick hides juce::Button::onClick; owners outside split-click mode reach JUCE's one
    through a juce::Button reference.
*/
class ToggleButton final : public juce::Button
{
public:
    ToggleButton (const juce::String& text, juce::Colour colour, float fontHeight);

    void setIconSvg (const juce::String& svgText, float size);
    /** Empty text removes the alternate icon. */
    void setAltIconSvg (const juce::String& svgText);
    void setFullIconSvg (const juce::String& svgText);
    void setAudioEnabled (bool shouldBeEnabled);
    bool isAudioEnabled() const noexcept { return audioEnabled; }

    /** -1 when the icon zone is off; else zoneWidthPx when positive, else width x zoneFraction. */
    float getIconZoneWidth() const;
    void updateIconZoneHover (int x);
    /** -1 no zone under the pointer, 0 the icon zone, 1 the label part. */
    int getZoneHover() const noexcept { return zoneHover; }

    /** Active means the icon shows its "on" look: audio enabled with the icon zone on, else the
        toggle state. */
    bool isActive() const noexcept;

    juce::Colour getIconColour() const noexcept { return iconColour; }
    juce::Colour getAltIconColour() const noexcept { return altIconColour; }
    juce::Colour getFullIconColour() const noexcept { return fullIconColour; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    juce::Colour colour;
    float fontHeight;

    std::function<void()> onClick;
    std::function<void()> onIconZoneClick;
    std::function<void()> onModifiedClick;

    bool splitClickMode = false;
    bool iconZoneEnabled = false;
    float zoneFraction = 0.4f;
    float zoneWidthPx = -1.0f;

protected:
    void clicked (const juce::ModifierKeys& mods) override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    void paintWithIcon (juce::Graphics& g, juce::Colour labelColour, juce::Colour iconTint, float zoneWidth);

    int pressX = 0;
    // Set only while JUCE handles a mouse press or release, so clicks posted by triggerClick()
    // are never taken for icon-zone presses.
    bool clickFromMouse = false;

    std::unique_ptr<juce::Drawable> fullIcon;
    juce::Colour fullIconColour{0xff000000};
    std::unique_ptr<juce::Drawable> icon;
    juce::Colour iconColour{0xff000000};
    float iconSize = 0.0f;
    std::unique_ptr<juce::Drawable> altIcon;
    juce::Colour altIconColour{0xff000000};

    bool audioEnabled = false;
    int zoneHover = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButton)
};

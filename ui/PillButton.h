#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The product's plain push button: a rounded pill with a bold monospace label or an SVG icon,
    tinted in one colour. Clicks reach the owner through juce::Button::onClick.

    Clicking toggles the state by default; owners that keep the state themselves turn that off.
*/
class PillButton final : public juce::Button
{
public:
    PillButton (const juce::String& text, juce::Colour colour, float fontHeight);

    /** Replaces the icon when the text parses as XML; otherwise keeps the old one. Either way the
        remembered icon colour goes back to black, the colour icons are written in. */
    void setIconSvg (const juce::String& svgText);

    bool hasIcon() const noexcept { return icon != nullptr; }
    juce::Colour getIconColour() const noexcept { return iconColour; }

    /** Tint of the label or icon and of the toggled background. A label whose tint does not read
        on the pill is drawn in the theme's text colour instead (see readableText). */
    juce::Colour colour;
    float fontHeight;

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    std::unique_ptr<juce::Drawable> icon;
    juce::Colour iconColour{0xff000000};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PillButton)
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look the product's own pills share: a rounded rectangle inset by half a pixel, a vertical
    ramp behind hovered controls, dimmed content when disabled and icons recoloured on the fly. */
struct ControlLook final
{
    static constexpr float cornerRadiusPx = 4.0f;
    static constexpr juce::uint8 disabledAlpha = 0x4c;

    /** (0.5, 0.5, width - 1, height - 1), sizes clamped at zero. */
    static juce::Rectangle<float> pillArea (const juce::Component& c);

    /** Vertical ramp from base brighter(0.1) at the top to half of that at the bottom row (kept one
        pixel long on flat controls so the gradient never degenerates). */
    static juce::ColourGradient hoverRamp (juce::Colour base, int componentHeight);

    /** Swaps the colour an icon was last painted in for the wanted one and remembers it; the
        colours of an SVG are baked into its drawables, so this is how one icon takes any tint. */
    static void recolour (juce::Drawable& icon, juce::Colour& remembered, juce::Colour wanted);

    /** Takes a new icon from SVG text, keeping the old one when the text is not a drawable SVG,
        and leaves the remembered colour black either way. A kept icon is painted back to black
        too: were only the remembered colour reset, the next recolouring would not find the
        colour the icon really has, and the icon would keep its old tint for good. */
    static void replaceIcon (std::unique_ptr<juce::Drawable>& icon, juce::Colour& remembered,
                             const juce::String& svgText);

    /** The text when it fits the width in the font, else its longest prefix (trailing blanks
        dropped) that fits with an ellipsis "…" after it. */
    static juce::String elide (const juce::String& text, const juce::Font& font, float maxWidth);

    ControlLook() = delete;
};

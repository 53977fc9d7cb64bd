#pragma once

#include <juce_graphics/juce_graphics.h>

/** Exact colour arithmetic shared by every control.

    juce::Colour::brighter and darker work in single precision and can land one step below an
    integer result (darker(0.1) of 0x21 gives 0x1d instead of 0x1e); these do the same maps on
    doubles and truncate only the final value. Alpha is always kept.
*/
struct ColourOps final
{
    /** Each of red, green and blue c becomes 255 - (255 - c) / (1 + amount), truncated. */
    static juce::Colour brighter (juce::Colour colour, double amount) noexcept
    {
        const auto map = [amount] (juce::uint8 c) { return truncate (255.0 - (255.0 - c) / (1.0 + amount)); };
        return juce::Colour (map (colour.getRed()), map (colour.getGreen()), map (colour.getBlue()), colour.getAlpha());
    }

    /** Each of red, green and blue c becomes c / (1 + amount), truncated. */
    static juce::Colour darker (juce::Colour colour, double amount) noexcept
    {
        const auto map = [amount] (juce::uint8 c) { return truncate (c / (1.0 + amount)); };
        return juce::Colour (map (colour.getRed()), map (colour.getGreen()), map (colour.getBlue()), colour.getAlpha());
    }

    /** Replaces only the alpha byte. */
    static juce::Colour withAlpha (juce::Colour colour, juce::uint8 alpha) noexcept
    {
        return juce::Colour ((colour.getARGB() & 0x00ffffffu) | ((juce::uint32) alpha << 24));
    }

    ColourOps() = delete;

private:
    static juce::uint8 truncate (double value) noexcept
    {
        // The slack absorbs the representation error of decimal amounts such as 0.1.
        return (juce::uint8) juce::jlimit (0.0, 255.0, std::floor (value + 1.0e-9));
    }
};

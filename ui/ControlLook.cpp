/*
 * Shared drawing helpers for the pills: their inset outline, the hover ramp, icon tinting and text
 * elision. replaceIcon and recolour work through a colour the caller keeps beside its icon:
 * recolour swaps exactly that colour for the wanted one, so it must always name the tint the
 * drawable really carries, and replaceIcon leaves both black.
 */
#include "ui/ControlLook.h"

#include "ui/ColourOps.h"

juce::Rectangle<float> ControlLook::pillArea (const juce::Component& c)
{
    // A 100 by 24 component gives (0.5, 0.5, 99, 23), so a 1 px stroke lands on whole pixels; a
    // zero-sized one gives 0, not -1.
    return {0.5f, 0.5f, (float) juce::jmax (0, c.getWidth() - 1), (float) juce::jmax (0, c.getHeight() - 1)};
}

juce::ColourGradient ControlLook::hoverRamp (juce::Colour base, int componentHeight)
{
    const auto top = ColourOps::brighter (base, 0.1);
    // The ramp ends on the bottom row; darker(1.0) halves each channel, and the end point stays at
    // least 1 so the gradient never collapses.
    return {top, 0.0f, 0.0f, ColourOps::darker (top, 1.0), 0.0f, (float) juce::jmax (1, componentHeight - 1), false};
}

void ControlLook::replaceIcon (std::unique_ptr<juce::Drawable>& icon, juce::Colour& remembered,
                               const juce::String& svgText)
{
    const juce::Colour black (0xff000000);
    std::unique_ptr<juce::Drawable> parsed;

    if (auto xml = juce::parseXML (svgText))
        parsed = juce::Drawable::createFromSVG (*xml);

    if (parsed != nullptr)
        icon = std::move (parsed);
    else if (icon != nullptr)
        recolour (*icon, remembered, black);

    // Black after either branch; with no old icon and unparsable text the icon stays null.
    remembered = black;
}

void ControlLook::recolour (juce::Drawable& icon, juce::Colour& remembered, juce::Colour wanted)
{
    if (remembered != wanted)
    {
        // Only the remembered colour is swapped, so a drawable painted in any other colour keeps
        // that part untouched.
        icon.replaceColour (remembered, wanted);
        remembered = wanted;
    }
}

juce::String ControlLook::elide (const juce::String& text, const juce::Font& font, float maxWidth)
{
    if (font.getStringWidthFloat (text) <= maxWidth)
        return text;

    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
    const auto withEllipsis = [&] (int length) { return text.substring (0, length).trimEnd() + ellipsis; };

    // The longest prefix that fits: widths grow with the prefix, so a binary search finds it.
    int fits = 0, tooLong = text.length();

    // fits always fits and tooLong never does (the whole text failed above); 20 characters try 10,
    // then 5 or 15, about five measurements in all.
    while (tooLong - fits > 1)
    {
        const int middle = (fits + tooLong) / 2;
        (font.getStringWidthFloat (withEllipsis (middle)) <= maxWidth ? fits : tooLong) = middle;
    }

    // If not even one character fits, fits is still 0 and the ellipsis alone comes back.
    return withEllipsis (fits);
}

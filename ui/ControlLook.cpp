#include "ui/ControlLook.h"

#include "ui/ColourOps.h"

juce::Rectangle<float> ControlLook::pillArea (const juce::Component& c)
{
    return {0.5f, 0.5f, (float) juce::jmax (0, c.getWidth() - 1), (float) juce::jmax (0, c.getHeight() - 1)};
}

juce::ColourGradient ControlLook::hoverRamp (juce::Colour base, int componentHeight)
{
    const auto top = ColourOps::brighter (base, 0.1);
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

    remembered = black;
}

void ControlLook::recolour (juce::Drawable& icon, juce::Colour& remembered, juce::Colour wanted)
{
    if (remembered != wanted)
    {
        icon.replaceColour (remembered, wanted);
        remembered = wanted;
    }
}

/*
 * Paints a rounded pill whose background shows the toggle state and hover, then either an SVG icon
 * recoloured to the content colour or a centred, word-wrapped bold label.
 */
#include "ui/PillButton.h"

#include "ui/ControlLook.h"
#include "ui/MonoFonts.h"
#include "ui/ThemeColours.h"

PillButton::PillButton (const juce::String& text, juce::Colour colourToUse, float fontHeightPx)
    : juce::Button (text)
    , colour (colourToUse)
    , fontHeight (fontHeightPx)
{
    setClickingTogglesState (true);
}

void PillButton::setIconSvg (const juce::String& svgText)
{
    ControlLook::replaceIcon (icon, iconColour, svgText);
    repaint();
}

void PillButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto area = ControlLook::pillArea (*this);
    const auto toggled = getToggleState();
    const auto base = toggled ? colour.withAlpha ((juce::uint8) 0x2e) : ThemeColours::controlBackground;
    auto content = colour;

    // A disabled pill draws no background at all and dims its content; hover only shows on an
    // enabled pill.
    if (!isEnabled())
    {
        content = colour.withAlpha (ControlLook::disabledAlpha);
    }
    else if (shouldDrawButtonAsHighlighted)
    {
        g.setGradientFill (ControlLook::hoverRamp (base, getHeight()));
        g.fillRoundedRectangle (area, ControlLook::cornerRadiusPx);
    }
    else
    {
        g.setColour (base);
        g.fillRoundedRectangle (area, ControlLook::cornerRadiusPx);
    }

    // The icon returns early, so the toggled and contrast adjustments below apply only to labels;
    // it is drawn 7.5 px inside the bounds.
    if (icon != nullptr)
    {
        ControlLook::recolour (*icon, iconColour, content);
        icon->drawWithin (g, getLocalBounds().toFloat().reduced (7.5f), juce::RectanglePlacement::centred, 1.0f);
        return;
    }

    if (toggled)
        content = ThemeColours::textStrong;
    else if (isEnabled())
        content = readableText (content, base); // a muted tint can be too faint for a label

    juce::AttributedString label;
    label.append (getButtonText(), makeMonoBoldFont (fontHeight), content);
    label.setJustification (juce::Justification::centred);
    label.setWordWrap (juce::AttributedString::byWord);

    juce::TextLayout layout;
    // The layout wraps at the full button width and is drawn centred in the whole bounds, so a
    // long label breaks into lines rather than running past the edge.
    layout.createLayout (label, (float) getWidth());
    layout.draw (g, getLocalBounds().toFloat());
}

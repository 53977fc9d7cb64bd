/*
 * Draws and drives a pill-shaped toggle built on juce::Button. paintButton picks one of three
 * layouts: an icon filling the whole pill, a plain centred label, or an icon with its label drawn
 * by paintWithIcon. Colours come from the enabled, toggle and active states. The mouse overrides
 * record where a press starts and flag that JUCE is handling a real press, so clicked() in
 * split-click mode can send Shift/Alt clicks and presses left of the zone boundary to their own
 * callbacks. The hover half kept in zoneHover limits the hover fill to the half under the pointer.
 */
#include "ui/ToggleButton.h"

#include "ui/ControlLook.h"
#include "ui/MonoFonts.h"
#include "ui/ThemeColours.h"

namespace
{
    // Space between the icon's right edge and the label when icon and label are centred together
    // as one group.
    constexpr float iconLabelGapPx = 10.0f;
    constexpr juce::uint8 glowAlpha = 0x26;
    // Glow radius as a multiple of the icon size: a 20 px icon gets a 24 px glow radius.
    constexpr float glowRadiusInIcons = 1.2f;
} // namespace

ToggleButton::ToggleButton (const juce::String& text, juce::Colour colourToUse, float fontHeightPx)
    : juce::Button (text)
    , colour (colourToUse)
    , fontHeight (fontHeightPx)
{
    // On by default, so outside split-click mode JUCE itself flips the state on each click.
    setClickingTogglesState (true);
}

void ToggleButton::setIconSvg (const juce::String& svgText, float size)
{
    // The icon and the colour kept beside it are replaced together; paint passes that kept colour
    // back to ControlLook::recolour.
    ControlLook::replaceIcon (icon, iconColour, svgText);
    // A size of 0 or less makes paintWithIcon derive the size from the height instead.
    iconSize = size;
    repaint();
}

void ToggleButton::setAltIconSvg (const juce::String& svgText)
{
    // With the alternate icon cleared, the inactive look falls back to the main icon.
    if (svgText.isEmpty())
    {
        altIcon.reset();
        altIconColour = juce::Colour (0xff000000);
    }
    else
    {
        ControlLook::replaceIcon (altIcon, altIconColour, svgText);
    }

    repaint();
}

void ToggleButton::setFullIconSvg (const juce::String& svgText)
{
    ControlLook::replaceIcon (fullIcon, fullIconColour, svgText);
    repaint();
}

void ToggleButton::setAudioEnabled (bool shouldBeEnabled)
{
    // Equal values return early so no repaint happens; the flag only affects isActive() while the
    // icon zone is on.
    if (audioEnabled == shouldBeEnabled)
        return;

    audioEnabled = shouldBeEnabled;
    repaint();
}

float ToggleButton::getIconZoneWidth() const
{
    // -1 means no zone; callers test z > 0 before using it.
    if (!iconZoneEnabled)
        return -1.0f;

    // A positive fixed width wins, else a fraction of the current width: 200 px wide at 0.4 gives
    // an 80 px zone.
    return zoneWidthPx > 0.0f ? zoneWidthPx : (float) getWidth() * zoneFraction;
}

void ToggleButton::updateIconZoneHover (int x)
{
    const auto z = getIconZoneWidth();

    // A zero-width zone, such as a button not yet given a width, leaves the hover state as it is.
    if (!iconZoneEnabled || z <= 0.0f)
        return;

    // 0 left of the boundary, 1 at or right of it: with an 80 px zone, x = 79 gives 0 and x = 80
    // gives 1.
    const auto state = (float) x >= z ? 1 : 0;

    // Repaints only when the pointer crosses the boundary, not on every move.
    if (state != zoneHover)
    {
        zoneHover = state;
        repaint();
    }
}

bool ToggleButton::isActive() const noexcept
{
    return iconZoneEnabled ? audioEnabled : getToggleState();
}

void ToggleButton::mouseMove (const juce::MouseEvent& e)
{
    updateIconZoneHover (e.x);
}

void ToggleButton::mouseEnter (const juce::MouseEvent& e)
{
    updateIconZoneHover (e.x);
    juce::Button::mouseEnter (e);
}

void ToggleButton::mouseExit (const juce::MouseEvent& e)
{
    // -1 means no half is under the pointer, so a highlighted paint fills the whole pill instead
    // of one half.
    if (zoneHover != -1)
    {
        zoneHover = -1;
        repaint();
    }

    juce::Button::mouseExit (e);
}

void ToggleButton::mouseDown (const juce::MouseEvent& e)
{
    // clicked() reads this, so the target is judged by where the press began, not where it is
    // released.
    pressX = e.x;

    // A click callback may delete the pill.
    juce::Component::SafePointer<ToggleButton> self (this);
    // The flag is true only for the span of the base call, which may reach clicked().
    clickFromMouse = true;
    juce::Button::mouseDown (e);

    // The member is touched only if the callbacks left the component alive.
    if (self != nullptr)
        clickFromMouse = false;
}

void ToggleButton::mouseUp (const juce::MouseEvent& e)
{
    juce::Component::SafePointer<ToggleButton> self (this);
    clickFromMouse = true;
    juce::Button::mouseUp (e);

    if (self != nullptr)
        clickFromMouse = false;
}

void ToggleButton::clicked (const juce::ModifierKeys& mods)
{
    // Outside split-click mode the base handling runs unchanged.
    if (!splitClickMode)
    {
        juce::Button::clicked (mods);
        return;
    }

    // Modified clicks skip the zone test and leave the toggle state alone.
    if (mods.isShiftDown() || mods.isAltDown())
    {
        if (onModifiedClick)
            onModifiedClick();

        return;
    }

    const auto z = getIconZoneWidth();

    // Only a real mouse press left of the boundary counts: with an 80 px zone, a press at x = 30
    // calls onIconZoneClick and one at x = 120 toggles.
    if (clickFromMouse && iconZoneEnabled && z > 0.0f && (float) pressX < z)
    {
        if (onIconZoneClick)
            onIconZoneClick();

        return;
    }

    // The state changes without notifying listeners; only this class's onClick reports the click.
    setToggleState (!getToggleState(), juce::dontSendNotification);

    if (onClick)
        onClick();
}

void ToggleButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto area = ControlLook::pillArea (*this);
    const auto z = getIconZoneWidth();

    if (shouldDrawButtonAsHighlighted)
    {
        // The saved state drops the clip after the fill, so later drawing covers the whole pill.
        juce::Graphics::ScopedSaveState saved (g);

        // With the pointer over one half, the hover fill is clipped to it: zoneHover 0 keeps 0 to
        // z, 1 keeps z to the right edge.
        if (iconZoneEnabled && zoneHover >= 0 && z > 0.0f)
        {
            const auto zr = juce::roundToInt (z);
            g.reduceClipRegion (zoneHover == 0
                                    ? juce::Rectangle<int> (0, 0, zr, getHeight())
                                    : juce::Rectangle<int> (zr, 0, juce::jmax (0, getWidth() - zr), getHeight()));
        }

        g.setGradientFill (ControlLook::hoverRamp (ThemeColours::controlBackground, getHeight()));
        g.fillRoundedRectangle (area, ControlLook::cornerRadiusPx);
    }

    // Split pills also get an outline on hover, so the whole control stays marked while only one
    // half is filled.
    if (shouldDrawButtonAsHighlighted && iconZoneEnabled)
    {
        g.setColour (ThemeColours::border);
        g.drawRoundedRectangle (area, ControlLook::cornerRadiusPx, 1.0f);
    }

    juce::Colour labelColour, iconTint;

    if (!isEnabled())
    {
        // Disabled: label and icon share one faded colour, whatever the toggle or active state.
        labelColour = iconTint = ThemeColours::textDim.withAlpha (ControlLook::disabledAlpha);
    }
    else
    {
        const auto idle = shouldDrawButtonAsHighlighted ? ThemeColours::textMuted : ThemeColours::textDim;
        // The label follows the toggle state and the icon follows isActive(), so with the icon
        // zone on the icon can show audio while the label shows the toggle.
        labelColour = getToggleState() ? ThemeColours::text : idle;
        iconTint = isActive() ? colour : idle;
    }

    // A full icon replaces both label and other icons, drawn inside the pill inset by 3.5 px at
    // top-left and 6 px smaller, clamped at zero.
    if (fullIcon != nullptr)
    {
        ControlLook::recolour (*fullIcon, fullIconColour, iconTint);
        fullIcon->drawWithin (
            g, {3.5f, 3.5f, juce::jmax (0.0f, area.getWidth() - 6.0f), juce::jmax (0.0f, area.getHeight() - 6.0f)},
            juce::RectanglePlacement::centred, 1.0f);
        return;
    }

    // With no icons only the bold label is drawn, centred.
    if (icon == nullptr && altIcon == nullptr)
    {
        g.setColour (labelColour);
        g.setFont (makeMonoBoldFont (fontHeight));
        g.drawText (getButtonText(), area, juce::Justification::centred, true);
        return;
    }

    paintWithIcon (g, labelColour, iconTint, z);
}

void ToggleButton::paintWithIcon (juce::Graphics& g, juce::Colour labelColour, juce::Colour iconTint, float z)
{
    // Sizes are one pixel less than the bounds, clamped so a zero-size button gives 0.
    const auto w = (float) juce::jmax (0, getWidth() - 1);
    const auto h = (float) juce::jmax (0, getHeight() - 1);
    const auto font = makeMonoBoldFont (fontHeight);
    const auto text = getButtonText();
    const auto tw = font.getStringWidthFloat (text);
    // Explicit size when positive, else height minus 7: a 30 px high button gives a 23 px icon.
    const auto s = iconSize > 0.0f ? iconSize : juce::jmax (0.0f, h - 6.0f);
    // With the zone on, the icon centres in the zone (z 80, s 20 gives 30); otherwise icon, gap
    // and label centre as one group (w 199, s 20, label 50 gives 100 - 40 = 60).
    const auto xi = iconZoneEnabled ? z / 2.0f - s / 2.0f : (w / 2.0f + 0.5f) - (s + iconLabelGapPx + tw) / 2.0f;
    const auto yi = (h / 2.0f + 0.5f) - s / 2.0f;
    const auto active = isActive();

    // Radial fade from the colour at glowAlpha at the icon's centre to transparent at radius r.
    if (active && isEnabled() && s > 0.0f)
    {
        const auto cx = xi + s / 2.0f;
        const auto cy = yi + s / 2.0f;
        const auto r = glowRadiusInIcons * s;
        g.setGradientFill (juce::ColourGradient (colour.withAlpha (glowAlpha), cx, cy,
                                                 colour.withAlpha ((juce::uint8) 0), cx + r, cy, true));
        g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
    }

    auto* chosen = icon.get();
    auto* remembered = &iconColour;

    // The alternate icon replaces the main one only in the inactive look; if only altIcon is set
    // and the button is active, chosen stays null and no icon is drawn.
    if (!active && altIcon != nullptr)
    {
        chosen = altIcon.get();
        remembered = &altIconColour;
    }

    if (chosen != nullptr)
    {
        ControlLook::recolour (*chosen, *remembered, iconTint);
        chosen->drawWithin (g, {xi, yi, s, s}, juce::RectanglePlacement::centred, 1.0f);
    }

    g.setColour (labelColour);
    g.setFont (font);

    // With the zone on, the label centres in the part right of the boundary; otherwise it starts
    // after the icon and gap, given its measured width.
    if (iconZoneEnabled)
        g.drawText (text, juce::Rectangle<float> (z, 0.5f, w + 0.5f - z, h), juce::Justification::centred, true);
    else
        g.drawText (text, juce::Rectangle<float> (xi + s + iconLabelGapPx, 0.5f, tw, h),
                    juce::Justification::centredLeft, true);

    // A 1 px separator at the boundary, inset 8 px from top and bottom.
    if (iconZoneEnabled && z > 0.0f)
    {
        g.setColour (ThemeColours::border);
        g.fillRect (juce::roundToInt (z), 8, 1, juce::jmax (0, getHeight() - 16));
    }
}

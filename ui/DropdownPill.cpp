/*
 * A pill that shows the chosen item of a list and opens a popup menu of all items when the mouse
 * is released. showMenu numbers the entries from 1, since 0 means dismissed, and routes the
 * asynchronous result through a SafePointer to menuClosed, which records the closing time and
 * applies a choice. That time feeds a reopen guard: any open attempt within reopenGuardMs of a
 * close is ignored, timed by an injectable clock. paint splits the width into a content zone and
 * an arrow zone of arrowZoneWidthPx at the right.
 */
#include "ui/DropdownPill.h"

#include "ui/ControlLook.h"
#include "ui/MonoFonts.h"
#include "ui/ThemeColours.h"

namespace
{
    constexpr float labelFontHeightPx = 14.0f;
    constexpr float iconLabelGapPx = 10.0f;
    constexpr juce::uint8 dividerAlpha = 0x40;
} // namespace

DropdownPill::DropdownPill (juce::StringArray itemsToShow, juce::Colour colourToUse)
    : colour (colourToUse)
    , items (std::move (itemsToShow))
    , millisecondClock ([] { return juce::Time::getMillisecondCounter(); })
{
}

void DropdownPill::setSelectedIndex (int index)
{
    // Not range-checked here; paint shows an empty label for an out-of-range index.
    selectedIndex = index;
    repaint();
}

void DropdownPill::setIconSvg (const juce::String& svgText, float size)
{
    // replaceIcon leaves iconColour black, matching the icon, so paint's next recolour finds the
    // colour to swap.
    ControlLook::replaceIcon (icon, iconColour, svgText);
    iconSize = size;
    repaint();
}

void DropdownPill::setMillisecondClock (std::function<juce::uint32()> clock)
{
    // Replaces the counter the reopen guard reads.
    millisecondClock = std::move (clock);
}

void DropdownPill::mouseEnter (const juce::MouseEvent&)
{
    // Repaints so paint switches between the hover ramp and the flat fill.
    repaint();
}

void DropdownPill::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void DropdownPill::mouseUp (const juce::MouseEvent&)
{
    // Opens on release, not on press.
    showMenu();
}

void DropdownPill::showMenu()
{
    if (!isEnabled())
        return;

    // Unsigned difference, so the guard holds across the counter's wrap.
    if (menuHasClosed && millisecondClock() - lastMenuCloseMs < reopenGuardMs)
        return;

    juce::PopupMenu menu;

    // Ids run from 1 because 0 is the dismissal result; the current selection is ticked.
    for (int i = 0; i < items.size(); ++i)
        menu.addItem (i + 1, items[i], true, i == selectedIndex);

    // JUCE dismisses the menu with result 0 when the pill is deleted while it is open.
    juce::Component::SafePointer<DropdownPill> safeThis (this);
    // The menu is at least as wide as the pill and anchored to it.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMinimumWidth (getWidth()),
                        [safeThis] (int result)
                        {
                            if (auto* pill = safeThis.getComponent())
                                pill->menuClosed (result);
                        });
}

void DropdownPill::menuClosed (int result)
{
    // Recorded on dismissal as well as on a choice, so the guard follows both.
    lastMenuCloseMs = millisecondClock();
    menuHasClosed = true;

    if (result <= 0)
        return;

    // Result 3 selects index 2; choosing the current item again still calls onChange.
    selectedIndex = result - 1;
    repaint();

    if (onChange)
        onChange (result - 1);
}

void DropdownPill::paint (juce::Graphics& g)
{
    const auto area = ControlLook::pillArea (*this);
    // x where the arrow zone begins; the divider sits there.
    const auto a = (float) (getWidth() - arrowZoneWidthPx);
    const auto height = (float) getHeight();
    auto content = colour;

    if (!isEnabled())
    {
        g.setColour (ThemeColours::controlBackground);
        g.fillRoundedRectangle (area, ControlLook::cornerRadiusPx);
        // The dimmed colour then serves the outline, divider, icon, label and arrow alike.
        content = ThemeColours::textDim.withAlpha (ControlLook::disabledAlpha);
        g.setColour (content);
        g.drawRoundedRectangle (area, ControlLook::cornerRadiusPx, 1.0f);
    }
    else if (isMouseOver (false))
    {
        g.setGradientFill (ControlLook::hoverRamp (ThemeColours::controlBackground, getHeight()));
        g.fillRoundedRectangle (area, ControlLook::cornerRadiusPx);
    }
    else
    {
        g.setColour (ThemeColours::controlBackground);
        g.fillRoundedRectangle (area, ControlLook::cornerRadiusPx);
    }

    g.setColour (content.withAlpha (dividerAlpha));
    // 1 px wide, inset 5 px top and bottom: a 24 px pill gets a 14 px divider.
    g.fillRect (juce::Rectangle<float> (a, 5.0f, 1.0f, juce::jmax (0.0f, height - 10.0f)));

    const auto label =
        juce::isPositiveAndBelow (selectedIndex, items.size()) ? items[selectedIndex].toUpperCase() : juce::String();
    const auto font = makeMonoBoldFont (labelFontHeightPx);
    g.setFont (font);

    if (icon != nullptr)
    {
        const auto tw = font.getStringWidthFloat (label);
        // Without an explicit size the icon is height minus 6, 18 px on a 24 px pill.
        const auto s = iconSize > 0.0f ? iconSize : height - 6.0f;
        // Icon, gap and label are centred as one group in the content zone: a = 100, s = 18, tw =
        // 40 gives xi = 50 - 34 = 16.
        const auto xi = a / 2.0f - (s + iconLabelGapPx + tw) / 2.0f;
        const auto yi = height / 2.0f - s / 2.0f;

        // Done on every paint, so the tint follows the enabled state.
        ControlLook::recolour (*icon, iconColour, content);
        icon->drawWithin (g, {xi, yi, juce::jmax (0.0f, s), juce::jmax (0.0f, s)}, juce::RectanglePlacement::centred,
                          1.0f);

        g.setColour (content);
        g.drawText (label, juce::Rectangle<float> (xi + s + iconLabelGapPx, 0.0f, tw, height),
                    juce::Justification::centredLeft, true);
    }
    else
    {
        g.setColour (content);
        g.drawText (label, juce::Rectangle<float> (0.0f, 0.0f, juce::jmax (0.0f, a), height),
                    juce::Justification::centred, true);
    }

    // The glyph is centred in the arrow zone in the content colour that either branch set last.
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xbe")),
                juce::Rectangle<float> (a, 0.0f, (float) arrowZoneWidthPx, height), juce::Justification::centred,
                false);
}

/*
 * Paints a one-pixel vertical line at the centre, tinted while hovered or dragged, and turns drags
 * into screen-pixel steps reported through onDrag.
 */
#include "ui/PanelDivider.h"

#include "ui/ThemeColours.h"

void PanelDivider::paint (juce::Graphics& g)
{
    if (getHeight() <= 0)
        return;

    g.setColour (hovered || dragging ? ThemeColours::primaryTrace.withAlpha ((juce::uint8) 0x73)
                                     : ThemeColours::border);
    g.fillRect (getWidth() / 2, 0, 1, getHeight());
}

void PanelDivider::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PanelDivider::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void PanelDivider::mouseDown (const juce::MouseEvent& e)
{
    dragging = true;
    lastX = e.getScreenX();
    repaint();
}

void PanelDivider::mouseDrag (const juce::MouseEvent& e)
{
    // Each step reports only its own move: a press at x 500 then drags to 490 and 485 send 10 and
    // then 5.
    const auto x = e.getScreenX();

    // Screen coordinates, because the editor moves the divider while it is dragged.
    if (onDrag)
        onDrag (lastX - x);

    lastX = x;
}

void PanelDivider::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    repaint();
}

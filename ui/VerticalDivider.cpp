/*
 * Draws a 1 px vertical line in the border colour, centred in the component after insetting by
 * insetX and insetY. The constructor keeps the component from taking mouse clicks.
 */
#include "ui/VerticalDivider.h"

#include "ui/ThemeColours.h"

VerticalDivider::VerticalDivider()
{
    setInterceptsMouseClicks (false, false);
}

void VerticalDivider::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (insetX, insetY);

    if (area.getHeight() <= 0.0f)
        return;

    g.setColour (ThemeColours::border);
    // The centre x is truncated to a whole pixel so the line covers one pixel column.
    g.fillRect (juce::Rectangle<float> ((float) (int) area.getCentreX(), area.getY(), 1.0f, area.getHeight()));
}

/*
 * Forwards every press on the layer to onClick when one is set.
 */
#include "ui/PanelBackdrop.h"

void PanelBackdrop::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

/*
 * Pure interface with a setter and getter for each of the four trace colours: primary, secondary
 * and their reference counterparts. The getters are not const, unlike the visualizer control
 * interfaces.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

// The four trace colours of the spectrum display, alpha included.
struct IColorSettings
{
    virtual ~IColorSettings() = default;

    virtual void setPrimaryColour (juce::Colour colour) = 0;
    virtual void setSecondaryColour (juce::Colour colour) = 0;
    virtual void setRefPrimaryColour (juce::Colour colour) = 0;
    virtual void setRefSecondaryColour (juce::Colour colour) = 0;
    virtual juce::Colour getPrimaryColour() = 0;
    virtual juce::Colour getSecondaryColour() = 0;
    virtual juce::Colour getRefPrimaryColour() = 0;
    virtual juce::Colour getRefSecondaryColour() = 0;
};

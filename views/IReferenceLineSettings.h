#pragma once

#include <juce_graphics/juce_graphics.h>

// The four reference tilt lines, indexed 0 to 3. Setters ignore other indexes; getters then
// return false, 0 dB, colour ff808080 and an empty label.
struct IReferenceLineSettings
{
    virtual ~IReferenceLineSettings() = default;

    virtual void setLineEnabled (int index, bool enabled) = 0;
    virtual bool isLineEnabled (int index) = 0;
    virtual void setLineAnchorDb (int index, float anchorDb) = 0; // dB at 1 kHz
    virtual float getLineAnchorDb (int index) = 0;
    virtual void setLineColour (int index, juce::Colour colour) = 0;
    virtual juce::Colour getLineColour (int index) = 0;
    virtual void setLineLabel (int index, juce::String label) = 0;
    virtual juce::String getLineLabel (int index) = 0;
};

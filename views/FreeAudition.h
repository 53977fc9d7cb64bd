#pragma once

#include <juce_graphics/juce_graphics.h>

// The right-button audition of the spectrum: the frequency and Q heard, and what shows them.
struct FreeAudition final
{
    bool active = false;
    float frequencyHz = 1000.0f;
    float q = 4.0f;
    juce::Path response; // resonance curve in plot coordinates
    juce::Colour colour; // the theme's strong text colour, renewed with every theme change
    juce::String label;
    int labelWidth = 0; // px, label width + 8
};

#pragma once

#include <juce_core/juce_core.h>

/** The text of a measured figure with a fixed number of decimals. */
struct FigureText final
{
    /** A value that rounds to zero from below reads "0.0", not "-0.0": a minus before zero
        suggests a reading that is not there. */
    static juce::String format (float value, int decimals)
    {
        auto text = juce::String (value, decimals);
        return text.startsWithChar ('-') && text.containsOnly ("-0.") ? text.substring (1) : text;
    }
};

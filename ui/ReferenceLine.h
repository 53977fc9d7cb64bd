#pragma once

#include <juce_core/juce_core.h>

/** One reference tilt line of the spectrum: a straight line on the log-frequency axis through
    anchorDb at 1 kHz, rising or falling by slopeDbPerOct. A plain value, copied freely.
*/
struct ReferenceLine final
{
    float slopeDbPerOct = -3.0f;
    float anchorDb = -30.0f; // level at 1 kHz
    juce::uint32 colour = 0; // ARGB
    juce::String label;
    bool enabled = false;
};

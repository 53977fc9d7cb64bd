#pragma once

#include <juce_core/juce_core.h>

// Paul Kellet's refined pink-noise filter: six one-pole sections and a one-sample term whose sum
// falls at -3 dB per octave within about 0.05 dB above 9 Hz (at 44.1 kHz).
class PinkNoiseFilter final
{
public:
    PinkNoiseFilter() = default;

    float process (float white) noexcept;
    void reset() noexcept;

private:
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, b3 = 0.0f, b4 = 0.0f, b5 = 0.0f, b6 = 0.0f;

    JUCE_LEAK_DETECTOR (PinkNoiseFilter)
};

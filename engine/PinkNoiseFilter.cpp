/*
 * Shapes white noise toward pink by summing leaky one-pole states and a one-sample term; reset
 * clears every state.
 */
#include "engine/PinkNoiseFilter.h"

float PinkNoiseFilter::process (float white) noexcept
{
    b0 = 0.99886f * b0 + white * 0.0555179f;
    b1 = 0.99332f * b1 + white * 0.0750759f;
    b2 = 0.96900f * b2 + white * 0.1538520f;
    b3 = 0.86650f * b3 + white * 0.3104856f;
    b4 = 0.55000f * b4 + white * 0.5329522f;
    b5 = -0.7616f * b5 - white * 0.0168980f;
    const float pink = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362f) * 0.11f;
    // b6 is set after the sum, so each output uses the previous sample's white value.
    b6 = white * 0.115926f;
    return pink;
}

void PinkNoiseFilter::reset() noexcept
{
    b0 = b1 = b2 = b3 = b4 = b5 = b6 = 0.0f;
}

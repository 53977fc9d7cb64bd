#pragma once

#include "views/ISmoothingStrategy.h"

#include <juce_core/juce_core.h>

// Plain mean of the dB values within [f / k, f x k] around every bin, in linear time through
// prefix sums. Bin 0 (DC) keeps its own value and no band reaches below bin 1.
class OctaveSmoothingStrategy final : public ISmoothingStrategy
{
public:
    // Half-width factors of 1/3, 1/6 and 1/12 octave bands: 2^(1/6), 2^(1/12), 2^(1/24).
    static constexpr float thirdOctaveK = 1.122462f;
    static constexpr float sixthOctaveK = 1.059463f;
    static constexpr float twelfthOctaveK = 1.029302f;

    explicit OctaveSmoothingStrategy (float halfWidthFactor)
        : k (halfWidthFactor)
    {
    }

    void computeRanges (int numBins, double sampleRate, int fftSize, std::vector<BinRange>& ranges) override;
    void apply (std::vector<float>& spectrum, const std::vector<BinRange>& ranges, std::vector<float>& prefixSums,
                std::vector<float>& scratch) override;

    float getHalfWidthFactor() const noexcept { return k; }

private:
    const float k;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OctaveSmoothingStrategy)
};

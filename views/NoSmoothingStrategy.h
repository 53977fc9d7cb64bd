/*
 * Supplies a smoothing strategy whose two overrides do nothing, so every buffer passed in keeps
 * the contents the caller gave it.
 */
#pragma once

#include "views/ISmoothingStrategy.h"

#include <juce_core/juce_core.h>

// Smoothing "Off": the spectrum stays exactly as it is.
class NoSmoothingStrategy final : public ISmoothingStrategy
{
public:
    NoSmoothingStrategy() = default;

    // The ranges vector is not written, so it still holds whatever an earlier strategy put there.
    void computeRanges (int, double, int, std::vector<BinRange>&) override {}
    void apply (std::vector<float>&, const std::vector<BinRange>&, std::vector<float>&, std::vector<float>&) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoSmoothingStrategy)
};

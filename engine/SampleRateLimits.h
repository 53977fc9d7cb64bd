#pragma once

#include <cmath>

// The sample rates the plug-in works at. A host can report any double; rates outside this range
// (or not finite) would overflow the integer sample counts and float bin widths built from them,
// so the processor and every view refuse them.
struct SampleRateLimits final
{
    static constexpr double minHz = 1.0;
    static constexpr double maxHz = 10.0e6;

    static bool isUsable (double rateHz) noexcept
    {
        return std::isfinite (rateHz) && rateHz >= minHz && rateHz <= maxHz;
    }
};

#pragma once

#include <algorithm>
#include <cmath>

// The analyser's display range: frequency (logarithmic or linear) across the plot width and
// level (dB) up its height. Positions are relative to the plot's left edge and not clamped;
// the caller's clip cuts what leaves the plot.
struct FrequencyAxis final
{
    static constexpr int logarithmic = 0;
    static constexpr int linear = 1;

    float minHz = 20.0f;
    float maxHz = 20000.0f;
    float octaves = 9.965784f; // log2 (maxHz / minHz)
    float minDb = -70.0f;
    float maxDb = 3.0f;
    int scale = logarithmic; // 1 linear, anything else logarithmic

    bool isLinear() const noexcept { return scale == linear; }

    float toPosition (float frequencyHz, float width) const noexcept
    {
        if (frequencyHz <= 0.0f)
            return 0.0f;
        if (isLinear())
        {
            const auto span = maxHz - minHz;
            return span <= 0.0f ? 0.0f : (frequencyHz - minHz) / span * width;
        }
        return octaves == 0.0f ? 0.0f : std::log2 (frequencyHz / minHz) / octaves * width;
    }

    float toFrequency (float x, float width) const noexcept
    {
        if (width <= 0.0f)
            return minHz;
        const auto t = x / width;
        const auto f = isLinear() ? minHz + t * (maxHz - minHz) : minHz * std::exp2 (t * octaves);
        return std::clamp (f, minHz, std::max (minHz, maxHz));
    }

    // y from the plot's top for a level; the top for a zero range.
    float levelToY (float levelDb, float height) const noexcept
    {
        const auto range = maxDb - minDb;
        return range == 0.0f ? 0.0f : (1.0f - (levelDb - minDb) / range) * height;
    }
};

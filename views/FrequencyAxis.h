#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// Display range of the spectrum: frequency span and scale, level span. A plain value; the analyser
// keeps octaves in step with minHz and maxHz.
struct FrequencyAxis final
{
    static constexpr int logarithmicScale = 0;
    static constexpr int linearScale = 1;

    float minHz = 20.0f;
    float maxHz = 20000.0f;
    float octaves = std::log2 (20000.0f / 20.0f);
    float minDb = -70.0f;
    float maxDb = 3.0f;
    int scale = logarithmicScale; // 1 linear, anything else logarithmic

    bool isLinear() const noexcept { return scale == linearScale; }

    // x in pixels from the plot's left edge for a plot width in pixels; not clamped.
    float toPosition (float frequencyHz, float width) const noexcept
    {
        if (!(frequencyHz > 0.0f))
            return 0.0f;

        if (isLinear())
        {
            const float span = maxHz - minHz;
            return span > 0.0f ? (frequencyHz - minHz) / span * width : 0.0f;
        }

        return octaves != 0.0f ? std::log2 (frequencyHz / minHz) / octaves * width : 0.0f;
    }

    // Hz under x pixels from the plot's left edge, clamped to the axis.
    float toFrequency (float x, float width) const noexcept
    {
        if (!(width > 0.0f))
            return minHz;

        const float t = x / width;
        const float f = isLinear() ? minHz + t * (maxHz - minHz) : minHz * std::exp2 (t * octaves);
        return juce::jlimit (minHz, maxHz, f);
    }

    // y in pixels from the plot's top for a plot height; a zero level span maps to the top.
    float levelToY (float db, float height) const noexcept
    {
        const float span = maxDb - minDb;
        return span != 0.0f ? (1.0f - (db - minDb) / span) * height : 0.0f;
    }
};

#pragma once

#include <array>

// The pointer over the plot and a short history of the hovered bin's levels (one entry per tick),
// from which the readout draws its min/max bars.
struct HoverState final
{
    static constexpr int historyLength = 20;
    using History = std::array<float, historyLength>;

    bool hovering = false;
    float x = 0.0f, y = 0.0f; // component pixels
    float frequencyHz = 0.0f;
    float levelDb = 0.0f; // the level at the pointer's height
    History primary{}, secondary{}, ghostPrimary{}, ghostSecondary{};
    int historyIndex = 0;
    bool historyFull = false;

    void record (float p, float s, float gp, float gs) noexcept
    {
        primary[(size_t) historyIndex] = p;
        secondary[(size_t) historyIndex] = s;
        ghostPrimary[(size_t) historyIndex] = gp;
        ghostSecondary[(size_t) historyIndex] = gs;
        historyIndex = (historyIndex + 1) % historyLength;

        if (historyIndex == 0)
            historyFull = true;
    }

    void clearHistory() noexcept
    {
        historyIndex = 0;
        historyFull = false;
    }

    int numEntries() const noexcept { return historyFull ? historyLength : historyIndex; }
};

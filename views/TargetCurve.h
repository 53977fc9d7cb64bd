#pragma once

#include <vector>

// Placeholder until the target-curve record lands: only what the analyser reads.
struct TargetCurve final
{
    bool loaded = false;
    std::vector<float> primaryDb, secondaryDb;

    void clear()
    {
        loaded = false;
        primaryDb = {};
        secondaryDb = {};
    }
};

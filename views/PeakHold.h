#pragma once

#include <vector>

// Highest level per bin since the last reset, for the main and the ghost feed.
struct PeakHold final
{
    bool enabled = false;
    std::vector<float> primaryDb, secondaryDb;           // main feed
    std::vector<float> ghostPrimaryDb, ghostSecondaryDb; // ghost feed

    void fill (int numBins, float db)
    {
        for (auto* v : {&primaryDb, &secondaryDb, &ghostPrimaryDb, &ghostSecondaryDb})
            v->assign ((size_t) numBins, db);
    }
};

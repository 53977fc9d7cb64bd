#pragma once

#include "views/SampleFifo.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The sidechain counterpart of the analyser's main feed: its own FIFO, window, hop count and spectra.
struct GhostFeed final
{
    static constexpr int fifoStorageSamples = 32768;

    GhostFeed()
        : fifo (fifoStorageSamples, 1)
    {
    }

    // Message thread. Allocates.
    void setUpWindow (int size, float fillDb)
    {
        fifo.setWindowSize (size);
        hopCounter = 0;
        primaryDb.assign ((size_t) (size / 2 + 1), fillDb);
        secondaryDb.assign ((size_t) (size / 2 + 1), fillDb);
    }

    SampleFifo fifo;
    int hopCounter = 0;
    std::vector<float> primaryDb, secondaryDb;
    juce::Path primaryPath, secondaryPath;

    JUCE_DECLARE_NON_COPYABLE (GhostFeed)
};

#pragma once

#include <utility>
#include <vector>

// Fractional-octave smoothing of a spectrum in dB. computeRanges decides once per FFT size and
// sample rate which bins each output bin averages; apply averages one spectrum per frame.
// A strategy keeps no per-frame state: every buffer belongs to the caller.
class ISmoothingStrategy
{
public:
    using BinRange = std::pair<int, int>; // first and last bin, inclusive

    virtual ~ISmoothingStrategy() = default;

    // Fills ranges, which the caller has sized to numBins.
    virtual void computeRanges (int numBins, double sampleRate, int fftSize, std::vector<BinRange>& ranges) = 0;

    // Smooths spectrum (one entry per range). prefixSums holds at least spectrum.size() + 1 floats
    // and scratch as many as spectrum; the result may be handed back by exchanging the two vectors.
    virtual void apply (std::vector<float>& spectrum, const std::vector<BinRange>& ranges,
                        std::vector<float>& prefixSums, std::vector<float>& scratch) = 0;
};

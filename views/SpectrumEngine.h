#pragma once

#include "views/ISmoothingStrategy.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

// Turns one stereo analysis frame into the two spectra of the analyser, in dB: channel mode,
// periodic four-term Blackman-Harris window, magnitude FFT, slope tilt, transient/tonal split,
// dB with a floor, rise/decay ballistics against the previous frame, fractional-octave smoothing.
// Message thread only; the analyser's main and sidechain feeds share one engine.
class SpectrumEngine final
{
public:
    static constexpr int minFftOrder = 11; // 2048 points
    static constexpr int maxFftOrder = 13; // 8192 points; the FIFOs hold 2 x that
    static constexpr int defaultFftOrder = 13;
    static constexpr int minOverlap = 2;
    static constexpr int maxOverlap = 8;
    static constexpr float defaultFloorDb = -90.0f;
    static constexpr float instantRiseDb = 0.5f; // rises above this show at once
    static constexpr float flatSlopeDbPerOctave = 0.001f;
    static constexpr float slopePivotHz = 1000.0f;

    SpectrumEngine();

    // An order from outside (settings file, host state) is limited to the supported 11..13.
    static int limitFftOrder (int order) noexcept;
    // Overlap factor limited to 2..8 (frames per window length).
    static int limitOverlap (int factor) noexcept;
    // Samples between frames, at least 1.
    static int hopSizeFor (int fftSize, int overlap) noexcept;

    // Resizes everything for a frame of 2^order points (order limited as limitFftOrder does). Allocates.
    void prepare (int order, float newFloorDb);

    // Hz; a rate that is not above 0 keeps the current one. Recomputes the smoothing ranges and
    // the slope weights.
    void setSampleRate (double newSampleRate);

    // 0 off, 1 1/3, 2 1/6, 3 1/12 octave; any other value is stored but keeps the current strategy.
    void setSmoothingMode (int mode);

    // Recomputes the current strategy's ranges for numBins, sampleRate and fftSize.
    void computeRanges();

    void updateSlopeWeights();

    // Analyses one frame. left and right are circular windows of fftSize samples whose oldest
    // sample sits at start; primaryDb and secondaryDb (numBins values each) hold the previous
    // frame's spectra and receive this frame's. Allocates nothing; mismatched sizes leave the
    // spectra unchanged.
    void processFrame (const std::vector<float>& left, const std::vector<float>& right, int start,
                       std::vector<float>& primaryDb, std::vector<float>& secondaryDb);

    // Set directly by the analyser, not validated.
    int channelMode = 0;           // 0 M/S, 1 L/R, 2 TRN
    float slopeDbPerOctave = 0.0f; // tilt pivoting at 1 kHz; call updateSlopeWeights after a change
    float decay = 0.95f;           // 0 replaces every frame, 1 never falls
    float floorDb = defaultFloorDb;

    int getFftOrder() const noexcept { return fftOrder; }
    int getFftSize() const noexcept { return fftSize; }
    int getNumBins() const noexcept { return numBins; }
    int getSmoothingMode() const noexcept { return smoothingMode; }
    double getSampleRate() const noexcept { return sampleRate; }
    const std::vector<float>& getWindow() const noexcept { return window; }
    const std::vector<float>& getSlopeWeights() const noexcept { return slopeWeights; }
    const std::vector<ISmoothingStrategy::BinRange>& getRanges() const noexcept { return ranges; }

private:
    void fillFrame (const float* left, const float* right, int start) noexcept;
    // Replaces the first N samples at data with the magnitudes of their spectrum in bins 0..N/2.
    void transformToMagnitudes (float* data) noexcept;

    int fftOrder = defaultFftOrder;
    int fftSize = 1 << defaultFftOrder;
    int numBins = (1 << defaultFftOrder) / 2 + 1;
    std::unique_ptr<juce::dsp::FFT> halfFft; // complex, N/2 points
    std::vector<float> window;
    std::vector<float> primaryBuffer, secondaryBuffer;            // N each: the windowed frame, then its magnitudes
    std::vector<juce::dsp::Complex<float>> complexIn, complexOut; // N/2 each
    std::vector<juce::dsp::Complex<float>> twiddles;              // e^(-2 pi i k / N), k = 0..N/2
    std::vector<ISmoothingStrategy::BinRange> ranges;
    std::vector<float> smoothedScratch;
    std::vector<float> prefixSums;
    std::unique_ptr<ISmoothingStrategy> smoothing;
    std::vector<float> slopeWeights;
    std::vector<float> tonalState; // TRN: slowly followed (tonal) magnitude per bin
    int smoothingMode = 0;
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumEngine)
};

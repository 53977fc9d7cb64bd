#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** Colours oscilloscope traces by where their energy lies: the spectral centroid of a 2048-point
    Hann-windowed FFT around a position, mapped logarithmically from 20 Hz (hue 0, red) to 20 kHz
    (hue 0.83, violet). Message thread.

    The transform is a small radix-2 FFT over tables built once: the FFTW plan behind juce::dsp::FFT
    is made for unaligned data and allocates a buffer on every run, and hues are computed on every
    16 ms tick, which must allocate nothing.
*/
class SpectralColourAnalyzer final
{
public:
    static constexpr int fftOrder = 11;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr float minCentroidHz = 20.0f;
    static constexpr float maxCentroidHz = 20000.0f;
    static constexpr float maxHue = 0.83f;

    SpectralColourAnalyzer();

    /** Hue of the first `length` values of data around index `centre`; values outside 0 .. length - 1
        count as 0, so do non-finite ones (a NaN would otherwise colour every later block). */
    float hueAt (const float* data, int length, int centre, double sampleRateHz);

    /** Hue of a centroid frequency (Hz), limited to 20 Hz .. 20 kHz. */
    static float hueForCentroid (float centroidHz) noexcept;

private:
    void transform() noexcept; // in place on re/im

    std::vector<float> window;             // Hann, normalised to sum fftSize
    std::vector<float> re, im;             // work buffers, fftSize each
    std::vector<float> cosTable, sinTable; // twiddles e^(-2 pi i k / fftSize), fftSize / 2 each
    std::vector<int> bitReversed;          // input order of each output slot

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectralColourAnalyzer)
};

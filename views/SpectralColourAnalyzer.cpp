/*
 * Computes a hue for a block of samples from its spectral centroid, using its own radix-2 FFT. The
 * constructor builds the Hann window, the twiddle tables and the bit-reversal permutation once.
 * hueAt fills re with windowed samples centred on an index, zeroes im and runs transform in place.
 * It then sums magnitude-weighted frequency over bins 1 .. fftSize / 2 and passes the centroid to
 * hueForCentroid. Only the work buffers change between calls.
 */
#include "views/SpectralColourAnalyzer.h"

#include <algorithm>
#include <cmath>

SpectralColourAnalyzer::SpectralColourAnalyzer()
    : window ((size_t) fftSize)
    , re ((size_t) fftSize)
    , im ((size_t) fftSize)
    , cosTable ((size_t) fftSize / 2)
    , sinTable ((size_t) fftSize / 2)
    , bitReversed ((size_t) fftSize)
{
    // The final true asks JUCE to normalise the window.
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t) fftSize,
                                                              juce::dsp::WindowingFunction<float>::hann, true);

    for (int k = 0; k < fftSize / 2; ++k)
    {
        // Twiddle angle -2 pi k / N. Only the first half is stored, because the butterflies use k
        // x twiddleStep < N / 2.
        const double angle = -2.0 * juce::MathConstants<double>::pi * k / fftSize;
        cosTable[(size_t) k] = (float) std::cos (angle);
        sinTable[(size_t) k] = (float) std::sin (angle);
    }

    for (int i = 0; i < fftSize; ++i)
    {
        int reversed = 0;
        for (int bit = 0; bit < fftOrder; ++bit)
            reversed |= ((i >> bit) & 1) << (fftOrder - 1 - bit);
        bitReversed[(size_t) i] = reversed;
    }
}

void SpectralColourAnalyzer::transform() noexcept
{
    for (int i = 0; i < fftSize; ++i)
    {
        const int j = bitReversed[(size_t) i];
        // Swapping only when j > i exchanges each pair once. A second swap would undo the first.
        if (j > i)
        {
            std::swap (re[(size_t) i], re[(size_t) j]);
            std::swap (im[(size_t) i], im[(size_t) j]);
        }
    }

    for (int half = 1; half < fftSize; half *= 2)
    {
        // Stage spans of 2, 4, ... , 2048. The first stage uses only twiddle 0; the last (half
        // 1024) uses every table entry.
        const int twiddleStep = fftSize / (2 * half);

        for (int start = 0; start < fftSize; start += 2 * half)
            for (int k = 0; k < half; ++k)
            {
                const auto w = (size_t) (k * twiddleStep);
                const auto a = (size_t) (start + k), b = a + (size_t) half;
                // (tr, ti) is the twiddle times the lower element b. The butterfly then leaves a +
                // t in a and a - t in b.
                const float tr = re[b] * cosTable[w] - im[b] * sinTable[w];
                const float ti = re[b] * sinTable[w] + im[b] * cosTable[w];
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
    }
}

float SpectralColourAnalyzer::hueAt (const float* data, int length, int centre, double sampleRateHz)
{
    // The frame covers centre - 1024 .. centre + 1023. For example, centre 1024 reads indices 0 ..
    // 2047.
    const int start = centre - fftSize / 2;

    for (int k = 0; k < fftSize; ++k)
    {
        const int s = start + k;
        float x = 0.0f;

        if (data != nullptr && s >= 0 && s < length && std::isfinite (data[s]))
            x = data[s];

        re[(size_t) k] = x * window[(size_t) k];
    }

    std::fill (im.begin(), im.end(), 0.0f);
    transform();

    const float binWidthHz = (float) (sampleRateHz / fftSize);
    float weighted = 0.0f, total = 0.0f;

    // Bins 1 .. 1024: DC is left out and the Nyquist bin is kept. At 48 kHz each bin is 48000 /
    // 2048 = 23.4375 Hz wide, so bin k stands at k x 23.4375 Hz.
    for (int k = 1; k <= fftSize / 2; ++k)
    {
        const float magnitude = std::sqrt (re[(size_t) k] * re[(size_t) k] + im[(size_t) k] * im[(size_t) k]);
        weighted += (float) k * binWidthHz * magnitude;
        total += magnitude;
    }

    // A rate not above 0 or a non-finite spectrum has no centroid to speak of: silence's hue.
    if (!(total >= 1.0e-10f) || !std::isfinite (weighted) || !(binWidthHz > 0.0f))
        return hueForCentroid (minCentroidHz);

    // The centroid is the magnitude-weighted mean frequency.
    return hueForCentroid (weighted / total);
}

float SpectralColourAnalyzer::hueForCentroid (float centroidHz) noexcept
{
    const float c = juce::jlimit (minCentroidHz, maxCentroidHz, centroidHz);
    // Position of the centroid between log2(20) and log2(20000), scaled to 0 .. 0.83. For example,
    // 632 Hz (the geometric mean) gives about 0.415.
    return (std::log2 (c) - std::log2 (minCentroidHz)) / (std::log2 (maxCentroidHz) - std::log2 (minCentroidHz)) *
           maxHue;
}

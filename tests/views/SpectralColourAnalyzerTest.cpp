/*
 * Tests the hue that SpectralColourAnalyzer derives from the spectral centroid of a window of
 * samples, and the mapping `hueForCentroid` uses to place that centroid on a log scale up to a top
 * hue of 0.83. Further cases check three things: the window reads zeros outside 0 .. length - 1,
 * non-finite samples count as zero, and a sample rate of 0 gives the lowest hue.
 */
#include "views/SpectralColourAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;

    // Samples of a sine at the 48 kHz test rate, starting at phase 0; 1000 Hz, for example,
    // repeats every 48 samples.
    std::vector<float> sine (double hz, int length, float amplitude = 0.8f)
    {
        std::vector<float> v ((size_t) length);
        for (int i = 0; i < length; ++i)
            v[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
        return v;
    }

    struct HueCase
    {
        const char* name;
        std::vector<float> signal;
        float expectedHue;
        float tolerance;
    };

    TEST (SpectralColourAnalyzer, HueFollowsTheCentroidOnALogScale)
    {
        // Expected hues follow 0.83 * log2(f / 20) / log2(1000), a log axis from 20 Hz to 20 kHz;
        // 1 kHz is 50 times 20 Hz, so 0.83 * 5.64 / 9.97 gives about 0.47. Silence must give
        // exactly 0.
        const std::vector<HueCase> cases{
            {"silence", std::vector<float> (8192, 0.0f), 0.0f, 0.0f},
            {"100 Hz", sine (100.0, 8192), 0.83f * std::log2 (5.0f) / std::log2 (1000.0f), 0.02f},
            {"1 kHz", sine (1000.0, 8192), 0.83f * std::log2 (50.0f) / std::log2 (1000.0f), 0.01f},
            {"10 kHz", sine (10000.0, 8192), 0.83f * std::log2 (500.0f) / std::log2 (1000.0f), 0.01f},
        };

        SpectralColourAnalyzer analyzer;
        for (const auto& c : cases)
            EXPECT_NEAR (analyzer.hueAt (c.signal.data(), (int) c.signal.size(), 4096, rate), c.expectedHue,
                         c.tolerance)
                << c.name;

        // Centroids outside 20 Hz .. 20 kHz clamp: 5 Hz gives 0 and 40 kHz gives the top hue,
        // 0.83.
        EXPECT_FLOAT_EQ (SpectralColourAnalyzer::hueForCentroid (5.0f), 0.0f);
        EXPECT_FLOAT_EQ (SpectralColourAnalyzer::hueForCentroid (40000.0f), 0.83f);
    }

    // Outside 0 .. length - 1 the FFT sees zeros: whatever lies beyond `length` plays no part, and
    // a window reaching before the start equals one over an explicitly zero-padded copy.
    TEST (SpectralColourAnalyzer, PadsWithZerosAtTheCaptureEnds)
    {
        SpectralColourAnalyzer analyzer;
        const auto tone = sine (440.0, 3000);

        std::vector<float> padded (1024, 0.0f);
        padded.insert (padded.end(), tone.begin(), tone.end());
        // Position 0 of the bare tone must give exactly the hue of position 1024 in a copy led by
        // 1024 zeros.
        EXPECT_EQ (analyzer.hueAt (tone.data(), 3000, 0, rate), analyzer.hueAt (padded.data(), 4024, 1024, rate))
            << "start";

        auto withTail = tone;
        const auto loud = sine (12000.0, 3000, 1.0f);
        std::copy (loud.begin() + 2000, loud.end(), withTail.begin() + 2000);
        auto zeroTail = tone;
        std::fill (zeroTail.begin() + 2000, zeroTail.end(), 0.0f);
        // withTail carries a loud 12 kHz tone from sample 2000 on, but with length 2000 it must
        // match a copy whose tail is zero and whose length includes it.
        EXPECT_EQ (analyzer.hueAt (withTail.data(), 2000, 1800, rate),
                   analyzer.hueAt (zeroTail.data(), 3000, 1800, rate))
            << "end";
    }

    TEST (SpectralColourAnalyzer, NonFiniteValuesCountAsZeroAndNoRateGivesTheLowestHue)
    {
        SpectralColourAnalyzer analyzer;
        auto tone = sine (1000.0, 4096);
        auto holed = tone;
        tone[2000] = 0.0f;
        holed[2000] = std::numeric_limits<float>::quiet_NaN();
        holed[2100] = std::numeric_limits<float>::infinity();
        tone[2100] = 0.0f;

        // The two signals differ only at 2000 and 2100, where one holds NaN and infinity and the
        // other 0.
        EXPECT_EQ (analyzer.hueAt (holed.data(), 4096, 2048, rate), analyzer.hueAt (tone.data(), 4096, 2048, rate));
        EXPECT_EQ (analyzer.hueAt (tone.data(), 4096, 2048, 0.0), 0.0f);
    }
} // namespace

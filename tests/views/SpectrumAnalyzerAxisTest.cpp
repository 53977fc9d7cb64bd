/*
 * Tests FrequencyAxis, which maps frequency to x and back on the logarithmic and the linear scale
 * over 20 Hz .. 20 kHz, clamping frequencies but not positions. It also tests
 * `SpectrumAnalyzer::noteName`, which names the nearest note and adds a cents suffix when the
 * frequency is off pitch.
 */
#include "views/FrequencyAxis.h"
#include "views/SpectrumAnalyzer.h"

#include <gtest/gtest.h>

TEST (SpectrumAnalyzerAxis, MappingsOnBothScales)
{
    FrequencyAxis log;
    FrequencyAxis lin;
    lin.scale = FrequencyAxis::linearScale;
    constexpr float w = 1000.0f;

    // On the log scale the midpoint is the geometric mean, sqrt(20 * 20000) ≈ 632.5 Hz. On the
    // linear scale the midpoint is 20 + 0.5 * 19980 = 10010 Hz, and a tenth of the width is 20 +
    // 1998 = 2018 Hz.
    struct Case
    {
        const char* name;
        const FrequencyAxis& axis;
        float frequencyHz, x;
    } cases[]{
        {"log: minimum at 0", log, 20.0f, 0.0f},           {"log: maximum at the width", log, 20000.0f, w},
        {"log: 632.5 Hz half way", log, 632.456f, 500.0f}, {"lin: 10010 Hz half way", lin, 10010.0f, 500.0f},
        {"lin: 2018 Hz at a tenth", lin, 2018.0f, 100.0f},
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (c.axis.toPosition (c.frequencyHz, w), c.x, 0.01f) << c.name;
        // The inverse mapping must agree to a relative 1e-4.
        EXPECT_NEAR (c.axis.toFrequency (c.x, w), c.frequencyHz, c.frequencyHz * 1.0e-4f) << c.name;
    }

    // On the log scale 0 Hz maps to position 0. Frequencies from toFrequency stay within 20 ..
    // 20000 Hz, even at zero width. toPosition, in contrast, places 10 Hz left of 0.
    EXPECT_EQ (log.toPosition (0.0f, w), 0.0f) << "no log of 0";
    EXPECT_EQ (log.toFrequency (-50.0f, w), 20.0f) << "clamped below";
    EXPECT_EQ (lin.toFrequency (2.0f * w, w), 20000.0f) << "clamped above";
    EXPECT_EQ (log.toFrequency (10.0f, 0.0f), 20.0f) << "zero width";
    EXPECT_LT (log.toPosition (10.0f, w), 0.0f) << "positions are not clamped";
}

TEST (SpectrumAnalyzerAxis, NoteNamesWithCents)
{
    // Cents are rounded offsets from the nearest note with A4 at 440 Hz: 445 Hz is 1200 * log2(445
    // / 440) ≈ +19.6, shown as +20. The suffix is dropped when the offset rounds to 0. Both 8 Hz
    // and 0 Hz give an empty name.
    struct Case
    {
        float frequencyHz;
        const char* name;
    } cases[]{{440.0f, "A4"},
              {466.16f, "A#4"},
              {261.6f, "C4"},
              {445.0f, "A4 +20\xc2\xa2"},
              {436.0f, "A4 -16\xc2\xa2"},
              {27.5f, "A0"},
              {8.18f, "C-1 +1\xc2\xa2"},
              {8.0f, ""},
              {0.0f, ""},
              {4186.0f, "C8"},
              {15.0f, "B-1 -49\xc2\xa2"}};

    for (const auto& c : cases)
        EXPECT_EQ (SpectrumAnalyzer::noteName (c.frequencyHz), juce::String::fromUTF8 (c.name))
            << c.frequencyHz << " Hz";
}

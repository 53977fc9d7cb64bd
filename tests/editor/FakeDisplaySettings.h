/*
 * Keeps each spectrum display setting in a plain public field, so panel tests can write values
 * through ISpectrumDisplaySettings and read them back or inspect the fields directly. Every setter
 * stores its argument unchanged and its getter returns it, with no clamping, validation or
 * notification. The four colours share one array, and the per-line settings share a four-entry
 * array of Line records indexed by the caller's line number. FakeOscilloscopeControls builds on
 * FakeVisualizer, so it also records visibility, freeze and channel mode, and it adds stores for
 * the scope settings a preference panel reads.
 */
#pragma once

#include "FakeViewControls.h"
#include "views/IOscilloscopeControls.h"
#include "views/ISpectrumDisplaySettings.h"

#include <array>

// Plain stores behind the spectrum's settings interfaces, for panels tested without a real view.
struct FakeDisplaySettings final : ISpectrumDisplaySettings
{
    // Both bounds are stored as given through the comma operator; nothing checks that lo is below
    // hi, and the frequency range below works the same way.
    void setDbRange (float lo, float hi) override { minDb = lo, maxDb = hi; }
    void setFrequencyRange (float lo, float hi) override { minHz = lo, maxHz = hi; }
    float getMinDb() override { return minDb; }
    float getMaxDb() override { return maxDb; }
    float getMinFrequency() override { return minHz; }
    float getMaxFrequency() override { return maxHz; }

    // Slot order shared by these setters and getters: 0 primary, 1 secondary, 2 reference primary,
    // 3 reference secondary.
    void setPrimaryColour (juce::Colour c) override { colours[0] = c; }
    void setSecondaryColour (juce::Colour c) override { colours[1] = c; }
    void setRefPrimaryColour (juce::Colour c) override { colours[2] = c; }
    void setRefSecondaryColour (juce::Colour c) override { colours[3] = c; }
    juce::Colour getPrimaryColour() override { return colours[0]; }
    juce::Colour getSecondaryColour() override { return colours[1]; }
    juce::Colour getRefPrimaryColour() override { return colours[2]; }
    juce::Colour getRefSecondaryColour() override { return colours[3]; }

    void setFftOrder (int o) override { fftOrder = o; }
    int getFftOrder() override { return fftOrder; }
    void setOverlap (int o) override { overlap = o; }
    int getOverlap() override { return overlap; }
    void setSmoothing (int s) override { smoothing = s; }
    int getSmoothing() override { return smoothing; }
    void setDecay (float d) override { decay = d; }
    float getDecay() override { return decay; }
    void setSlope (float s) override { slope = s; }
    float getSlope() override { return slope; }

    // The index is cast to size_t and used with operator[] on a four-entry array, so callers must
    // pass 0 to 3 for this and every line accessor below.
    void setLineEnabled (int i, bool e) override { lines[(size_t) i].enabled = e; }
    bool isLineEnabled (int i) override { return lines[(size_t) i].enabled; }
    void setLineAnchorDb (int i, float db) override { lines[(size_t) i].anchorDb = db; }
    float getLineAnchorDb (int i) override { return lines[(size_t) i].anchorDb; }
    void setLineColour (int i, juce::Colour c) override { lines[(size_t) i].colour = c; }
    juce::Colour getLineColour (int i) override { return lines[(size_t) i].colour; }
    void setLineLabel (int i, juce::String l) override { lines[(size_t) i].label = l; }
    juce::String getLineLabel (int i) override { return lines[(size_t) i].label; }

    void setSolidFill (bool s) override { solidFill = s; }
    bool getSolidFill() override { return solidFill; }
    void setBrightness (float b) override { brightness = b; }
    float getBrightness() override { return brightness; }
    void setFrequencyScale (int s) override { frequencyScale = s; }
    int getFrequencyScale() override { return frequencyScale; }

    // Settings of one line; every entry of lines starts from these defaults, disabled and with an
    // empty label, until a test changes it.
    struct Line
    {
        bool enabled = false;
        float anchorDb = -30.0f;
        juce::Colour colour{0xff808080};
        juce::String label;
    };

    // Starting values that a read returns before any write, so a test can tell whether a panel
    // wrote its own value.
    float minDb = -90.0f, maxDb = 6.0f, minHz = 30.0f, maxHz = 18000.0f;
    std::array<juce::Colour, 4> colours{juce::Colour (0xff112233), juce::Colour (0xff445566), juce::Colour (0xff778899),
                                        juce::Colour (0xffaabbcc)};
    int fftOrder = 13, overlap = 4, smoothing = 2;
    float decay = 0.95f, slope = 4.5f;
    // Default-constructed, so all four lines start from Line's member initialisers.
    std::array<Line, 4> lines;
    bool solidFill = true;
    float brightness = 1.3f;
    int frequencyScale = 1;
};

// The footer's scope stand-in records little; the preference panel also needs split view and brightness.
struct FakeOscilloscopeControls final : FakeVisualizer<IOscilloscopeControls>
{
    // Stores only vertical scale, spectral colouring, split view and brightness; time division and
    // BPM are dropped, and the window length always reads 0.
    void setVerticalScale (float s) override { verticalScale = s; }
    float getVerticalScale() const override { return verticalScale; }
    void setTimeDivision (int) override {}
    float getWindowLengthMs() const override { return 0.0f; }
    void setBpm (double) override {}
    void setSpectralColouring (bool s) override { spectral = s; }
    bool isSpectralColouring() const override { return spectral; }
    void setSplitView (bool s) override { split = s; }
    bool isSplitView() const override { return split; }
    void setBrightness (float b) override { brightness = b; }
    float getBrightness() const override { return brightness; }

    // split starts true here, while FakeScope's isSplitView always returns false.
    bool spectral = false, split = true;
    float verticalScale = 1.0f, brightness = 1.0f;
};

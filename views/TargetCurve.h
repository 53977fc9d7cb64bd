#pragma once

#include "views/FrequencyAxis.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** A peak-hold snapshot saved as a JSON file and drawn back as a dashed target over the spectrum.
    The arrays keep what the file holds; the analyser draws the copies mapped onto its own bins,
    so a curve saved at another FFT size or sample rate lines up by frequency and nothing reads
    past the stored arrays. Message thread only.
*/
class TargetCurve final
{
public:
    static constexpr size_t maxFileBytes = 4u << 20; // a 65536-point curve is about 2.5 MB
    static constexpr int maxJsonDepth = 2;           // the object and its two arrays
    static constexpr int minFftSize = 64;
    static constexpr int maxFftSize = 65536;
    static constexpr double minSampleRateHz = 8000.0;
    static constexpr double maxSampleRateHz = 768000.0;
    static constexpr float minLevelDb = -300.0f;
    static constexpr float maxLevelDb = 100.0f;
    static constexpr double notLoadedSampleRateHz = 44100.0;
    static constexpr float dashOnPx = 4.0f;
    static constexpr float dashOffPx = 3.0f;
    static constexpr float dashStrokePx = 1.2f;

    TargetCurve() = default;

    // Back to not loaded, storage released.
    void clear();

    // The file's text: the keys in their fixed order, written by juce::JSON::toString.
    static juce::String toJson (const std::vector<float>& primaryValues, const std::vector<float>& secondaryValues,
                                int fftSize, int numBins, double sampleRate, const FrequencyAxis& axis,
                                const juce::String& modeText);

    // Clears first, so a refused file leaves no target. True when a curve was loaded; the mapped
    // arrays then still need mapToBins.
    bool loadFromFile (const juce::File& file);

    // Resamples the stored curve onto bins of the analyser's size and rate: interpolated where
    // the analyser's bins are finer, the loudest stored bin where they are coarser (a peak hold
    // must not lose its peaks), minLevelDb above the stored curve's top frequency. Allocates; call
    // on load and when the FFT size or the sample rate changes.
    void mapToBins (int currentFftSize, int currentNumBins, double currentSampleRate);

    // Builds primaryPath and secondaryPath from the mapped arrays with the analyser's curve
    // builder (open curves), and their dashed outlines. Call when the layout, the level range or
    // the mapping changes, not per paint. buildCurve (path, dB, height, closeToBottom).
    template <typename CurveBuilder> void rebuildPaths (float width, float height, CurveBuilder&& buildCurve)
    {
        if (!loaded || width <= 0.0f || height <= 0.0f)
            return;
        buildCurve (primaryPath, mappedPrimaryDb, height, false);
        buildCurve (secondaryPath, mappedSecondaryDb, height, false);
        rebuildDashes();
    }

    // Fills the dashed outlines translated to the plot's origin.
    void draw (juce::Graphics& g, juce::Point<float> plotOrigin, bool primaryVisible, bool secondaryVisible,
               juce::Colour primaryColour, juce::Colour secondaryColour) const;

    bool loaded = false;
    std::vector<float> primaryDb, secondaryDb; // dB per stored bin, as read
    int fftSize = 0;
    int numBins = 0;
    double sampleRate = notLoadedSampleRateHz;
    juce::Path primaryPath, secondaryPath; // plot coordinates

    std::vector<float> mappedPrimaryDb, mappedSecondaryDb; // dB per analyser bin

private:
    void rebuildDashes();

    juce::Path primaryDashes, secondaryDashes; // plot coordinates, filled on paint

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TargetCurve)
};

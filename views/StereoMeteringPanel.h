#pragma once

#include "engine/IAudioDataSink.h"
#include "ui/FigureText.h"
#include "ui/HintManager.h"
#include "views/AudioVisualizerBase.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

// Side panel showing the stereo image of the main input: a goniometer (mid up, side across) kept
// as a persistence image at physical resolution, the smoothed left/right correlation, and the
// side share of the energy in ten octave bands. Message thread only; samples arrive through the
// base's FIFO.
class StereoMeteringPanel final : public AudioVisualizerBase, public IAudioDataSink
{
public:
    static constexpr int fifoCapacitySamples = 8192;
    static constexpr int windowSizeSamples = 1024;
    static constexpr int fftOrder = 10;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int numBands = 10;
    static constexpr int goniometerStride = 4;     // every 4th sample of the window becomes a point
    static constexpr juce::uint8 fadeAlpha = 0x26; // how much the old points fade per update
    static constexpr float correlationSmoothing = 0.15f;
    static constexpr float widthSmoothing = 0.2f;
    static constexpr std::array<float, numBands> bandCentresHz{31.5f,   63.0f,   125.0f,  250.0f,  500.0f,
                                                               1000.0f, 2000.0f, 4000.0f, 8000.0f, 16000.0f};

    struct BinRange
    {
        int lowest = 1, highest = 0; // inclusive; empty when highest < lowest
        bool isEmpty() const noexcept { return highest < lowest; }
    };

    StereoMeteringPanel();
    ~StereoMeteringPanel() override;

    // FFT bins (1024 points) of the octave band around centreHz. A rate that is not a finite
    // positive number gives an empty range instead of dividing by zero.
    static BinRange bandBins (float centreHz, double rateHz) noexcept;

    void setHintManager (HintManager* manager) noexcept { hintManager = manager; }

    // IAudioDataSink, forwarded to the base.
    void pushSamples (const juce::AudioBuffer<float>& buffer) override;
    void setSampleRate (double newSampleRate) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    float getCorrelation() const noexcept { return correlation; }
    /** The correlation figure as the panel prints it. */
    juce::String getCorrelationText() const { return FigureText::format (correlation, 2); }
    const std::array<float, numBands>& getBandWidths() const noexcept { return bandWidths; }
    const juce::Image& getGoniometerImage() const noexcept { return goniometerImage; }
    juce::Rectangle<int> getGoniometerBounds() const noexcept { return goniometerBounds; }
    juce::Rectangle<int> getGoniometerArea() const noexcept { return goniometerArea; }
    juce::Rectangle<int> getCorrelationArea() const noexcept { return correlationArea; }
    juce::Rectangle<int> getWidthArea() const noexcept { return widthArea; }
    // The correlation bar, and the box in which its figure is printed (component pixels).
    juce::Rectangle<float> getCorrelationBar() const noexcept;
    juce::Rectangle<float> getCorrelationFigureArea() const noexcept;

    // Background (skipped when transparent), then a ramp from the colour at alpha 0x4c at the level
    // down to transparent, capped by a 1 px line in the full colour; level limited to 0 .. 1.
    static void drawLevelBar (juce::Graphics& g, juce::Rectangle<float> area, float level, juce::Colour colour,
                              juce::Colour background);

private:
    static constexpr int titleHeightPx = 20;
    static constexpr int correlationHeightPx = 62;
    static constexpr int minFullHeightPx = 218;
    static constexpr int compactGoniometerHeightPx = 60;
    static constexpr int spaceBelowGoniometerPx = 158;
    static constexpr int labelRowHeightPx = 20;
    static constexpr int barInsetPx = 4;
    static constexpr float fontHeightPx = 14.0f;

    void processNewData (int numNewSamples) override;
    void sampleRateChanged() override;

    void updateGoniometer();
    void fadeGoniometer();
    float windowCorrelation() const noexcept;
    void updateBandWidths();
    void placeCorrelationFigure() noexcept;
    void rebuildImage();
    void clearImage();
    juce::Rectangle<int> markedArea() const noexcept;
    bool imageCoversBounds() const noexcept;

    void paintGoniometer (juce::Graphics& g, juce::Rectangle<int> imageArea) const;
    void paintCorrelation (juce::Graphics& g) const;
    void paintWidths (juce::Graphics& g) const;

    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> window;
    std::vector<float> midData, sideData, spectrumData; // 1024 complex values each: two inputs, one spectrum
    juce::Image goniometerImage;
    juce::Rectangle<int> goniometerBounds;
    juce::Colour goniometerBackground{0x00000000};
    // Per image row, the columns that may differ from the background (physical pixels); rows
    // outside them are skipped by the fade and filled instead of copied when painting.
    std::vector<juce::Range<int>> markedSpans;
    float renderScale = 0.0f;
    float correlation = 0.0f;
    // The figure sits in one half of the bar and changes halves only when the marker reaches it.
    bool figureOnLeft = true;
    float figureChipWidthPx = 0.0f; // the widest figure, "-1.00", with its padding
    std::array<float, numBands> bandWidths{};
    std::array<BinRange, numBands> bandRanges{};
    juce::Rectangle<int> goniometerArea, correlationArea, widthArea;
    HintManager* hintManager = nullptr;
    HintManager::HintHandle hoverHint;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StereoMeteringPanel)
};

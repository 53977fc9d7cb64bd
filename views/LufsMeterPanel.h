#pragma once

#include "engine/IAudioDataSink.h"
#include "engine/ILufsSource.h"
#include "ui/HintManager.h"
#include "views/AudioVisualizerBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// Side panel with the loudness figures of the processed output: a short-term bar with its scale
// and an integrated-loudness marker, five main figures and three maxima, and a reset button for
// the long-term figures. It takes no samples of its own: each tick reads the figures from the
// processor's ILufsSource and repaints. Message thread only.
class LufsMeterPanel final : public AudioVisualizerBase, public IAudioDataSink
{
public:
    static constexpr int fifoCapacitySamples = 8192;
    static constexpr int windowSizeSamples = 1024;
    static constexpr float absentBelow = -99.5f; // at or below: no measurement, shown as "--"
    static constexpr float barTopLufs = 2.0f;
    static constexpr float barBottomLufs = -15.0f;

    // Draws a circular arrow; the panel wires its click to ILufsSource::requestReset.
    class ResetButton final : public juce::Button
    {
    public:
        ResetButton();
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResetButton)
    };

    // The source is not owned and must outlive the panel.
    explicit LufsMeterPanel (ILufsSource* source);
    ~LufsMeterPanel() override;

    void setHintManager (HintManager* manager) noexcept { hintManager = manager; }

    // IAudioDataSink: the samples are ignored; they would only make every tick repaint the panel.
    void pushSamples (const juce::AudioBuffer<float>& buffer) override;
    void setSampleRate (double newSampleRate) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    // "--" at or below -99.5, else one fixed decimal.
    static juce::String formatValue (float value);
    static juce::Colour loudnessColour (float lufs);
    static juce::Colour peakColour (float db);
    static juce::Colour dynamicsColour (float lu);

    /** Below the height that the full layout needs (margins, reset button, main figures and
        maxima), the eight figures are listed beside the bar one per row, the label above its
        value, without units or boxes round the maxima. */
    bool isCompact() const noexcept { return compact; }
    static constexpr int compactBelowHeightPx = 388;

    ResetButton& getResetButton() noexcept { return resetButton; }
    juce::Rectangle<int> getBarArea() const noexcept { return barArea; }
    juce::Rectangle<int> getMainArea() const noexcept { return mainArea; }
    juce::Rectangle<int> getMaxArea() const noexcept { return maxArea; }
    const std::array<juce::Rectangle<int>, 3>& getMaxRows() const noexcept { return maxRows; }

    // The short-term bar's rectangle inside barArea and the y of a level on it.
    juce::Rectangle<float> getBarRectangle() const noexcept;
    float levelToY (float lufs) const noexcept;

private:
    enum class ColourRule
    {
        loudness,
        peak,
        dynamics,
        strong
    };

    // Fonts are made once: a font lookup per text on every paint costs more than drawing it.
    struct FigureStyle
    {
        juce::Font label, value, unit;
        int gapPx;
    };

    static constexpr int marginPx = 6;
    static constexpr int barColumnWidthPx = 48;
    static constexpr int buttonSizePx = 18;
    static constexpr int mainHeightPx = 232;
    static constexpr int maxHeightPx = 126;
    static constexpr int maxRowHeightPx = 40;
    static constexpr int maxRowPitchPx = 43;

    void processNewData (int numNewSamples) override;

    static juce::Colour colourFor (ColourRule rule, float value);

    // The colours the cached background was drawn in; a theme change shows up as a difference.
    struct BackgroundColours
    {
        juce::Colour background, controlBackground, border, bandLabel, text, textDim;
        bool operator== (const BackgroundColours& other) const noexcept;
    };

    static BackgroundColours currentBackgroundColours() noexcept;
    static constexpr int numFigures = 8; // the five main figures, then the three maxima

    // Where a figure's value and unit are drawn, and where the bar level and marker can reach.
    juce::Rectangle<int> valueArea (int figure) const noexcept;
    juce::Rectangle<int> barLevelArea() const noexcept;
    // valueArea grown to the panel's width and by half a value's height: what its glyphs can reach
    // in a squeezed panel. Repainted whenever the figure changes.
    juce::Rectangle<int> valueReach (int figure) const noexcept;
    void rebuildBackground (float scale);

    // What does not change from tick to tick (boxes, labels, the bar's box and scale) is drawn into
    // backgroundImage; paint blits it and draws the figures, the bar level and the marker over it.
    void paintBarBox (juce::Graphics& g) const;
    void paintBarLevel (juce::Graphics& g) const;
    void paintMainFigures (juce::Graphics& g, bool background) const;
    void paintMaxima (juce::Graphics& g, bool background) const;
    void paintCompactFigures (juce::Graphics& g, bool background) const;
    static void paintValueAndUnit (juce::Graphics& g, juce::Rectangle<int> area, float value, ColourRule rule,
                                   const char* unit, const FigureStyle& style);

    ILufsSource* lufsSource;
    ResetButton resetButton;
    juce::Rectangle<int> barArea, mainArea, maxArea;
    std::array<juce::Rectangle<int>, 3> maxRows;
    std::array<juce::Rectangle<int>, 5> mainRows; // one per main figure, from the top
    bool compact = false;
    std::array<juce::Rectangle<int>, 8> compactRows; // compact form: one per figure, from the top
    float shortTerm = -100.0f;
    float integrated = -100.0f;
    float loudnessRange = -100.0f;
    float psr = 0.0f;
    float plr = 0.0f;
    float momentaryMax = -100.0f;
    float shortTermMax = -100.0f;
    float peakMax = -100.0f;
    HintManager* hintManager = nullptr;
    HintManager::HintHandle hoverHint;
    const FigureStyle largeStyle, smallStyle, compactStyle;
    const juce::Font scaleFont;
    juce::Image backgroundImage; // opaque, at backgroundScale
    float backgroundScale = 0.0f;
    BackgroundColours backgroundColours;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LufsMeterPanel)
};

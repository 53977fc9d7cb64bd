#pragma once

#include "engine/IAudioDataSink.h"
#include "engine/IGhostDataSink.h"
#include "ui/HintManager.h"
#include "ui/ReferenceLine.h"
#include "ui/ThemeColours.h"
#include "ui/ToggleButton.h"
#include "views/AudioVisualizerBase.h"
#include "views/CurveStroker.h"
#include "views/FreeAudition.h"
#include "views/FrequencyAxis.h"
#include "views/GhostFeed.h"
#include "views/HoverState.h"
#include "views/ISpectrumControls.h"
#include "views/ISpectrumDisplaySettings.h"
#include "views/PeakHold.h"
#include "views/ReferenceLineOverlay.h"
#include "views/SpectrumEngine.h"
#include "views/TargetCurve.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The editor's main view: receives the main input and the sidechain (ghost) signal from the audio
// thread through two lock-free FIFOs, analyses both on the message thread on every hop boundary and
// draws the spectra, peak hold, guides, band strip, audition overlays and the hover readout.
// Everything but pushSamples, pushGhostSamples and setSampleRate runs on the message thread.
class SpectrumAnalyzer final : public AudioVisualizerBase,
                               public IAudioDataSink,
                               public IGhostDataSink,
                               public ISpectrumControls,
                               public ISpectrumDisplaySettings
{
public:
    static constexpr float dbRangeLimit = 1000.0f; // dB either side of 0 the display range may reach

    static constexpr int fifoStorageSamples = 32768;
    static constexpr int initialWindowSamples = 8192;
    static constexpr int numReferenceLines = 4;
    static constexpr float plotLeftPx = 40.0f, plotRightPx = 22.0f, plotTopPx = 24.0f, plotBottomPx = 26.0f;
    static constexpr int bandStripTopPx = 3, bandStripHeightPx = 16;
    static constexpr float bandNamePaddingPx = 2.0f; // least room beside a band name in the strip

    SpectrumAnalyzer();
    ~SpectrumAnalyzer() override;

    // Callbacks installed by the editor; called on the message thread.
    std::function<void (bool on, float frequencyHz, float q)> onFreeAudition;
    std::function<void (bool on, float frequencyHz, float q)> onBandAudition;
    std::function<void (bool)> onFullscreenToggle;

    HintManager* hintManager = nullptr; // not owned; set by the editor
    bool bandHintsEnabled = true;       // call updateLayout after changing it

    void updateLayout();
    void refreshColours();
    void setFullscreenButtonState (bool on);
    void resetAnalysis();

    // "A4", "A#4 +12¢", "C4 -7¢"; empty below 8.18 Hz (MIDI note 0) and for non-finite input.
    static juce::String noteName (float frequencyHz);

    // IAudioDataSink and IGhostDataSink: audio thread (setSampleRate: any thread; a rate outside
    // SampleRateLimits is refused by the base).
    void pushSamples (const juce::AudioBuffer<float>& buffer) override;
    void setSampleRate (double newSampleRate) override;
    void pushGhostSamples (const juce::AudioBuffer<float>& buffer) override;

    // IVisualizerControls
    void setPrimaryVisible (bool visible) override;
    void setSecondaryVisible (bool visible) override;
    void setGhostVisible (bool visible) override;
    void setFrozen (bool shouldFreeze) override;
    bool isFrozen() const override { return frozen; }
    void setChannelMode (int mode) override;
    void setSidechainAvailable (bool available) override { sidechainAvailable = available; }
    void setReferenceActive (bool active) override;

    // ISpectrumControls
    void setHoldEnabled (bool enabled) override;
    bool isHoldEnabled() const override { return peakHold.enabled; }
    void auditionBand (bool on, float frequencyHz, float q) override;
    void saveTargetCurve() override;
    void loadTargetCurve (std::function<void (bool)> onDone) override;
    void clearTargetCurve() override;
    bool hasTargetCurve() const override { return targetCurve.loaded; }
    void setTargetVisible (bool visible) override;
    bool isTargetVisible() const override { return targetVisible; }

    // The load dialog's completion: false (and no target) when the file is refused. Also for
    // loading without a dialog (gallery, benchmark, tests).
    bool loadTargetCurveFile (const juce::File& file);
    // What a save writes: the main peak hold as a target-curve file; empty while hold is off or empty.
    juce::String makeTargetCurveText() const;
    const TargetCurve& getTargetCurve() const noexcept { return targetCurve; }

    // IRangeSettings and ISpectrumDisplaySettings
    void setDbRange (float minDb, float maxDb) override;
    void setFrequencyRange (float minHz, float maxHz) override;
    float getMinDb() override { return axis.minDb; }
    float getMaxDb() override { return axis.maxDb; }
    // As set: the axis starts at the first bin where that lies higher (getAxis), a limit of the FFT
    // size for drawing that must not become the setting a panel or the settings file keeps.
    float getMinFrequency() override { return requestedMinFrequency; }
    float getMaxFrequency() override { return axis.maxHz; }
    void setSolidFill (bool solid) override;
    bool getSolidFill() override { return solidFill; }
    void setBrightness (float newBrightness) override;
    float getBrightness() override { return brightness; }
    void setFrequencyScale (int scale) override;
    int getFrequencyScale() override { return axis.scale; }

    // IColorSettings
    void setPrimaryColour (juce::Colour c) override;
    void setSecondaryColour (juce::Colour c) override;
    void setRefPrimaryColour (juce::Colour c) override;
    void setRefSecondaryColour (juce::Colour c) override;
    juce::Colour getPrimaryColour() override { return primaryColour; }
    juce::Colour getSecondaryColour() override { return secondaryColour; }
    juce::Colour getRefPrimaryColour() override { return refPrimaryColour; }
    juce::Colour getRefSecondaryColour() override { return refSecondaryColour; }

    // IFftSettings
    void setFftOrder (int order) override;
    int getFftOrder() override { return fftOrder; }
    void setOverlap (int framesPerWindow) override;
    int getOverlap() override { return overlap; }
    void setSmoothing (int mode) override;
    int getSmoothing() override { return smoothingMode; }
    void setDecay (float newDecay) override;
    float getDecay() override { return decay; }
    void setSlope (float dbPerOctave) override;
    float getSlope() override { return slopeDbPerOctave; }

    // IReferenceLineSettings
    void setLineEnabled (int index, bool enabled) override;
    bool isLineEnabled (int index) override;
    void setLineAnchorDb (int index, float anchorDb) override;
    float getLineAnchorDb (int index) override;
    void setLineColour (int index, juce::Colour colour) override;
    juce::Colour getLineColour (int index) override;
    void setLineLabel (int index, juce::String label) override;
    juce::String getLineLabel (int index) override;

    // juce::Component
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Read-only views for the editor, the gallery and tests.
    const FrequencyAxis& getAxis() const noexcept { return axis; }
    juce::Rectangle<float> getPlotBounds() const noexcept { return plotBounds; }
    const std::vector<float>& getPrimaryDb() const noexcept { return primaryDb; }
    const std::vector<float>& getSecondaryDb() const noexcept { return secondaryDb; }
    const juce::Path& getPrimaryPath() const noexcept { return primaryPath; }
    const juce::Path& getPeakHoldPath() const noexcept { return holdPrimaryPath; }
    const GhostFeed& getGhost() const noexcept { return ghost; }
    const PeakHold& getPeakHold() const noexcept { return peakHold; }
    const HoverState& getHover() const noexcept { return hover; }
    const FreeAudition& getFreeAudition() const noexcept { return freeAudition; }
    int getAuditionedBand() const noexcept { return auditionedBand; }
    int getHoveredBand() const noexcept { return hoveredBand; }
    int getHoverZone() const noexcept { return hoverZone; }
    int getChannelMode() const noexcept { return channelMode; }
    int getFftSize() const noexcept { return fftSize; }
    int getNumBins() const noexcept { return numBins; }
    int getHopSize() const noexcept { return hopSize; }
    int getWarmupSamples() const noexcept { return warmupSamples; }
    float getSubsonicLevel() const noexcept { return subsonicLevel; }
    double getAnalysisSampleRate() const noexcept { return sampleRate; }
    ToggleButton& getFullscreenButton() noexcept { return fullscreenButton; }
    // Frames analysed since construction, per feed; lets tests and the benchmark see the hop road.
    int getMainFrameCount() const noexcept { return mainFrameCount; }
    int getGhostFrameCount() const noexcept { return ghostFrameCount; }

    // Pixels per logical pixel that the caches are built for: the display's, or a fixed scale when
    // above 0 (offscreen rendering in the gallery, tests and benchmarks, where no display applies).
    void setFixedRenderScale (float scale);
    float getEffectiveRenderScale() const;

    // Where the hover readout box goes for the current pointer (component pixels).
    juce::Rectangle<float> getReadoutBounds() const;
    const std::array<juce::String, 3>& getReadoutLines() const noexcept { return readoutLines; }

    // Builds a smooth curve through the spectrum, one point per pixel column (the loudest bin wins),
    // in plot coordinates. Allocates nothing once pointScratch and the path have grown.
    void buildCurve (juce::Path& path, const std::vector<float>& db, float height, bool closeToBottom);

protected:
    void processNewData (int numNewSamples) override;
    void sampleRateChanged() override;

private:
    struct FillCache
    {
        juce::ColourGradient primary, secondary;
        juce::Colour primaryColour, secondaryColour;
        float plotY = -1.0f, plotHeight = -1.0f, brightness = -1.0f;
    };

    // Hop road of one feed: pulls from fifo only up to the next hop boundary, so every frame ends
    // with the sample that completed its hop and holds the N samples before it in order.
    // Returns whether a frame was analysed.
    bool analyseFeed (SampleFifo& source, int numSamples, int& counter, std::vector<float>& primary,
                      std::vector<float>& secondary, std::vector<float>& holdPrimary, std::vector<float>& holdSecondary,
                      int& frameCount);

    void rebuildBinPositions();
    // The curves already shown, rebuilt for a new plot size or axis: while frozen (or without
    // input) no frame would rebuild them, and they would keep the old geometry.
    void rebuildShownCurves();
    void buildGridImage();
    void drawBandStrip (juce::Graphics& g, const juce::Font& font);
    void afterMainFrame();
    void afterGhostFrame();
    void recordHoverHistory();
    void updateReadoutText();
    int readoutLineHeight() const;
    float hoveredLevel (const std::vector<float>& db) const noexcept; // dB of the bin under the pointer
    float binHz() const noexcept;
    float binHzOf (size_t numBinsShown) const noexcept; // bin width of a spectrum of that many bins

    void drawMainTrace (const juce::Path& path, juce::Colour c, bool isPrimary);
    void drawHoldTrace (const juce::Path& path, juce::Colour c);
    void drawHistoryBars (juce::Graphics& g);
    void drawFreeAudition (juce::Graphics& g);
    void drawBandOverlays (juce::Graphics& g);
    void drawReadout (juce::Graphics& g);
    void drawReferenceLines (juce::Graphics& g);
    void drawTargetCurve (juce::Graphics& g);
    // Maps the loaded target onto the current bins and rebuilds its curves; on layout, FFT-size
    // and rate changes, not per paint.
    void rebuildTargetPaths();

    // Background, grid, sub-20 Hz indicator, watermark, history bars and everything inside the
    // plot (ghost, main and hold traces, reference lines, target) are composed into sceneImage only when one of
    // their inputs changed, and blitted on other paints: rasterising the noisy curves costs far
    // more than a 60 Hz frame allows on every tick.
    struct SceneKey
    {
        juce::uint32 pathGeneration = 0;
        float scale = 0.0f;
        juce::Rectangle<float> plot;
        float minDb = 0.0f, maxDb = 0.0f, minHz = 0.0f, maxHz = 0.0f;
        int axisScale = 0;
        juce::uint32 colours[4]{};
        float brightness = 0.0f, slope = 0.0f;
        juce::uint32 flags = 0;
        std::array<ReferenceLine, 4> lines;
        juce::uint32 gridGeneration = 0, background = 0;
        float subsonicLevel = 0.0f;
        int channelMode = 0;
        juce::uint32 historyGeneration = 0; // the history bars, drawn under the traces

        bool operator== (const SceneKey& other) const noexcept;
    };
    static constexpr juce::uint32 hoveringFlag = 256; // in SceneKey::flags
    SceneKey makeSceneKey() const;
    SceneKey makeGuideKey() const; // the scene's inputs that reach the reference lines and the target
    // Composes the scene anew inside area (component pixels), or all of it when area is empty.
    void renderScene (juce::Rectangle<int> area);
    void renderGuides();
    void blendGuides();
    void drawTraces();
    // Strokes of the traces go straight into sceneImage (see CurveStroker); widths in component px.
    void prepareStroke (const juce::Path& plotPath, bool closedToBottom);
    void strokePrepared (float widthPx, juce::Colour colour);
    // Fills below the prepared curve in a vertical colour ramp (component y).
    void fillPrepared (juce::Colour topColour, float topY, juce::Colour bottomColour, float bottomY);

    int zoneAt (juce::Point<float> p) const noexcept;
    bool inBandStrip (juce::Point<float> p) const noexcept;
    bool inPlot (juce::Point<float> p) const noexcept;
    juce::Rectangle<int> bandStripArea() const noexcept;
    void startBandAudition (int band);
    void updateFreeAudition (float xInPlot, float yInPlot);
    void rebuildFreeAuditionResponse();
    float auditionQForY (float yInPlot) const noexcept;

    // Colour pairs as drawn: the main and ghost pairs exchange while the reference is active.
    juce::Colour mainPrimary() const noexcept { return referenceActive ? refPrimaryColour : primaryColour; }
    juce::Colour mainSecondary() const noexcept { return referenceActive ? refSecondaryColour : secondaryColour; }
    juce::Colour ghostPrimary() const noexcept { return referenceActive ? primaryColour : refPrimaryColour; }
    juce::Colour ghostSecondary() const noexcept { return referenceActive ? secondaryColour : refSecondaryColour; }

    ToggleButton fullscreenButton{"FS", ThemeColours::accent, 14.0f};

    int fftOrder = SpectrumEngine::defaultFftOrder;
    int fftSize = 1 << SpectrumEngine::defaultFftOrder;
    int fifoSize = 2 << SpectrumEngine::defaultFftOrder;
    int numBins = (1 << SpectrumEngine::defaultFftOrder) / 2 + 1;
    int overlap = 4;
    int hopSize = (1 << SpectrumEngine::defaultFftOrder) / 4;
    SpectrumEngine engine;
    int hopCounter = 0;    // new main samples since the last frame
    int warmupSamples = 0; // new main samples still to ignore after an FFT order change
    std::vector<float> primaryDb, secondaryDb;
    juce::Path primaryPath, secondaryPath;
    juce::Image gridImage;
    juce::Rectangle<float> plotBounds;
    FrequencyAxis axis;
    float requestedMinFrequency = 20.0f;
    std::vector<juce::Point<float>> pointScratch;
    std::vector<float> binPositions;
    std::vector<float> earlierBinPositions; // of spectra still shown from before an FFT size change
    juce::Colour primaryColour, secondaryColour, refPrimaryColour, refSecondaryColour;
    bool referenceActive = false, primaryVisible = true, secondaryVisible = true, ghostVisible = false,
         sidechainAvailable = false;
    juce::Colour backgroundColour, gridColour, labelColour;
    float subsonicLevel = 0.0f;
    HoverState hover;
    int auditionedBand = -1;
    float auditionedBandLow = 0.0f, auditionedBandHigh = 0.0f;
    int hoveredBand = -1;
    bool frozen = false;
    bool resetOnUnfreeze = false; // a hold toggle while frozen resets the analysis when it runs again
    std::array<ReferenceLine, numReferenceLines> referenceLines;
    TargetCurve targetCurve;
    ReferenceLineOverlay referenceOverlay;
    juce::Image sceneImage;         // component-sized, at renderScale
    juce::Rectangle<int> sceneClip; // image pixels that renderScene is drawing
    SceneKey sceneKey;
    juce::uint32 gridGeneration = 0;    // bumped whenever gridImage is rebuilt
    juce::uint32 pathGeneration = 0;    // bumped whenever a drawn path is rebuilt or cleared
    juce::uint32 historyGeneration = 0; // bumped whenever the hover history changes
    CurveStroker curveStroker;
    juce::Image guideLayer;                                      // scratch of renderGuides
    std::vector<std::pair<size_t, juce::PixelARGB>> guidePixels; // byte offset in sceneImage, colour
    SceneKey guideKey;
    juce::uint32 targetGeneration = 0;                          // bumped whenever the target's curves change
    juce::uint32 sceneGeneration = 0, guideSceneGeneration = 0; // sceneImage allocations; the one guidePixels index
    bool targetVisible = true;
    PeakHold peakHold;
    juce::Path holdPrimaryPath, holdSecondaryPath, ghostHoldPrimaryPath, ghostHoldSecondaryPath;
    float slopeDbPerOctave = 0.0f;
    bool solidFill = false;
    float brightness = 1.0f;
    FreeAudition freeAudition;
    float renderScale = 1.0f;
    FillCache fillCache;
    int smoothingMode = 0;
    float decay = 0.95f;
    GhostFeed ghost;
    int channelMode = 0;
    HintManager::HintHandle hoverHint;
    int hoverZone = 0;
    std::unique_ptr<juce::FileChooser> fileChooser;

    float fixedRenderScale = 0.0f;
    juce::Font gridFont, labelFont, readoutFont, auditionLabelFont, watermarkFont; // made once
    // Readout texts and box width, laid out when the pointer moves rather than on every paint.
    std::array<juce::String, 3> readoutLines;
    int readoutWidth = 0;
    int mainFrameCount = 0, ghostFrameCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyzer)
};

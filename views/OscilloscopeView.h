#pragma once

#include "engine/IAudioDataSink.h"
#include "ui/HintManager.h"
#include "views/AudioVisualizerBase.h"
#include "views/IOscilloscopeControls.h"
#include "views/SpectralColourAnalyzer.h"
#include "views/TransportPair.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <climits>
#include <functional>
#include <utility>
#include <vector>

/** Two signal components of the channel mode (mid/side, left/right or transient/tonal) drawn as
    waveforms over a window of musical length, a sixteenth note to eight bars at the host tempo.

    Until the host has played it sweeps freely, writing at a cursor that wraps around the window;
    while the host plays, each window starts at a multiple of its length in quarter notes and the
    cursor stands at the host position; after the host stops, the picture holds. Traces are drawn
    into a cached image a few columns at a time; the grid and labels into a second one.

    Message thread, except pushSamples, setSampleRate and setTransportInfo.
*/
class OscilloscopeView final : public AudioVisualizerBase, public IAudioDataSink, public IOscilloscopeControls
{
public:
    static constexpr int fifoCapacitySamples = 8192;
    static constexpr int ringSizeSamples = 1048576; // also the longest capture
    static constexpr int numDivisions = 8;
    static constexpr std::array<double, numDivisions> beatsPerDivision{0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0};
    static constexpr double minBpm = 20.0;
    static constexpr float minZoom = 1.0f;
    static constexpr float maxZoom = 32.0f;
    static constexpr int hueBlockSamples = 512;
    // A column's min/max takes in its neighbours' nearest samples so that it spans this much time,
    // in logical pixels: a tone whose period fits in it draws as a solid band instead of a moiré of
    // the column grid against the period. It is also the trace's width on steep slopes.
    static constexpr float bandSpanPx = 2.5f;
    // Components of the most recent samples in time order, whatever capture position they went to:
    // hue windows read real neighbours across the capture's ends. A power of two that divides the
    // ring; it holds a hue window, the wait for its right half and a full FIFO's worth of new samples.
    static constexpr int hueHistorySamples = 16384;
    static_assert (ringSizeSamples % hueHistorySamples == 0, "history slots follow ring indices");

    OscilloscopeView();
    ~OscilloscopeView() override;

    // IAudioDataSink
    void pushSamples (const juce::AudioBuffer<float>& buffer) override { AudioVisualizerBase::pushSamples (buffer); }
    void setSampleRate (double rate) override { AudioVisualizerBase::setSampleRate (rate); }
    // Audio thread: only publishes the pair for the next tick.
    void setTransportInfo (double ppqAtBlockEnd, bool isPlaying) override;

    // IVisualizerControls
    void setPrimaryVisible (bool visible) override;
    void setSecondaryVisible (bool visible) override;
    void setGhostVisible (bool visible) override;
    void setFrozen (bool shouldFreeze) override { frozen = shouldFreeze; }
    bool isFrozen() const override { return frozen; }
    void setChannelMode (int mode) override;
    void setSidechainAvailable (bool available) override { sidechainAvailable = available; }
    void setReferenceActive (bool active) override;

    // IOscilloscopeControls
    void setVerticalScale (float scale) override;
    float getVerticalScale() const override { return verticalScale; }
    void setTimeDivision (int index) override;
    float getWindowLengthMs() const override { return windowLengthMs; }
    void setBpm (double newBpm) override; // a non-finite tempo is ignored
    void setSpectralColouring (bool enabled) override;
    bool isSpectralColouring() const override { return spectralColouring; }
    void setSplitView (bool split) override;
    bool isSplitView() const override { return splitView; }
    void setBrightness (float newBrightness) override;
    float getBrightness() const override { return brightness; }

    void setPrimaryColour (juce::Colour c);
    void setSecondaryColour (juce::Colour c);
    void setRefPrimaryColour (juce::Colour c);
    void setRefSecondaryColour (juce::Colour c);

    // After a theme change: background and grid from the palette; trace colours are kept.
    void refreshColours();

    /** While the host plays, a tick whose position advanced by exactly the new samples computes and
        draws only what it added (the default). Off: every tick recomputes and redraws the whole
        elapsed period, the reference that the incremental picture is checked and measured against. */
    void setIncrementalSync (bool incremental) noexcept { incrementalSync = incremental; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    HintManager* hintManager = nullptr; // set by the editor

    /** The name of the key that toggles the split view now, or an empty string when no key does;
        asked each time the hint is pushed. Set by the editor; unset, the default X is named. */
    std::function<juce::String()> splitViewKeyName;

private:
    friend struct OscilloscopeViewProbe; // tests read the capture state

    struct VisibleRange
    {
        int start = 0, end = 0; // capture positions [start, end)
    };

    struct TraceArea
    {
        float centre = 0.0f, halfHeight = 0.0f; // image pixels
    };

    // How capture positions map to image columns for one rendering.
    struct ColumnGrid
    {
        VisibleRange range;
        double samplesPerColumn = 0.0;
        int reach = 0; // samples each column's range takes in from either side
        int to = 0;    // positions at and after this one are not drawn from

        // The samples column x draws: its own, widened by `reach`; false when it has none of its own.
        bool window (int x, int& start, int& end) const noexcept;
    };

    void processNewData (int numNewSamples) override;
    void sampleRateChanged() override;

    void freeRunCapture (int numNew, int ringSize, int ringWritePos);
    void synchronisedCapture (int ringSize, int ringWritePos, const TransportPair::Snapshot& transport);
    // Positions at or beyond captureLength go to the hue history only.
    void computeComponents (int fromPos, int toPos, int ringIndex);
    void updateHues (int upTo, int periodRingStart);
    void carryHue (int from, int to); // positions from .. to - 1 take the newest computed hue
    int completePeriod (int old, int ringSize, int newRingStart);            // returns the period's new end
    int finishPeriodHues (int periodRingStart, int ringSize, int periodEnd); // returns the first recoloured
    void freeRunHues (int numWritten, int& recolouredFrom);
    // Hues of both traces around the sample `back` samples before the newest computed one.
    std::pair<float, float> huesAt (int back);
    void renderCircular (int from, int to); // capture positions, wrapping at captureLength

    void updateWindowLength();
    void clearTraces();
    void rebuildBackground();
    void renderRange (int from, int to, bool seamless = false);
    void redrawAllTraces();
    void clearTraceImage();
    void composeColumns (int first, int last); // trace image columns
    void recomposeAll();
    void markTracesDirty();

    VisibleRange visibleRange() const noexcept;
    float limitedPan (float value, float forZoom) const noexcept;
    juce::Rectangle<int> roundedPlot() const noexcept { return plotBounds.getSmallestIntegerContainer(); }
    bool plotContains (juce::Point<float> p) const noexcept;
    juce::Colour traceColour (bool primary) const noexcept;
    juce::Colour withBrightness (juce::Colour c, float opacityFactor) const noexcept;

    void drawEnvelope (juce::Image::BitmapData& pixels, const std::vector<float>& capture, juce::Colour colour,
                       TraceArea area, int firstColumn, int lastColumn, const ColumnGrid& grid);
    void drawSpectralColumns (juce::Image::BitmapData& pixels, const std::vector<float>& capture,
                              const std::vector<float>& hues, float opacityFactor, TraceArea area, int firstColumn,
                              int lastColumn, const ColumnGrid& grid, bool seamless);

    // Control state
    double bpm = 120.0;
    int timeDivision = 2;
    float windowLengthMs = 500.0f;
    float verticalScale = 0.75f;
    bool spectralColouring = false;
    bool splitView = false;
    float brightness = 1.0f;
    int channelMode = 0;
    bool frozen = false;
    bool primaryVisible = true;
    bool secondaryVisible = true;
    bool ghostVisible = false;
    bool referenceActive = false;
    bool sidechainAvailable = false;

    juce::Colour primaryColour, secondaryColour, refPrimaryColour, refSecondaryColour;
    juce::Colour backgroundColour, gridColour;

    // Capture and drawing state
    std::vector<float> primaryCapture, secondaryCapture;
    int captureLength = 0;
    juce::Image backgroundImage; // opaque: the background fill, grid and labels
    juce::Image composedImage;   // the background with the traces over it, as paint shows it
    bool composedStale = true;   // composedImage must be rebuilt from both at the next paint
    juce::Image traceImage;
    bool traceImageDirty = true;
    juce::Rectangle<float> plotBounds;
    TransportPair transport; // written by the audio thread
    bool hasPlayed = false;
    SpectralColourAnalyzer spectralAnalyzer;
    std::vector<float> primaryHue, secondaryHue;
    int hueProgress = 0; // host playing: positions below are coloured; free-run: the oldest waiting one
    int huesPending = 0; // free-run: positions from hueProgress on, wrapping, still waiting for their hue
    std::vector<float> primaryHistory, secondaryHistory; // hueHistorySamples each, slot = ring index
    int historyEnd = 0;                                  // ring index after the newest computed sample
    int historyLength = 0;                               // contiguous computed samples that end there
    std::vector<float> hueWindow;                        // one analysis window, assembled from the history
    int writePos = 0;
    int samplesSinceClear = INT_MAX;
    float fastEnvelope = 0.0f, slowEnvelope = 0.0f;
    float zoom = 1.0f;
    float pan = 0.0f;
    bool dragging = false;
    float dragStartPan = 0.0f;
    int dragStartX = 0;
    float renderScale = 0.0f;
    HintManager::HintHandle hoverHint;

    // Incremental synchronised capture: while the ring index of capture position 0 stays put, the
    // positions below the previous cursor hold the same samples and their columns the same pixels.
    bool incrementalSync = true;
    bool syncCaptureValid = false; // captures 0 .. writePos - 1 match syncRingStart
    int syncRingStart = -1;
    int hueStaleFrom = INT_MAX; // first position drawn before its hue changed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscilloscopeView)
};

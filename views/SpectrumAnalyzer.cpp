/*
 * An audio spectrum view with a main feed and a ghost feed, each pulled from its own SampleFifo on
 * hop boundaries and turned into dB spectra by engine. After each frame the spectra feed the peak
 * holds and are turned into smoothed paths in plot coordinates. Painting has three layers. A grid
 * image holds the background, band strip and grid. A scene image holds the traces and blended
 * guide pixels, and is rebuilt only when a SceneKey differs. Live overlays go on top of every
 * paint. Generation counters are bumped whenever cached inputs change so that the key comparisons
 * notice. Mouse handling drives the hover readout, the band audition and the free audition.
 */
#include "views/SpectrumAnalyzer.h"

#include "ui/MonoFonts.h"
#include "views/FrequencyBand.h"
#include "views/TargetCurveFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    // The analyser is opaque, so its background and scene need no alpha channel: an RGB image
    // copies onto an RGB window without blending, and blends cheaper onto anything else.
    juce::Image makeOpaqueImage (int width, int height, float scale)
    {
        // Image size in device pixels, at least 1 x 1, cleared on creation.
        return juce::Image (juce::Image::RGB, std::max (1, juce::roundToInt ((float) width * scale)),
                            std::max (1, juce::roundToInt ((float) height * scale)), true, juce::NativeImageType());
    }
} // namespace

namespace
{
    constexpr int defaultOverlap = 4;
    constexpr float minFrequencyHz = 1.0f; // lowest axis minimum a setter accepts
    constexpr float maxBrightness = 2.0f;
    constexpr float maxSlopeDbPerOctave = 9.0f;
    // A 20 px square button whose left edge is 46 px from the component's right edge and 28 px
    // from its top (see resized).
    constexpr int fullscreenButtonSizePx = 20, fullscreenButtonRightPx = 46, fullscreenButtonTopPx = 28;

    constexpr float subsonicLimitHz = 20.0f;
    // Fractions of the gap closed per main frame: fast rise and slow fall.
    constexpr float subsonicAttack = 0.6f, subsonicRelease = 0.05f;
    // At full level the glow covers 18 % of the plot width at alpha 0.45.
    constexpr float subsonicWidthFraction = 0.18f, subsonicMaxAlpha = 0.45f;

    constexpr int readoutMinWidthPx = 146;
    constexpr float readoutOffsetPx = 12.0f, readoutLiftPx = 8.0f, readoutDotRadiusPx = 10.0f;
    constexpr int historyBarWidthPx = 6;
    // Bars sit at 0, 7, 16 and 23 px, each 6 px wide, so the last ends at 29 px.
    constexpr float historyBarsWidthPx = 29.0f; // all four bars, from the plot's left edge

    // Bins far outside the plot (an absurd range from a settings file) are pinned here: curve
    // points become whole pixels and are rasterised in 1/256 px, which must still fit an int.
    constexpr float binPositionLimitPx = (float) (1 << 20);

    constexpr int responsePoints = 256;
    // Q runs from 0.5 at the plot bottom to 0.5 + 9.5 = 10 at the top.
    constexpr float minAuditionQ = 0.5f, auditionQSpan = 9.5f;
    // Values sent with the "off" call when a band or free audition ends.
    constexpr float bandReleaseHz = 1000.0f, bandReleaseQ = 1.0f;
    constexpr float freeReleaseHz = 1000.0f, freeReleaseQ = 0.5f;

    // The lowest MIDI note, C-1; nothing below it has a name.
    constexpr float lowestNoteHz = 8.18f;

    const char* const fullscreenIconSvg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="12" height="12" viewBox="0 0 12 12">)"
        R"(<g fill="none" stroke="#000000" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round">)"
        R"(<path d="M0 3.5L0 0L3.5 0"/><path d="M8.5 0L12 0L12 3.5"/>)"
        R"(<path d="M0 8.5L0 12L3.5 12"/><path d="M12 8.5L12 12L8.5 12"/></g></svg>)";

    struct ReferenceLineDefault
    {
        const char* label;
        float slopeDbPerOct;
        juce::uint32 colour;
    };

    // Every line starts disabled at 0 dB at 1 kHz. Only its label, slope and colour differ.
    constexpr ReferenceLineDefault referenceLineDefaults[]{{"Flat", 0.0f, 0xff888888},
                                                           {"Pink", -3.0f, 0xff44aa88},
                                                           {"Beige", -4.5f, 0xff8844aa},
                                                           {"Brown", -6.0f, 0xffaa4444}};

    // Returned by getLineColour for an index out of range.
    const juce::Colour missingLineColour{0xff808080};

    bool isLineIndex (int index) noexcept
    {
        return index >= 0 && index < SpectrumAnalyzer::numReferenceLines;
    }

    // HSB brightness multiplied by max (b, 1), limited to 1; hue, saturation and alpha kept.
    juce::Colour bright (juce::Colour c, float b)
    {
        return c.withBrightness (std::min (1.0f, c.getBrightness() * std::max (b, 1.0f)));
    }

    juce::uint8 scaledAlpha (juce::Colour c, float factor)
    {
        // Alpha scaled and limited to 255. For example, alpha 200 with factor 1.5 gives 255.
        return (juce::uint8) std::min (255, juce::roundToInt ((float) c.getAlpha() * factor));
    }

    juce::Font withBold (juce::Font font)
    {
        return font.withStyle (font.getStyleFlags() | juce::Font::bold);
    }
} // namespace

// The engine is configured before setFftOrder, which prepares it and sizes every spectrum and FIFO
// for the default order.
SpectrumAnalyzer::SpectrumAnalyzer()
    : AudioVisualizerBase (fifoStorageSamples, initialWindowSamples)
{
    for (size_t i = 0; i < referenceLines.size(); ++i)
    {
        referenceLines[i].label = referenceLineDefaults[i].label;
        referenceLines[i].slopeDbPerOct = referenceLineDefaults[i].slopeDbPerOct;
        referenceLines[i].anchorDb = 0.0f;
        referenceLines[i].colour = referenceLineDefaults[i].colour;
        referenceLines[i].enabled = false;
    }

    primaryColour = ThemeColours::primaryTrace;
    secondaryColour = ThemeColours::secondaryTrace;
    refPrimaryColour = ThemeColours::refPrimaryTrace;
    refSecondaryColour = ThemeColours::refSecondaryTrace;

    gridFont = withBold (makeMonoFont (12.0f));
    labelFont = makeMonoLightFont (12.0f);
    readoutFont = makeMonoFont (14.0f);
    auditionLabelFont = makeMonoBoldFont (12.0f);
    watermarkFont = juce::Font (32.0f, juce::Font::bold);

    // Frames are taken on hop boundaries, pulled from the FIFO here rather than by the base.
    setViewDrainsFifo (true);

    // Layout is skipped at this point because the component has no size yet; refreshColours calls
    // updateLayout, which returns at zero size.
    refreshColours();

    engine.channelMode = channelMode;
    engine.slopeDbPerOctave = slopeDbPerOctave;
    engine.updateSlopeWeights();
    engine.decay = juce::jlimit (0.0f, 1.0f, decay);

    setFftOrder (SpectrumEngine::defaultFftOrder);
    setOpaque (true);

    fullscreenButton.setFullIconSvg (fullscreenIconSvg);
    static_cast<juce::Button&> (fullscreenButton).onClick = [this]
    {
        // Reports the button's toggle state to the owner when a callback is set.
        if (onFullscreenToggle)
            onFullscreenToggle (fullscreenButton.getToggleState());
    };
    addAndMakeVisible (fullscreenButton);
}

SpectrumAnalyzer::~SpectrumAnalyzer()
{
    // The timer is stopped first, so no tick runs processNewData while members are being
    // destroyed.
    stopTimer();
    fileChooser.reset();
    hoverHint.reset();
}

//==============================================================================
void SpectrumAnalyzer::pushSamples (const juce::AudioBuffer<float>& buffer)
{
    AudioVisualizerBase::pushSamples (buffer);
}

void SpectrumAnalyzer::setSampleRate (double newSampleRate)
{
    AudioVisualizerBase::setSampleRate (newSampleRate);
}

void SpectrumAnalyzer::pushGhostSamples (const juce::AudioBuffer<float>& buffer)
{
    // The ghost feed bypasses the base class. Its FIFO is read in processNewData.
    ghost.fifo.pushBuffer (buffer);
}

//==============================================================================
bool SpectrumAnalyzer::analyseFeed (SampleFifo& source, int numSamples, int& counter, std::vector<float>& primary,
                                    std::vector<float>& secondary, std::vector<float>& holdPrimary,
                                    std::vector<float>& holdSecondary, int& frameCount)
{
    // Pulls up to numSamples from source in steps that stop at each hop boundary, and analyses one
    // frame at every boundary. For example, with hop 512, counter 400 and 300 samples: 112 are
    // pulled, a frame is taken, then 188 more leave the counter at 188. Returns whether any frame
    // was taken.
    bool analysed = false;

    for (int remaining = numSamples; remaining > 0;)
    {
        // A counter already at or past the hop (the overlap grew) completes with the next sample.
        const int toBoundary = std::max (1, hopSize - counter);
        const int moved = source.pullIntoWindow (std::min (remaining, toBoundary));

        // An empty FIFO, or one waiting for its reset acknowledgement, ends the loop early.
        if (moved <= 0)
            break;

        remaining -= moved;
        counter += moved;

        if (counter >= hopSize)
        {
            // Spectra still shown from before an FFT size change start over at the new size now
            // that new data arrives. The capacity was reserved by setFftOrder.
            if (primary.size() != (size_t) numBins)
                for (auto* v : {&primary, &secondary, &holdPrimary, &holdSecondary})
                    v->assign ((size_t) numBins, axis.minDb);

            // The write position now holds the oldest sample: the frame ends with the one just pulled.
            engine.processFrame (source.getWindowLeft(), source.getWindowRight(), source.getWindowWritePos(), primary,
                                 secondary);
            // counter restarts only at a boundary, so a partial hop carries over to the next tick.
            counter = 0;
            ++frameCount;
            analysed = true;
        }
    }

    return analysed;
}

void SpectrumAnalyzer::processNewData (int numNewSamples)
{
    if (frozen)
    {
        // The window keeps following the input, so that unfreezing analyses current samples.
        fifo.pullIntoWindow (numNewSamples);
        // The ghost feed is not analysed while frozen, and its samples are dropped so that they do
        // not pile up.
        ghost.fifo.discardAll();
        return;
    }

    if (numNewSamples <= 0)
        return;

    // After an FFT size change, the first fftSize samples only fill the window. With 4096 points
    // and 1024 samples a tick, three ticks only fill; on the fourth, warmupSamples reaches 0 and
    // all 1024 samples go to analysis.
    if (warmupSamples > 0)
    {
        warmupSamples -= numNewSamples;

        if (warmupSamples > 0)
        {
            fifo.pullIntoWindow (numNewSamples);
            return;
        }
    }

    // The main feed uses the count handed over by the base. The ghost uses whatever its FIFO holds
    // now.
    const bool mainFrame = analyseFeed (fifo, numNewSamples, hopCounter, primaryDb, secondaryDb, peakHold.primaryDb,
                                        peakHold.secondaryDb, mainFrameCount);
    const bool ghostFrame =
        analyseFeed (ghost.fifo, ghost.fifo.getNumReady(), ghost.hopCounter, ghost.primaryDb, ghost.secondaryDb,
                     peakHold.ghostPrimaryDb, peakHold.ghostSecondaryDb, ghostFrameCount);

    // Paths are built only for feeds that produced a frame this tick.
    if (mainFrame)
        afterMainFrame();

    if (ghostFrame)
        afterGhostFrame();

    // Hover history is recorded once per analysed tick, whether or not a frame completed.
    if (hover.hovering)
        recordHoverHistory();
}

void SpectrumAnalyzer::afterMainFrame()
{
    // Without a plot of at least 1 px, there is nowhere to build curves. The spectra still update.
    if (plotBounds.getWidth() < 1.0f || plotBounds.getHeight() < 1.0f)
        return;

    const float h = plotBounds.getHeight();
    buildCurve (primaryPath, primaryDb, h, true);
    buildCurve (secondaryPath, secondaryDb, h, true);

    const float bin = sampleRate > 0.0 ? (float) sampleRate / (float) fftSize : 1.0f;
    // Last bin at or below 20 Hz, at least bin 1 and at most the last index. At 48 kHz with 4096
    // points: bin width 11.72 Hz and ceil(20 / 11.72) = 2, so bins 0 .. 2 are scanned.
    const int last = std::min ((int) primaryDb.size() - 1, std::max (1, (int) std::ceil (subsonicLimitHz / bin)));
    float loudest = -20.0f;

    for (int k = 0; k <= last; ++k)
        loudest = std::max (loudest, primaryDb[(size_t) k]);

    // Maps -20 dB to 0 and -1 dB to 1. For example, a loudest level of -10 dB gives 10 / 19, about
    // 0.53.
    const float target = juce::jlimit (0.0f, 1.0f, (loudest + 20.0f) / 19.0f);
    // One-pole step toward the target: 60 % of the gap when rising, 5 % when falling.
    subsonicLevel += (target - subsonicLevel) * (target > subsonicLevel ? subsonicAttack : subsonicRelease);

    if (peakHold.enabled)
    {
        // The bound covers both sizes, so a hold of a different size is never indexed past its
        // end.
        for (size_t k = 0; k < primaryDb.size() && k < peakHold.primaryDb.size(); ++k)
        {
            peakHold.primaryDb[k] = std::max (peakHold.primaryDb[k], primaryDb[k]);
            peakHold.secondaryDb[k] = std::max (peakHold.secondaryDb[k], secondaryDb[k]);
        }

        buildCurve (holdPrimaryPath, peakHold.primaryDb, h, false);
        buildCurve (holdSecondaryPath, peakHold.secondaryDb, h, false);
    }
}

void SpectrumAnalyzer::afterGhostFrame()
{
    if (plotBounds.getWidth() < 1.0f || plotBounds.getHeight() < 1.0f)
        return;

    const float h = plotBounds.getHeight();
    // The ghost has no subsonic glow; only its curves and holds follow.
    buildCurve (ghost.primaryPath, ghost.primaryDb, h, true);
    buildCurve (ghost.secondaryPath, ghost.secondaryDb, h, true);

    if (peakHold.enabled)
    {
        for (size_t k = 0; k < ghost.primaryDb.size() && k < peakHold.ghostPrimaryDb.size(); ++k)
        {
            peakHold.ghostPrimaryDb[k] = std::max (peakHold.ghostPrimaryDb[k], ghost.primaryDb[k]);
            peakHold.ghostSecondaryDb[k] = std::max (peakHold.ghostSecondaryDb[k], ghost.secondaryDb[k]);
        }

        buildCurve (ghostHoldPrimaryPath, peakHold.ghostPrimaryDb, h, false);
        buildCurve (ghostHoldSecondaryPath, peakHold.ghostSecondaryDb, h, false);
    }
}

float SpectrumAnalyzer::binHz() const noexcept
{
    // Bin width at the current FFT size. A spectrum still shown at an earlier size needs binHzOf.
    return fftSize > 0 ? (float) sampleRate / (float) fftSize : 0.0f;
}

float SpectrumAnalyzer::binHzOf (size_t numBinsShown) const noexcept
{
    // A spectrum of N bins comes from a 2(N - 1)-point FFT. For example, 2049 bins at 48 kHz give
    // 48000 / 4096 = 11.72 Hz.
    return numBinsShown > 1 ? (float) sampleRate / (float) (2 * (numBinsShown - 1)) : 0.0f;
}

float SpectrumAnalyzer::hoveredLevel (const std::vector<float>& db) const noexcept
{
    if (db.empty())
        return 0.0f;

    const float bin = binHzOf (db.size());
    // Nearest bin to the hovered frequency, limited to the vector. For example, 1000 Hz / 11.72 Hz
    // = 85.3, so bin 85 is used.
    const long k = bin > 0.0f ? std::lround (hover.frequencyHz / bin) : 0L;
    return db[(size_t) juce::jlimit (0L, (long) db.size() - 1, k)];
}

void SpectrumAnalyzer::recordHoverHistory()
{
    hover.record (hoveredLevel (primaryDb), hoveredLevel (secondaryDb), hoveredLevel (ghost.primaryDb),
                  hoveredLevel (ghost.secondaryDb));
    // A new generation lets the scene key tell that the history bars changed.
    ++historyGeneration;
}

void SpectrumAnalyzer::sampleRateChanged()
{
    // Bin frequencies depend on the rate, so the engine ranges, the slope weights and the bin
    // positions are all recomputed.
    engine.setSampleRate (sampleRate);
    engine.computeRanges();
    engine.updateSlopeWeights();

    if (plotBounds.getWidth() > 0.0f)
    {
        rebuildBinPositions();
        updateLayout();
    }
}

void SpectrumAnalyzer::resetAnalysis()
{
    resetOnUnfreeze = false;
    // Every spectrum, path and hold goes back to the floor. pathGeneration and historyGeneration
    // change, so the next paint renders a fresh scene.
    primaryDb.assign ((size_t) numBins, axis.minDb);
    secondaryDb.assign ((size_t) numBins, axis.minDb);
    engine.floorDb = axis.minDb;
    ghost.setUpWindow (fftSize, axis.minDb);

    for (auto* p : {&primaryPath, &secondaryPath, &holdPrimaryPath, &holdSecondaryPath, &ghostHoldPrimaryPath,
                    &ghostHoldSecondaryPath, &ghost.primaryPath, &ghost.secondaryPath})
        p->clear();
    ++pathGeneration;

    peakHold.fill (numBins, axis.minDb);
    hover.clearHistory();
    ++historyGeneration;
    repaint();
}

//==============================================================================
void SpectrumAnalyzer::setPrimaryVisible (bool visible)
{
    primaryVisible = visible;
    repaint();
}

void SpectrumAnalyzer::setSecondaryVisible (bool visible)
{
    secondaryVisible = visible;
    repaint();
}

void SpectrumAnalyzer::setGhostVisible (bool visible)
{
    ghostVisible = visible;
    repaint();
}

void SpectrumAnalyzer::setFrozen (bool shouldFreeze)
{
    // A reset asked for while frozen (see setHoldEnabled) is carried out here, on unfreezing.
    frozen = shouldFreeze;

    if (!frozen && resetOnUnfreeze)
        resetAnalysis();
}

void SpectrumAnalyzer::setChannelMode (int mode)
{
    // Any value other than 1 or 2 becomes 0. The mode also indexes the three watermark and
    // curve-mode texts.
    channelMode = (mode == 1 || mode == 2) ? mode : 0;
    engine.channelMode = channelMode;
    resetAnalysis();
}

void SpectrumAnalyzer::setReferenceActive (bool active)
{
    referenceActive = active;
    repaint();
}

void SpectrumAnalyzer::setHoldEnabled (bool enabled)
{
    peakHold.enabled = enabled;

    // A frozen picture is what the user is looking at, and nothing would refill it: the reset
    // waits until the analysis runs again.
    if (frozen)
        resetOnUnfreeze = true;
    else
        resetAnalysis();
}

void SpectrumAnalyzer::auditionBand (bool on, float frequencyHz, float q)
{
    // The audition filters take these as they are; a non-finite value would poison their state.
    if (!std::isfinite (frequencyHz) || !std::isfinite (q))
        return;

    if (onBandAudition)
        onBandAudition (on, frequencyHz, q);
}

juce::String SpectrumAnalyzer::makeTargetCurveText() const
{
    // An empty string tells saveTargetCurve that there is nothing to save.
    if (!peakHold.enabled || peakHold.primaryDb.empty())
        return {};
    static constexpr const char* modeTexts[]{"M/S", "L/R", "TRN"};
    // The hold as shown: until new data arrives after an FFT size change, on the size before it.
    const auto heldBins = (int) peakHold.primaryDb.size();
    // The FFT size is derived from the hold's own bin count. For example, 2049 bins give 2 x 2048
    // = 4096. The mode text index is limited to 0 .. 2, as in setChannelMode.
    return TargetCurve::toJson (peakHold.primaryDb, peakHold.secondaryDb, 2 * (heldBins - 1), heldBins,
                                sampleRate > 0.0 ? sampleRate : TargetCurve::notLoadedSampleRateHz, axis,
                                modeTexts[channelMode == 1 || channelMode == 2 ? channelMode : 0]);
}

void SpectrumAnalyzer::saveTargetCurve()
{
    const auto text = makeTargetCurveText();
    if (text.isNotEmpty())
        TargetCurveFiles::launchSave (fileChooser, text);
}

void SpectrumAnalyzer::loadTargetCurve (std::function<void (bool)> onDone)
{
    // The chooser dies with the analyser, but its completion may already be queued.
    TargetCurveFiles::launchLoad (fileChooser,
                                  [safeThis = juce::Component::SafePointer<SpectrumAnalyzer> (this),
                                   onDone = std::move (onDone)] (const juce::File& chosen)
                                  {
                                      // A default-constructed File means no file was chosen. A
                                      // destroyed analyser also counts as not loaded, but onDone
                                      // is still called.
                                      const bool loaded = chosen != juce::File() && safeThis != nullptr &&
                                                          safeThis->loadTargetCurveFile (chosen);
                                      if (onDone)
                                          onDone (loaded);
                                  });
}

bool SpectrumAnalyzer::loadTargetCurveFile (const juce::File& file)
{
    bool loaded = false;
    // A throwing load leaves no partly loaded curve behind.
    try
    {
        loaded = targetCurve.loadFromFile (file);
    }
    catch (const std::exception&)
    {
        targetCurve.clear();
    }
    // Both generations change even when loading fails, so the scene and the guides drop any
    // earlier target.
    ++pathGeneration;
    ++targetGeneration;
    if (loaded)
        rebuildTargetPaths();
    repaint();
    return loaded;
}

void SpectrumAnalyzer::rebuildTargetPaths()
{
    // Without a loaded curve there is nothing to map. rebuildBinPositions calls this on every
    // layout.
    if (!targetCurve.loaded)
        return;
    ++targetGeneration;
    // The curve is mapped to the current bins and built through buildCurve, so it uses the same x
    // positions as the live traces.
    targetCurve.mapToBins (fftSize, numBins, sampleRate);
    targetCurve.rebuildPaths (plotBounds.getWidth(), plotBounds.getHeight(),
                              [this] (juce::Path& path, const std::vector<float>& db, float height, bool closed)
                              { buildCurve (path, db, height, closed); });
}

void SpectrumAnalyzer::clearTargetCurve()
{
    targetCurve.clear();
    ++pathGeneration;
    ++targetGeneration;
    repaint();
}

void SpectrumAnalyzer::setTargetVisible (bool visible)
{
    targetVisible = visible;
    repaint();
}

//==============================================================================
void SpectrumAnalyzer::setDbRange (float minDb, float maxDb)
{
    // Settings files and host state can carry NaN or infinities; jlimit would let them through.
    if (!std::isfinite (minDb))
        minDb = axis.minDb;
    if (!std::isfinite (maxDb))
        maxDb = axis.maxDb;

    // No display needs more, and beyond this "min + 1" vanishes in float rounding: a range of 0 dB
    // would divide every level by zero on its way to a pixel.
    minDb = juce::jlimit (-dbRangeLimit, dbRangeLimit, minDb);
    // The maximum may reach one dB beyond the limit, so a minimum at the limit still gets its 1 dB
    // span.
    maxDb = juce::jlimit (-dbRangeLimit, dbRangeLimit + 1.0f, maxDb);

    engine.floorDb = minDb;
    axis.minDb = minDb;
    // At least 1 dB of range. For example, min -90 and max -95 give max -89.
    axis.maxDb = maxDb < minDb + 1.0f ? minDb + 1.0f : maxDb;
    updateLayout();
    repaint();
}

void SpectrumAnalyzer::setFrequencyRange (float minHz, float maxHz)
{
    if (!std::isfinite (minHz))
        minHz = requestedMinFrequency;
    if (!std::isfinite (maxHz))
        maxHz = axis.maxHz;

    // The request is kept apart from axis.minHz because rebuildBinPositions raises the axis
    // minimum to one bin width. For example, a 5 Hz request at 48 kHz with 4096 points shows from
    // 11.72 Hz.
    const float m = std::max (minHz, minFrequencyHz);
    requestedMinFrequency = m;
    axis.minHz = m;
    // At least 1 Hz of range, like the dB floor above.
    axis.maxHz = maxHz < m + 1.0f ? m + 1.0f : maxHz;
    axis.octaves = std::log2 (axis.maxHz / m);

    if (plotBounds.getWidth() > 0.0f)
        rebuildBinPositions();

    updateLayout();
    repaint();
}

void SpectrumAnalyzer::setSolidFill (bool solid)
{
    solidFill = solid;
    repaint();
}

void SpectrumAnalyzer::setBrightness (float newBrightness)
{
    if (!std::isfinite (newBrightness))
        return;

    // Limited to 0 .. 2. Brightness above 1 lightens colours and raises fill alpha in
    // drawMainTrace.
    brightness = juce::jlimit (0.0f, maxBrightness, newBrightness);
    repaint();
}

void SpectrumAnalyzer::setFrequencyScale (int scale)
{
    // An unchanged scale skips the rebuild of positions, grid and curves.
    if (scale == axis.scale)
        return;

    axis.scale = scale;

    if (plotBounds.getWidth() > 0.0f)
        rebuildBinPositions();

    updateLayout();
    repaint();
}

void SpectrumAnalyzer::setPrimaryColour (juce::Colour c)
{
    primaryColour = c;
    repaint();
}

void SpectrumAnalyzer::setSecondaryColour (juce::Colour c)
{
    secondaryColour = c;
    repaint();
}

void SpectrumAnalyzer::setRefPrimaryColour (juce::Colour c)
{
    refPrimaryColour = c;
    repaint();
}

void SpectrumAnalyzer::setRefSecondaryColour (juce::Colour c)
{
    refSecondaryColour = c;
    repaint();
}

//==============================================================================
void SpectrumAnalyzer::setFftOrder (int order)
{
    // Orders from a settings file or host state are limited: the FIFO storage is sized for 8192 points.
    fftOrder = SpectrumEngine::limitFftOrder (order);
    // For example, order 12 gives a 4096-point FFT, an 8192-sample FIFO and 2049 bins.
    fftSize = 1 << fftOrder;
    fifoSize = 2 * fftSize;
    numBins = fftSize / 2 + 1;
    hopSize = SpectrumEngine::hopSizeFor (fftSize, overlap);

    engine.prepare (fftOrder, axis.minDb);
    engine.setSampleRate (sampleRate);
    engine.computeRanges();
    engine.updateSlopeWeights();

    fifo.setWindowSize (fftSize);
    // The window has just been zeroed, so no frame is taken until it has filled again (see
    // processNewData).
    warmupSamples = fftSize;
    hopCounter = 0;
    ghost.fifo.setWindowSize (fftSize);
    ghost.hopCounter = 0;

    // A feed keeps showing its traces, at the size they were analysed at, until its first frame
    // at the new size (analyseFeed); a feed that shows nothing starts over at once. The shown
    // spectra of one earlier size at most are kept (see rebuildBinPositions).
    const bool keepMain = !primaryPath.isEmpty();
    // The ghost keeps its old traces only when it shows something and either the main feed starts
    // over or both share one size. That way a single earlierBinPositions serves every spectrum
    // still shown.
    const bool keepGhost = !ghost.primaryPath.isEmpty() && (!keepMain || ghost.primaryDb.size() == primaryDb.size());

    if (!keepMain)
        for (auto* v : {&primaryDb, &secondaryDb, &peakHold.primaryDb, &peakHold.secondaryDb})
            v->assign ((size_t) numBins, axis.minDb);

    if (!keepGhost)
    {
        for (auto* v : {&ghost.primaryDb, &ghost.secondaryDb, &peakHold.ghostPrimaryDb, &peakHold.ghostSecondaryDb})
            v->assign ((size_t) numBins, axis.minDb);
        for (auto* p : {&ghost.primaryPath, &ghost.secondaryPath, &ghostHoldPrimaryPath, &ghostHoldSecondaryPath})
            p->clear();
        ++pathGeneration;
    }

    // With this capacity, the assign at the new size in analyseFeed needs no allocation on the
    // timer tick.
    for (auto* v : {&primaryDb, &secondaryDb, &ghost.primaryDb, &ghost.secondaryDb, &peakHold.primaryDb,
                    &peakHold.secondaryDb, &peakHold.ghostPrimaryDb, &peakHold.ghostSecondaryDb})
        v->reserve ((size_t) numBins);

    // Both FIFOs empty. Until each producer acknowledges, their reads return nothing.
    fifo.setTotalSize (fifoSize);
    ghost.fifo.setTotalSize (fifoSize);

    // buildCurve keeps at most one point per bin.
    pointScratch.reserve ((size_t) numBins);

    if (plotBounds.getWidth() > 0.0f)
    {
        rebuildBinPositions();
        updateLayout();
    }

    repaint();
}

void SpectrumAnalyzer::setOverlap (int framesPerWindow)
{
    overlap = SpectrumEngine::limitOverlap (framesPerWindow);
    // The next frame comes after a full hop at the new overlap.
    hopCounter = 0;
    hopSize = SpectrumEngine::hopSizeFor (fftSize, overlap);
}

void SpectrumAnalyzer::setSmoothing (int mode)
{
    smoothingMode = mode;
    engine.setSmoothingMode (mode);
    repaint();
}

void SpectrumAnalyzer::setDecay (float newDecay)
{
    if (!std::isfinite (newDecay))
        return;

    decay = juce::jlimit (0.0f, 1.0f, newDecay);
    engine.decay = decay;
}

void SpectrumAnalyzer::setSlope (float dbPerOctave)
{
    if (!std::isfinite (dbPerOctave))
        return;

    // Limited to ±9 dB per octave. The same slope tilts the reference lines in drawReferenceLines.
    slopeDbPerOctave = juce::jlimit (-maxSlopeDbPerOctave, maxSlopeDbPerOctave, dbPerOctave);
    engine.slopeDbPerOctave = slopeDbPerOctave;
    engine.updateSlopeWeights();
    repaint();
}

//==============================================================================
void SpectrumAnalyzer::setLineEnabled (int index, bool enabled)
{
    if (!isLineIndex (index))
        return;

    referenceLines[(size_t) index].enabled = enabled;
    repaint();
}

bool SpectrumAnalyzer::isLineEnabled (int index)
{
    return isLineIndex (index) && referenceLines[(size_t) index].enabled;
}

void SpectrumAnalyzer::setLineAnchorDb (int index, float anchorDb)
{
    if (!isLineIndex (index) || !std::isfinite (anchorDb))
        return;

    referenceLines[(size_t) index].anchorDb = anchorDb;
    repaint();
}

float SpectrumAnalyzer::getLineAnchorDb (int index)
{
    return isLineIndex (index) ? referenceLines[(size_t) index].anchorDb : 0.0f;
}

void SpectrumAnalyzer::setLineColour (int index, juce::Colour colour)
{
    if (!isLineIndex (index))
        return;

    // Stored as a packed ARGB value, the form ReferenceLine keeps.
    referenceLines[(size_t) index].colour = colour.getARGB();
    repaint();
}

juce::Colour SpectrumAnalyzer::getLineColour (int index)
{
    return isLineIndex (index) ? juce::Colour (referenceLines[(size_t) index].colour) : missingLineColour;
}

void SpectrumAnalyzer::setLineLabel (int index, juce::String label)
{
    if (!isLineIndex (index))
        return;

    referenceLines[(size_t) index].label = std::move (label);
    repaint();
}

juce::String SpectrumAnalyzer::getLineLabel (int index)
{
    return isLineIndex (index) ? referenceLines[(size_t) index].label : juce::String();
}

//==============================================================================
void SpectrumAnalyzer::setFullscreenButtonState (bool on)
{
    fullscreenButton.setToggleState (on, juce::dontSendNotification);
}

void SpectrumAnalyzer::setFixedRenderScale (float scale)
{
    // 0 means no fixed scale: getEffectiveRenderScale then uses getRenderScale().
    fixedRenderScale = std::isfinite (scale) ? std::max (0.0f, scale) : 0.0f;
    updateLayout();
    repaint();
}

float SpectrumAnalyzer::getEffectiveRenderScale() const
{
    return fixedRenderScale > 0.0f ? fixedRenderScale : getRenderScale();
}

void SpectrumAnalyzer::resized()
{
    updateLayout();

    auto area = getLocalBounds();
    // Leaves the rightmost 46 px below a 28 px top margin, then takes a 20 px square from its
    // top-left corner.
    area.removeFromTop (fullscreenButtonTopPx);
    area.removeFromLeft (getWidth() - fullscreenButtonRightPx);
    fullscreenButton.setBounds (area.removeFromTop (fullscreenButtonSizePx).removeFromLeft (fullscreenButtonSizePx));
}

void SpectrumAnalyzer::refreshColours()
{
    backgroundColour = ThemeColours::background;
    // The grid colour at half alpha. Minor lines reduce it further in buildGridImage.
    gridColour = ThemeColours::grid.withAlpha ((juce::uint8) 0x80);
    labelColour = ThemeColours::textDim;
    freeAudition.colour = ThemeColours::textStrong;
    updateLayout();
    repaint();
}

void SpectrumAnalyzer::updateLayout()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    // The plot is the component minus fixed insets on each side. Its width or height can come out
    // zero or negative on a small component, which the builders check.
    plotBounds = {plotLeftPx, plotTopPx, (float) getWidth() - plotLeftPx - plotRightPx,
                  (float) getHeight() - plotTopPx - plotBottomPx};
    renderScale = getEffectiveRenderScale();
    buildGridImage();
    rebuildBinPositions();
}

void SpectrumAnalyzer::rebuildBinPositions()
{
    const float bin = binHz();

    if (bin <= 0.0f || plotBounds.getWidth() <= 0.0f)
        return;

    // The axis never starts below one bin width, so bin 1 lies at or right of the plot's left
    // edge.
    axis.minHz = std::max (bin, requestedMinFrequency);
    axis.octaves = std::log2 (axis.maxHz / axis.minHz);

    const auto computePositions = [this] (std::vector<float>& positions, size_t numBinsShown)
    {
        // Positions are computed for a spectrum of numBinsShown bins. Index 0 (DC) is not set, and
        // buildCurve starts at bin 1.
        const float width = binHzOf (numBinsShown);
        positions.resize (numBinsShown);

        for (size_t i = 1; i < numBinsShown; ++i)
        {
            const float f = (float) i * width;
            // Positions are limited to ±2^20 px so that rasterising in 1/256 px stays within an
            // int.
            positions[i] = f <= 0.0f ? 0.0f
                                     : juce::jlimit (-binPositionLimitPx, binPositionLimitPx,
                                                     axis.toPosition (f, plotBounds.getWidth()));
        }
    };

    computePositions (binPositions, (size_t) numBins);

    // Spectra still shown from before an FFT size change (setFftOrder keeps one earlier size at most).
    const auto shownSize = primaryDb.size() != (size_t) numBins ? primaryDb.size() : ghost.primaryDb.size();
    if (shownSize != (size_t) numBins)
        computePositions (earlierBinPositions, shownSize);
    else
        earlierBinPositions.clear();

    // Target and shown curves depend on the positions, so both are rebuilt after them.
    rebuildTargetPaths();
    rebuildShownCurves();
}

void SpectrumAnalyzer::rebuildShownCurves()
{
    if (plotBounds.getWidth() < 1.0f || plotBounds.getHeight() < 1.0f)
        return;

    const float h = plotBounds.getHeight();
    const auto rebuild = [&] (juce::Path& path, const std::vector<float>& db, bool closed)
    {
        // An empty path stays empty: nothing was analysed since the last reset.
        if (!path.isEmpty())
            buildCurve (path, db, h, closed);
    };

    rebuild (primaryPath, primaryDb, true);
    rebuild (secondaryPath, secondaryDb, true);
    rebuild (ghost.primaryPath, ghost.primaryDb, true);
    rebuild (ghost.secondaryPath, ghost.secondaryDb, true);
    rebuild (holdPrimaryPath, peakHold.primaryDb, false);
    rebuild (holdSecondaryPath, peakHold.secondaryDb, false);
    rebuild (ghostHoldPrimaryPath, peakHold.ghostPrimaryDb, false);
    rebuild (ghostHoldSecondaryPath, peakHold.ghostSecondaryDb, false);
}

void SpectrumAnalyzer::buildCurve (juce::Path& path, const std::vector<float>& db, float height, bool closeToBottom)
{
    // pathGeneration changes even if the path stays empty, so the scene key notices the clear.
    path.clear();
    ++pathGeneration;

    // The spectrum's own size tells its bins: until its first new frame after an FFT size change
    // a shown spectrum keeps the size it was analysed at.
    const auto& positions = db.size() == binPositions.size() ? binPositions : earlierBinPositions;

    // Fewer than 3 bins, or no positions computed for this size, leave the path empty.
    if (db.size() < 3 || positions.size() != db.size())
        return;

    pointScratch.clear();
    const int last = (int) db.size();

    for (int i = 1; i < last; ++i)
    {
        const float x = positions[(size_t) i];
        const float y = axis.levelToY (db[(size_t) i], height);

        // Bins in the same whole-pixel column collapse to one point that keeps the higher level
        // (smaller y), so narrow peaks survive. For example, bins at x 100.2 (y 50) and 100.8 (y
        // 40) give the single point (100.8, 40).
        if (pointScratch.empty() || (int) x != (int) pointScratch.back().x)
            pointScratch.emplace_back (x, y);
        else if (y < pointScratch.back().y)
            pointScratch.back() = {x, y};
    }

    if (pointScratch.empty())
        return;

    const auto& first = pointScratch.front();
    // A closed curve starts at the plot bottom under the first point.
    path.startNewSubPath (first.x, closeToBottom ? height : first.y);
    path.lineTo (first);

    const int lastIndex = (int) pointScratch.size() - 1;

    for (int j = 0; j < lastIndex; ++j)
    {
        const auto p1 = pointScratch[(size_t) j];
        const auto p2 = pointScratch[(size_t) j + 1];

        // Points less than 1 px apart are joined straight, since a curve between them would add
        // nothing visible.
        if (p2.x - p1.x < 1.0f)
        {
            path.lineTo (p2);
            continue;
        }

        // Catmull-Rom through the neighbours, as a cubic Bezier.
        const auto p0 = pointScratch[(size_t) std::max (j - 1, 0)];
        const auto p3 = pointScratch[(size_t) std::min (j + 2, lastIndex)];
        // Control points one sixth of the neighbour difference away turn a uniform Catmull-Rom
        // segment into the equivalent cubic Bezier.
        path.cubicTo (p1 + (p2 - p0) / 6.0f, p2 - (p3 - p1) / 6.0f, p2);
    }

    if (closeToBottom)
    {
        // Drops to the bottom under the last point and closes, giving the area the fills paint.
        path.lineTo (pointScratch.back().x, height);
        path.closeSubPath();
    }
}

//==============================================================================
void SpectrumAnalyzer::buildGridImage()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    gridImage = makeOpaqueImage (getWidth(), getHeight(), renderScale);
    ++gridGeneration;
    juce::Graphics g (gridImage);
    // Scales component coordinates to image pixels. For example, at render scale 2, an 800 x 400
    // component draws into a 1600 x 800 image.
    g.addTransform (juce::AffineTransform::scale ((float) gridImage.getWidth() / (float) getWidth(),
                                                  (float) gridImage.getHeight() / (float) getHeight()));
    g.fillAll (backgroundColour); // opaque, so each scene starts as a plain copy of it

    const auto& P = plotBounds;
    g.setFont (gridFont);

    // The band strip goes in first, so grid lines are drawn over it.
    if (bandHintsEnabled)
        drawBandStrip (g, gridFont);

    // Lines are placed at whole pixels, so each 1 px line covers exactly one column.
    const auto lineX = [&] (float f) { return (int) (P.getX() + axis.toPosition (f, P.getWidth())); };
    const auto inAxis = [&] (float f) { return axis.minHz <= f && f <= axis.maxHz; };

    // Minor lines at 40 % of the grid alpha. For example, 0x80 (128) becomes 51.
    g.setColour (gridColour.withAlpha ((juce::uint8) std::min (255, juce::roundToInt (gridColour.getAlpha() * 0.4f))));

    const auto minorLine = [&] (float f)
    {
        if (inAxis (f))
            g.fillRect (juce::Rectangle<float> ((float) lineX (f), P.getY(), 1.0f, P.getHeight()));
    };

    if (axis.isLinear())
    {
        // Linear axis: a minor line every 500 Hz up to 20 kHz.
        for (int f = 500; f <= 20000; f += 500)
            minorLine ((float) f);
    }
    else
    {
        // Log axis: 10 .. 90, 100 .. 900 and 1000 .. 9000 Hz, then every 1 kHz from 10 to 20 kHz.
        for (int decade = 10; decade <= 1000; decade *= 10)
            for (int k = 1; k <= 9; ++k)
                minorLine ((float) (k * decade));

        for (int f = 10000; f <= 20000; f += 1000)
            minorLine ((float) f);
    }

    struct Mark
    {
        float value;
        const char* label;
    };

    static constexpr Mark logMarks[]{{20, "20"},   {40, "40"},     {80, "80"},    {120, "120"},
                                     {200, "200"}, {500, "500"},   {1000, "1k"},  {2000, "2k"},
                                     {5000, "5k"}, {10000, "10k"}, {20000, "20k"}};
    static constexpr Mark linearMarks[]{{2000, "2k"},   {4000, "4k"},   {6000, "6k"},   {8000, "8k"},   {10000, "10k"},
                                        {12000, "12k"}, {14000, "14k"}, {16000, "16k"}, {18000, "18k"}, {20000, "20k"}};

    g.setFont (labelFont);

    const auto drawMajor = [&] (const Mark& m)
    {
        if (!inAxis (m.value))
            return;

        const int x = lineX (m.value);
        g.setColour (gridColour);
        g.fillRect (juce::Rectangle<float> ((float) x, P.getY(), 1.0f, P.getHeight()));
        g.setColour (ThemeColours::bandLabel);
        // A 30 px wide label centred on the line, 6 px below the plot.
        g.drawText (m.label, x - 15, (int) (P.getY() + P.getHeight()) + 6, 30, 16, juce::Justification::centredTop,
                    true);
    };

    if (axis.isLinear())
        for (const auto& m : linearMarks)
            drawMajor (m);
    else
        for (const auto& m : logMarks)
            drawMajor (m);

    static constexpr Mark levelMarks[]{{-90, "-90"}, {-80, "-80"}, {-70, "-70"}, {-60, "-60"}, {-50, "-50"},
                                       {-40, "-40"}, {-30, "-30"}, {-20, "-20"}, {-10, "-10"}, {-6, "-6"},
                                       {-3, "-3"},   {0, "0"},     {3, "+3"},    {6, "+6"},    {10, "+10"}};

    for (const auto& m : levelMarks)
    {
        // Only levels inside the current dB range get a line and a label.
        if (m.value < axis.minDb || m.value > axis.maxDb)
            continue;

        const float y = P.getY() + axis.levelToY (m.value, P.getHeight());
        g.setColour (gridColour);
        g.fillRect (juce::Rectangle<float> (P.getX(), (float) (int) y, P.getWidth(), 1.0f));
        g.setColour (ThemeColours::bandLabel);
        g.drawText (m.label, 6, (int) y - 7, 26, 14, juce::Justification::centredRight, true);
    }

    g.setColour (ThemeColours::spectrumGridLine);
    // The border is set half a pixel outside the plot so that a 1 px stroke lands on whole pixels
    // around it.
    g.drawRect (juce::Rectangle<float> (P.getX() - 0.5f, P.getY() - 0.5f, std::max (0.0f, P.getWidth() + 1.0f),
                                        std::max (0.0f, P.getHeight() + 1.0f)),
                1.0f);
}

void SpectrumAnalyzer::drawBandStrip (juce::Graphics& g, const juce::Font& font)
{
    const auto& P = plotBounds;
    const auto& bands = FrequencyBand::all();
    g.setFont (font);

    for (int i = 0; i < (int) bands.size(); ++i)
    {
        const auto& band = bands[(size_t) i];
        const float lo = std::max (axis.minHz, band.lowHz);
        const float hi = std::min (axis.maxHz, band.highHz);

        if (lo >= hi)
            continue;

        const float x1 = P.getX() + axis.toPosition (lo, P.getWidth());
        const float x2 = P.getX() + axis.toPosition (hi, P.getWidth());

        // The auditioned band gets accent edges instead of a grid divider. An edge lying at the
        // axis limit is left out.
        if (i == auditionedBand)
        {
            g.setColour (ThemeColours::accent);

            if (lo > axis.minHz)
                g.fillRect ((int) x1, bandStripTopPx, 1, bandStripHeightPx);
            if (hi < axis.maxHz)
                g.fillRect ((int) x2, bandStripTopPx, 1, bandStripHeightPx);
        }

        // Only a name that fits its band with a little air: on a linear axis the low bands are a
        // few pixels wide, and their names would print over each other and their neighbours.
        const int nameWidth = (int) (x2 - x1);

        if (font.getStringWidthFloat (band.name) + 2.0f * bandNamePaddingPx <= (float) nameWidth)
        {
            g.setColour (labelColour);
            g.drawText (band.name, (int) x1, bandStripTopPx, nameWidth, bandStripHeightPx, juce::Justification::centred,
                        false);
        }

        // Each band's divider sits at its high edge, and only when that edge is strictly inside
        // the axis.
        if (i != auditionedBand && axis.minHz < band.highHz && band.highHz < axis.maxHz)
        {
            g.setColour (gridColour);
            g.fillRect ((int) (P.getX() + axis.toPosition (band.highHz, P.getWidth())), bandStripTopPx, 1,
                        bandStripHeightPx);
        }
    }

    g.setColour (gridColour);
    g.fillRect (juce::Rectangle<float> (P.getX(), (float) (bandStripTopPx + bandStripHeightPx), P.getWidth(), 1.0f));
}

//==============================================================================
void SpectrumAnalyzer::paint (juce::Graphics& g)
{
    if (gridImage.isValid())
    {
        // A render scale change of more than 0.01, for example after moving between displays,
        // rebuilds the layout at the new scale.
        const float scale = getEffectiveRenderScale();

        if (std::abs (scale - renderScale) > 0.01f)
            updateLayout();
    }
    else
    {
        updateLayout();
    }

    // No grid image means no size to draw into, so a plain background is filled.
    if (!gridImage.isValid())
    {
        g.fillAll (backgroundColour);
        return;
    }

    // The scene is re-rendered only when some input in the key differs from the last render.
    const auto key = makeSceneKey();
    if (!sceneImage.isValid() || !(key == sceneKey))
    {
        // While hovering the history changes on every tick, a frame only every few: when nothing
        // but the history bars changed, only their strip is drawn anew.
        auto barsOnly = key;
        barsOnly.historyGeneration = sceneKey.historyGeneration;
        // The hovering bit is taken from the old key. If only the hover state and the history
        // changed, the comparison still matches, and only the bar strip is redrawn.
        barsOnly.flags = (key.flags & ~hoveringFlag) | (sceneKey.flags & hoveringFlag);
        const bool onlyBars = sceneImage.isValid() && barsOnly == sceneKey;

        // The bars strip: the first 29 px of the plot, from top to bottom, rounded out to whole
        // pixels.
        renderScene (onlyBars ? juce::Rectangle<float> (plotBounds.getX(), plotBounds.getY(), historyBarsWidthPx,
                                                        plotBounds.getHeight())
                                    .getSmallestIntegerContainer()
                              : juce::Rectangle<int>());
        sceneKey = key;
    }
    // Images take the current colour's opacity, which a parent's paint may have left translucent.
    g.setOpacity (1.0f);
    // Scaled from image pixels back to the component's bounds.
    g.drawImage (sceneImage, getLocalBounds().toFloat());

    // These overlays change with each mouse move and are drawn live, not cached.
    drawFreeAudition (g);
    drawBandOverlays (g);
    drawReadout (g);
}

void SpectrumAnalyzer::renderScene (juce::Rectangle<int> area)
{
    if (!sceneImage.isValid() || sceneImage.getWidth() != gridImage.getWidth() ||
        sceneImage.getHeight() != gridImage.getHeight())
    {
        sceneImage = makeOpaqueImage (getWidth(), getHeight(), renderScale);
        ++sceneGeneration;
        // A new image is rendered in full. sceneGeneration changes, so guide offsets into the old
        // image are no longer used.
        area = {};
    }

    const auto scaleX = (float) sceneImage.getWidth() / (float) getWidth();
    const auto scaleY = (float) sceneImage.getHeight() / (float) getHeight();
    // Whole image pixels, so that every pixel of the area is drawn anew and none outside it.
    sceneClip = area.isEmpty() ? sceneImage.getBounds()
                               : area.toFloat()
                                     .transformedBy (juce::AffineTransform::scale (scaleX, scaleY))
                                     .getSmallestIntegerContainer()
                                     .getIntersection (sceneImage.getBounds());

    {
        const juce::Image::BitmapData from (gridImage, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to (sceneImage, juce::Image::BitmapData::writeOnly);
        // Each scene starts as a row-by-row copy of the grid image within the clip.
        for (int y = sceneClip.getY(); y < sceneClip.getBottom(); ++y)
            std::memcpy (to.getPixelPointer (sceneClip.getX(), y), from.getPixelPointer (sceneClip.getX(), y),
                         (size_t) (sceneClip.getWidth() * to.pixelStride));
    }

    juce::Graphics g (sceneImage);
    // The clip is applied before the scale, so it stays in image pixels.
    g.reduceClipRegion (sceneClip);
    g.addTransform (juce::AffineTransform::scale (scaleX, scaleY));

    const auto& P = plotBounds;

    if (subsonicLevel > 0.001f)
    {
        // The glow's width and alpha both grow with subsonicLevel. For example, at level 0.5 it
        // spans 9 % of the plot at alpha 0.225, fading to clear at its right edge.
        const float w = P.getWidth() * subsonicWidthFraction * subsonicLevel;
        const juce::Colour warm (0xffff4400);
        g.setGradientFill (juce::ColourGradient (warm.withAlpha (subsonicLevel * subsonicMaxAlpha), P.getX(), 0.0f,
                                                 warm.withAlpha (0.0f), P.getX() + w, 0.0f, false));
        g.fillRect (juce::Rectangle<float> (P.getX(), P.getY(), w, P.getHeight()));
    }

    static constexpr const char* watermarks[]{"M/S", "L/R", "TRN"};
    g.setColour (ThemeColours::textStrong.withAlpha ((juce::uint8) 0x2e)); // white vanished on the light theme
    g.setFont (watermarkFont);
    // The same 0 .. 2 index into the mode texts as makeTargetCurveText.
    g.drawText (watermarks[channelMode == 1 || channelMode == 2 ? channelMode : 0],
                juce::Rectangle<float> (P.getX(), P.getY(), P.getWidth(), 36.0f).toNearestInt(),
                juce::Justification::centredTop, false);

    // Under the traces, so they stay readable where a bar meets them.
    drawHistoryBars (g);

    if (P.getWidth() >= 1.0f && P.getHeight() >= 1.0f)
    {
        // Guides are re-rasterised only when the image was replaced or a guide input changed,
        // never for new trace data alone.
        const auto key = makeGuideKey();
        if (guideSceneGeneration != sceneGeneration || !(key == guideKey))
        {
            renderGuides();
            guideKey = key;
        }
        drawTraces();
    }
}

bool SpectrumAnalyzer::SceneKey::operator== (const SceneKey& o) const noexcept
{
    // Every field that changes the scene's pixels, compared exactly.
    if (pathGeneration != o.pathGeneration || scale != o.scale || plot != o.plot || minDb != o.minDb ||
        maxDb != o.maxDb || minHz != o.minHz || maxHz != o.maxHz || axisScale != o.axisScale ||
        brightness != o.brightness || slope != o.slope || flags != o.flags || gridGeneration != o.gridGeneration ||
        background != o.background || subsonicLevel != o.subsonicLevel || channelMode != o.channelMode ||
        historyGeneration != o.historyGeneration ||
        !std::equal (std::begin (colours), std::end (colours), std::begin (o.colours)))
        return false;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto &a = lines[i], &b = o.lines[i];
        if (a.enabled != b.enabled || a.anchorDb != b.anchorDb || a.slopeDbPerOct != b.slopeDbPerOct ||
            a.colour != b.colour || a.label != b.label)
            return false;
    }
    return true;
}

SpectrumAnalyzer::SceneKey SpectrumAnalyzer::makeSceneKey() const
{
    SceneKey key;
    key.gridGeneration = gridGeneration;
    key.background = backgroundColour.getARGB();
    key.subsonicLevel = subsonicLevel;
    key.channelMode = channelMode;
    key.pathGeneration = pathGeneration;
    key.scale = renderScale;
    key.plot = plotBounds;
    key.minDb = axis.minDb;
    key.maxDb = axis.maxDb;
    key.minHz = axis.minHz;
    key.maxHz = axis.maxHz;
    key.axisScale = axis.scale;
    key.colours[0] = primaryColour.getARGB();
    key.colours[1] = secondaryColour.getARGB();
    key.colours[2] = refPrimaryColour.getARGB();
    key.colours[3] = refSecondaryColour.getARGB();
    key.brightness = brightness;
    key.slope = slopeDbPerOctave;
    // Bits: 1 ghost, 2 primary, 4 secondary, 8 hold, 16 reference, 32 solid fill, 64 target
    // visible, 128 target loaded, plus hoveringFlag.
    key.flags = (ghostVisible ? 1u : 0u) | (primaryVisible ? 2u : 0u) | (secondaryVisible ? 4u : 0u) |
                (peakHold.enabled ? 8u : 0u) | (referenceActive ? 16u : 0u) | (solidFill ? 32u : 0u) |
                (targetVisible ? 64u : 0u) | (targetCurve.loaded ? 128u : 0u) | (hover.hovering ? hoveringFlag : 0u);
    key.historyGeneration = historyGeneration;
    key.lines = referenceLines;
    return key;
}

// Straight into sceneImage, each piece cut at the plot.
void SpectrumAnalyzer::drawTraces()
{
    const auto& P = plotBounds;

    // Ghost fills and strokes go first, under the main traces. Holds come next, and the guides are
    // blended last, over everything.
    if (ghostVisible && !ghost.primaryPath.isEmpty())
    {
        const auto drawGhost = [&] (const juce::Path& path, juce::Colour c)
        {
            prepareStroke (path, true);
            // A faint fill (alpha 0x14) and a light stroke (alpha 0x59) keep the ghost behind the
            // live traces.
            const auto fill = c.withAlpha ((juce::uint8) 0x14);
            fillPrepared (fill, P.getY(), fill, P.getBottom());
            strokePrepared (1.0f, c.withAlpha ((juce::uint8) 0x59));
        };

        if (secondaryVisible)
            drawGhost (ghost.secondaryPath, ghostSecondary());
        if (primaryVisible)
            drawGhost (ghost.primaryPath, ghostPrimary());
    }

    if (secondaryVisible)
        drawMainTrace (secondaryPath, mainSecondary(), false);
    if (primaryVisible)
        drawMainTrace (primaryPath, mainPrimary(), true);

    if (peakHold.enabled)
    {
        if (ghostVisible)
        {
            if (secondaryVisible)
                drawHoldTrace (ghostHoldSecondaryPath, ghostSecondary());
            if (primaryVisible)
                drawHoldTrace (ghostHoldPrimaryPath, ghostPrimary());
        }

        if (secondaryVisible)
            drawHoldTrace (holdSecondaryPath, mainSecondary());
        if (primaryVisible)
            drawHoldTrace (holdPrimaryPath, mainPrimary());
    }

    blendGuides();
}

SpectrumAnalyzer::SceneKey SpectrumAnalyzer::makeGuideKey() const
{
    auto key = makeSceneKey();
    // Traces do not affect guides, so the target's own generation takes the place of
    // pathGeneration. Fields that no guide depends on are zeroed so that their changes do not
    // re-rasterise guides.
    key.pathGeneration = targetGeneration;
    key.historyGeneration = 0;
    key.flags &= ~hoveringFlag;
    key.subsonicLevel = 0.0f;
    key.channelMode = 0;
    key.background = 0;
    return key;
}

// The reference lines and the target change far less often than the traces, but rasterising their
// outlines costs as much as all the traces together. They are drawn once into a scratch layer and
// kept as the list of pixels they touch, which each new scene blends in.
void SpectrumAnalyzer::renderGuides()
{
    guidePixels.clear();
    guideSceneGeneration = sceneGeneration;
    const auto scaleX = (float) sceneImage.getWidth() / (float) getWidth();
    const auto scaleY = (float) sceneImage.getHeight() / (float) getHeight();
    // The plot is rounded to whole component pixels, scaled to image pixels, rounded again and
    // limited to the image.
    const auto area = plotBounds.toNearestInt()
                          .toFloat()
                          .transformedBy (juce::AffineTransform::scale (scaleX, scaleY))
                          .toNearestInt()
                          .getIntersection (sceneImage.getBounds());
    if (area.isEmpty())
        return;

    // The layer is kept and cleared when its size is unchanged, and made anew otherwise.
    if (!guideLayer.isValid() || guideLayer.getBounds() != area.withZeroOrigin())
        guideLayer = juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    else
        guideLayer.clear (guideLayer.getBounds());

    {
        juce::Graphics g (guideLayer);
        g.addTransform (
            juce::AffineTransform::scale (scaleX, scaleY).translated ((float) -area.getX(), (float) -area.getY()));
        drawReferenceLines (g);
        if (targetCurve.loaded && targetVisible)
            drawTargetCurve (g);
    }

    const juce::Image::BitmapData layer (guideLayer, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData scene (sceneImage, juce::Image::BitmapData::readOnly);
    // Keeps each touched pixel as a byte offset into sceneImage together with the layer's pixel.
    // Blending then visits only those pixels.
    for (int y = 0; y < layer.height; ++y)
        for (int x = 0; x < layer.width; ++x)
        {
            const auto pixel = *reinterpret_cast<const juce::PixelARGB*> (layer.getPixelPointer (x, y));
            if (pixel.getAlpha() != 0)
                guidePixels.push_back (
                    {(size_t) (scene.getPixelPointer (area.getX() + x, area.getY() + y) - scene.data), pixel});
        }
}

void SpectrumAnalyzer::blendGuides()
{
    if (guideSceneGeneration != sceneGeneration) // the offsets belong to an image that is gone
        return;
    juce::Image::BitmapData scene (sceneImage, juce::Image::BitmapData::readWrite);
    // A full render skips the per-pixel clip test.
    const bool whole = sceneClip == sceneImage.getBounds();
    const auto inClip = [&] (size_t offset)
    {
        // The byte offset is split back into a pixel position. For example, with lineStride 4800
        // and pixelStride 3, offset 9612 is row 2, column 12 / 3 = 4.
        return whole || sceneClip.contains ((int) (offset % (size_t) scene.lineStride) / scene.pixelStride,
                                            (int) (offset / (size_t) scene.lineStride));
    };

    // The scene's format is checked at run time and the matching pixel type is used for blending.
    if (scene.pixelFormat == juce::Image::RGB)
    {
        for (const auto& [offset, pixel] : guidePixels)
            if (inClip (offset))
                reinterpret_cast<juce::PixelRGB*> (scene.data + offset)->blend (pixel);
    }
    else
    {
        for (const auto& [offset, pixel] : guidePixels)
            if (inClip (offset))
                reinterpret_cast<juce::PixelARGB*> (scene.data + offset)->blend (pixel);
    }
}

void SpectrumAnalyzer::drawMainTrace (const juce::Path& path, juce::Colour c, bool isPrimary)
{
    if (path.isEmpty())
        return;

    const auto& P = plotBounds;
    const float b = brightness;
    const auto primary = mainPrimary(), secondary = mainSecondary();

    // The gradient ramps are rebuilt only when the colours, the plot's vertical extent or the
    // brightness changed.
    if (fillCache.primaryColour != primary || fillCache.secondaryColour != secondary || fillCache.plotY != P.getY() ||
        fillCache.plotHeight != P.getHeight() || fillCache.brightness != b)
    {
        // Primary top alpha 0.3 x brightness and secondary 0.25 x brightness, both fading to clear
        // at the plot bottom. For example, at brightness 2 the primary starts at 0.6.
        fillCache.primary = juce::ColourGradient (bright (primary, b).withAlpha (std::min (0.3f * b, 1.0f)), 0.0f,
                                                  P.getY(), primary.withAlpha (0.0f), 0.0f, P.getBottom(), false);
        fillCache.secondary = juce::ColourGradient (bright (secondary, b).withAlpha (std::min (0.25f * b, 1.0f)), 0.0f,
                                                    P.getY(), secondary.withAlpha (0.0f), 0.0f, P.getBottom(), false);
        fillCache.primaryColour = primary;
        fillCache.secondaryColour = secondary;
        fillCache.plotY = P.getY();
        fillCache.plotHeight = P.getHeight();
        fillCache.brightness = b;
    }

    prepareStroke (path, true);
    if (solidFill)
    {
        // A solid fill uses the trace colour at alpha 0.5 x brightness, at most 1.
        const auto fill = bright (c, b).withAlpha (std::min (0.5f * b, 1.0f));
        fillPrepared (fill, P.getY(), fill, P.getBottom());
    }
    else
    {
        const auto& ramp = isPrimary ? fillCache.primary : fillCache.secondary;
        // Only the ramp's end colours and heights are passed on. fillBelow blends between them
        // vertically.
        fillPrepared (ramp.getColour (0), ramp.point1.y, ramp.getColour (1), ramp.point2.y);
    }
    // A 1 px stroke whose alpha grows with brightness, limited to 255.
    strokePrepared (1.0f, bright (c, b).withAlpha (scaledAlpha (c, b)));
}

void SpectrumAnalyzer::drawHoldTrace (const juce::Path& path, juce::Colour c)
{
    if (path.isEmpty())
        return;

    // The hold colour is 45 % of the way to white. Three passes, from wide and faint to narrow and
    // strong, give it a glow.
    const auto colour = bright (c.interpolatedWith (juce::Colours::white, 0.45f), brightness);
    static constexpr std::pair<float, float> strokes[]{{5.0f, 0.06f}, {2.5f, 0.15f}, {1.0f, 0.8f}};

    prepareStroke (path, false);
    for (const auto& [width, alpha] : strokes)
        strokePrepared (width, colour.withAlpha (std::min (1.0f, alpha * brightness)));
}

void SpectrumAnalyzer::prepareStroke (const juce::Path& plotPath, bool closedToBottom)
{
    const auto scaleX = (float) sceneImage.getWidth() / (float) getWidth();
    const auto scaleY = (float) sceneImage.getHeight() / (float) getHeight();
    const auto& P = plotBounds;
    // The transform maps plot coordinates to image pixels: translate by the plot origin, then
    // scale. The bottom the fill closes to is given in image pixels too.
    curveStroker.prepare (plotPath, juce::AffineTransform::translation (P.getX(), P.getY()).scaled (scaleX, scaleY),
                          sceneImage.getWidth(), closedToBottom, P.getBottom() * scaleY);
}

void SpectrumAnalyzer::fillPrepared (juce::Colour topColour, float topY, juce::Colour bottomColour, float bottomY)
{
    const auto scaleX = (float) sceneImage.getWidth() / (float) getWidth();
    const auto scaleY = (float) sceneImage.getHeight() / (float) getHeight();
    // Clipped to the plot in image pixels and to sceneClip, so a partial render never touches
    // pixels outside its strip.
    const auto clip = plotBounds.toNearestInt().toFloat().transformedBy (juce::AffineTransform::scale (scaleX, scaleY));
    curveStroker.fillBelow (sceneImage, topColour, topY * scaleY, bottomColour, bottomY * scaleY,
                            clip.toNearestInt().getIntersection (sceneClip));
}

void SpectrumAnalyzer::strokePrepared (float widthPx, juce::Colour colour)
{
    const auto scaleX = (float) sceneImage.getWidth() / (float) getWidth();
    const auto scaleY = (float) sceneImage.getHeight() / (float) getHeight();
    const auto clip = plotBounds.toNearestInt().toFloat().transformedBy (juce::AffineTransform::scale (scaleX, scaleY));
    // Stroke width is scaled by the horizontal factor, so 1 px stays one component pixel.
    curveStroker.stroke (sceneImage, widthPx * scaleX, colour, clip.toNearestInt().getIntersection (sceneClip));
}

void SpectrumAnalyzer::drawHistoryBars (juce::Graphics& g)
{
    const int n = hover.numEntries();

    if (!hover.hovering || n <= 0)
        return;

    const auto& P = plotBounds;

    const auto bar = [&] (const HoverState::History& history, float x, juce::Colour c)
    {
        // The last n entries; before the ring is full these are the first n.
        const auto [lowest, highest] = std::minmax_element (history.begin(), history.begin() + n);
        g.setColour (c.withAlpha ((juce::uint8) 0x1f));
        g.fillRect (juce::Rectangle<float> (x, P.getY(), (float) historyBarWidthPx, P.getHeight()));

        // The highest level gives the bar's top and the lowest its bottom.
        const float yTop = P.getY() + axis.levelToY (*highest, P.getHeight());
        const float yBottom = P.getY() + axis.levelToY (*lowest, P.getHeight());
        g.setColour (c.withAlpha ((juce::uint8) 0x8c));
        g.fillRoundedRectangle (x, yTop, (float) historyBarWidthPx, yBottom - yTop, 1.5f);
    };

    if (primaryVisible)
        bar (hover.primary, P.getX(), mainPrimary());
    if (secondaryVisible)
        bar (hover.secondary, P.getX() + 7.0f, mainSecondary());

    if (ghostVisible)
    {
        if (primaryVisible)
            bar (hover.ghostPrimary, P.getX() + 16.0f, ghostPrimary());
        if (secondaryVisible)
            bar (hover.ghostSecondary, P.getX() + 23.0f, ghostSecondary());
    }
}

void SpectrumAnalyzer::drawFreeAudition (juce::Graphics& g)
{
    if (!freeAudition.active || freeAudition.response.isEmpty())
        return;

    const auto& P = plotBounds;
    const auto& c = freeAudition.colour;
    // The response path is in plot coordinates and is translated to the component only when drawn.
    const auto toPlot = juce::AffineTransform::translation (P.getX(), P.getY());

    g.setColour (c.withAlpha ((juce::uint8) 0x26));
    g.fillPath (freeAudition.response, toPlot);
    g.setColour (c.withAlpha ((juce::uint8) 0xcc));
    g.strokePath (freeAudition.response, juce::PathStrokeType (1.5f), toPlot);

    const float x = P.getX() + axis.toPosition (freeAudition.frequencyHz, P.getWidth());
    const float y0 = P.getY() + axis.levelToY (0.0f, P.getHeight());
    // The label box is centred on the audition frequency, 22 px above the 0 dB line.
    const juce::Rectangle<float> box (x - (float) freeAudition.labelWidth / 2.0f, y0 - 22.0f,
                                      (float) freeAudition.labelWidth, 16.0f);

    g.setColour (backgroundColour.withAlpha ((juce::uint8) 0xbf));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (c);
    g.setFont (auditionLabelFont);
    g.drawText (freeAudition.label, box.toNearestInt(), juce::Justification::centred, true);
}

void SpectrumAnalyzer::drawBandOverlays (juce::Graphics& g)
{
    const auto& P = plotBounds;
    const auto& bands = FrequencyBand::all();

    // Hovered-band highlighting is suppressed while a band is being auditioned.
    if (bandHintsEnabled && hoveredBand >= 0 && hoveredBand < (int) bands.size() && auditionedBand < 0)
    {
        const auto& band = bands[(size_t) hoveredBand];
        const float lo = std::max (axis.minHz, band.lowHz), hi = std::min (axis.maxHz, band.highHz);

        if (lo < hi)
        {
            const float x1 = P.getX() + axis.toPosition (lo, P.getWidth());
            const float x2 = P.getX() + axis.toPosition (hi, P.getWidth());
            g.setColour (ThemeColours::accent.withAlpha ((juce::uint8) 0x2e));
            g.fillRect (juce::Rectangle<float> (x1, (float) bandStripTopPx, x2 - x1, (float) bandStripHeightPx));
        }
    }

    if (auditionedBand >= 0 && auditionedBandLow < auditionedBandHigh)
    {
        // Band edges are limited to the axis. A band wholly outside it draws nothing.
        const float lo = std::max (axis.minHz, auditionedBandLow), hi = std::min (axis.maxHz, auditionedBandHigh);

        if (lo >= hi)
            return;

        const float x1 = P.getX() + axis.toPosition (lo, P.getWidth());
        const float x2 = P.getX() + axis.toPosition (hi, P.getWidth());
        const auto accent = ThemeColours::accent;

        g.setGradientFill (juce::ColourGradient (accent.withAlpha ((juce::uint8) 0), 0.0f, P.getY(),
                                                 accent.withAlpha ((juce::uint8) 0x26), 0.0f, P.getBottom(), false));
        g.fillRect (juce::Rectangle<float> (x1, P.getY(), x2 - x1, P.getHeight()));

        g.setColour (accent.withAlpha ((juce::uint8) 0x99));

        // Edges lying at the axis limits are not drawn, as in drawBandStrip.
        if (lo > axis.minHz)
            g.fillRect (juce::Rectangle<float> ((float) (int) x1, P.getY(), 1.0f, P.getHeight()));
        if (hi < axis.maxHz)
            g.fillRect (juce::Rectangle<float> ((float) (int) x2, P.getY(), 1.0f, P.getHeight()));
    }
}

void SpectrumAnalyzer::drawReadout (juce::Graphics& g)
{
    if (!hover.hovering)
        return;

    const auto& P = plotBounds;

    g.setColour (ThemeColours::textDim.withAlpha ((juce::uint8) 0x66));
    g.fillRect (juce::Rectangle<float> ((float) (int) hover.x, P.getY(), 1.0f, P.getHeight()));
    g.fillRect (juce::Rectangle<float> (P.getX(), (float) (int) hover.y, P.getWidth(), 1.0f));

    const auto dot = [&] (const std::vector<float>& db, juce::Colour c)
    {
        if (db.empty())
            return;

        const float cy = P.getY() + axis.levelToY (hoveredLevel (db), P.getHeight());
        // Each channel moves 37.5 % of the way toward 255. For example, a red of 64 becomes 255 -
        // 191 x 0.625 = 135.6, stored as 135.
        const auto lighter = juce::Colour ((juce::uint8) (255 - (255 - c.getRed()) * 0.625f),
                                           (juce::uint8) (255 - (255 - c.getGreen()) * 0.625f),
                                           (juce::uint8) (255 - (255 - c.getBlue()) * 0.625f), (juce::uint8) 0xd9);
        // A radial gradient from the lighter colour at the dot's centre to clear at its 10 px
        // radius.
        g.setGradientFill (juce::ColourGradient (lighter, hover.x, cy, c.withAlpha ((juce::uint8) 0),
                                                 hover.x + readoutDotRadiusPx, cy, true));
        g.fillEllipse (hover.x - readoutDotRadiusPx, cy - readoutDotRadiusPx, 2.0f * readoutDotRadiusPx,
                       2.0f * readoutDotRadiusPx);
    };

    if (primaryVisible)
        dot (primaryDb, mainPrimary());
    if (secondaryVisible)
        dot (secondaryDb, mainSecondary());

    const auto box = getReadoutBounds();
    const float x = box.getX(), y = box.getY();
    const int lineHeight = readoutLineHeight();
    g.setColour (ThemeColours::background.withAlpha ((juce::uint8) 0xe6));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (ThemeColours::border.withAlpha ((juce::uint8) 0x80));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    g.setFont (readoutFont);

    for (int i = 0; i < 3; ++i)
    {
        // The first two lines (frequency and level) use the text colour; the note name uses the
        // primary trace colour.
        g.setColour (i < 2 ? ThemeColours::text : ThemeColours::primaryTrace);
        g.drawText (readoutLines[(size_t) i], (int) x + 10, (int) y + 7 + i * lineHeight, readoutWidth - 20, lineHeight,
                    juce::Justification::centredLeft, true);
    }
}

int SpectrumAnalyzer::readoutLineHeight() const
{
    return (int) std::ceil (readoutFont.getHeight()) + 4;
}

juce::Rectangle<float> SpectrumAnalyzer::getReadoutBounds() const
{
    const auto& P = plotBounds;
    const float w = (float) readoutWidth;
    // Three lines plus 14 px of padding.
    const float h = (float) (3 * readoutLineHeight() + 14);

    float x = hover.x + readoutOffsetPx;

    // The box sits to the right of the cursor and flips to its left when it would cross the plot's
    // right edge.
    if (x + w > P.getRight())
        x = hover.x - w - readoutOffsetPx;

    // When the plot is narrower than the box, its left edge wins.
    x = std::max (P.getX(), std::min (x, P.getRight() - w));
    // The box sits above the cursor by 8 px, limited to stay within the plot vertically.
    const float y = std::max (P.getY(), std::min (hover.y - h - readoutLiftPx, P.getBottom() - h));
    return {x, y, w, h};
}

void SpectrumAnalyzer::updateReadoutText()
{
    const float f = hover.frequencyHz;
    // For example, 1234.5 Hz reads "1.23 kHz" and 440.7 Hz reads "440 Hz".
    readoutLines[0] = f >= 1000.0f ? juce::String (f / 1000.0f, 2) + " kHz" : juce::String ((int) f) + " Hz";
    readoutLines[1] = juce::String (hover.levelDb, 1) + " dB";
    readoutLines[2] = noteName (f);

    int widest = 0;

    for (const auto& line : readoutLines)
        widest = std::max (widest, (int) std::ceil (readoutFont.getStringWidthFloat (line)));

    // At least 146 px, or the widest line plus 20 px of padding.
    readoutWidth = std::max (readoutMinWidthPx, widest + 20);
}

void SpectrumAnalyzer::drawReferenceLines (juce::Graphics& g)
{
    // The overlay rebuilds its geometry only when these inputs change.
    referenceOverlay.draw (g, plotBounds, axis, slopeDbPerOctave, referenceLines.data(), numReferenceLines);
}

// In the ghost pair's colours, so a target stays apart from the live main traces.
void SpectrumAnalyzer::drawTargetCurve (juce::Graphics& g)
{
    targetCurve.draw (g, plotBounds.getPosition(), primaryVisible, secondaryVisible, ghostPrimary(), ghostSecondary());
}

juce::String SpectrumAnalyzer::noteName (float frequencyHz)
{
    if (!std::isfinite (frequencyHz) || frequencyHz < lowestNoteHz)
        return {};

    static const char* const names[]{"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // Fractional MIDI note number, with A4 = 440 Hz = 69. For example, 450 Hz gives 69 + 12 x
    // log2(450 / 440), about 69.39, so note 69 and +39 cents, read as "A4 +39" with the cent
    // suffix.
    const double m = 12.0 * std::log2 ((double) frequencyHz / 440.0) + 69.0;
    const long n = std::lround (m);
    const long cents = std::lround ((m - (double) n) * 100.0);

    // The 8.18 Hz floor keeps n at 0 or above, so the lowest octave number is -1.
    auto name = juce::String (names[((n % 12) + 12) % 12]) + juce::String (n / 12 - 1);

    // Rounding to the nearest note keeps cents within ±50. A negative value carries its own minus
    // sign.
    if (cents != 0)
        name << (cents > 0 ? " +" : " ") << juce::String (cents)
             << juce::String::charToString ((juce::juce_wchar) 0xa2);

    return name;
}

//==============================================================================
bool SpectrumAnalyzer::inPlot (juce::Point<float> p) const noexcept
{
    const auto& P = plotBounds;
    // Half-open: the right and bottom edges lie outside the plot.
    return p.x >= P.getX() && p.y >= P.getY() && p.x < P.getRight() && p.y < P.getBottom();
}

bool SpectrumAnalyzer::inBandStrip (juce::Point<float> p) const noexcept
{
    const auto& P = plotBounds;
    // Unlike the plot test, both edges of the strip count as inside.
    return bandHintsEnabled && p.y >= (float) bandStripTopPx && p.y <= (float) (bandStripTopPx + bandStripHeightPx) &&
           p.x >= P.getX() && p.x <= P.getRight();
}

int SpectrumAnalyzer::zoneAt (juce::Point<float> p) const noexcept
{
    // The strip is tested first, so it wins wherever it overlaps the plot.
    return inBandStrip (p) ? 1 : (inPlot (p) ? 2 : 0);
}

juce::Rectangle<int> SpectrumAnalyzer::bandStripArea() const noexcept
{
    return juce::Rectangle<float> (plotBounds.getX(), (float) bandStripTopPx, plotBounds.getWidth(),
                                   (float) bandStripHeightPx)
        .getSmallestIntegerContainer();
}

void SpectrumAnalyzer::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const auto& P = plotBounds;

    if (inPlot (p))
    {
        hover.x = p.x;
        hover.y = p.y;
        hover.frequencyHz = axis.toFrequency (p.x - P.getX(), P.getWidth());
        // The top of the plot reads maxDb and the bottom minDb. For example, with a range of -90
        // .. 10 dB, a point a quarter of the way down reads -90 + 0.75 x 100 = -15 dB.
        hover.levelDb = P.getHeight() > 0.0f
                            ? axis.minDb + (1.0f - (p.y - P.getY()) / P.getHeight()) * (axis.maxDb - axis.minDb)
                            : axis.minDb;
        hover.hovering = true;
        updateReadoutText();
        // Only the plot is repainted, since the readout and crosshair stay within it.
        repaint (P.getSmallestIntegerContainer());
    }
    else if (hover.hovering)
    {
        hover.hovering = false;
        repaint (P.getSmallestIntegerContainer());
    }

    const int zone = zoneAt (p);

    // Hints and the cursor change only when the zone changes, not on every move.
    if (zone != hoverZone)
    {
        hoverZone = zone;

        if (hintManager != nullptr)
        {
            if (zone == 1)
                hoverHint = hintManager->pushHint ("CLICK | DRAG", "Audition band  |  Move between bands");
            else if (zone == 2)
                hoverHint = hintManager->pushHint ("R CLICK | DRAG", "Audition freq  |  Change Q");
            else
                hoverHint.reset();
        }

        setMouseCursor (zone == 1 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    }

    // A band is looked up only inside the strip. Elsewhere the hovered band is -1.
    const int band = zone == 1 ? FrequencyBand::lookup (axis.toFrequency (p.x - P.getX(), P.getWidth())) : -1;

    if (band != hoveredBand)
    {
        hoveredBand = band;
        repaint (bandStripArea());
    }
}

void SpectrumAnalyzer::mouseExit (const juce::MouseEvent&)
{
    if (hover.hovering)
    {
        hover.hovering = false;
        repaint (plotBounds.getSmallestIntegerContainer());
    }

    hoverZone = 0;

    if (hintManager != nullptr)
        hoverHint.reset();

    setMouseCursor (juce::MouseCursor::NormalCursor);

    if (hoveredBand != -1)
    {
        hoveredBand = -1;
        repaint (bandStripArea());
    }
}

void SpectrumAnalyzer::startBandAudition (int band)
{
    // Callers pass only a band from a successful lookup. The layout is rebuilt because the grid
    // image shows the auditioned band's edges.
    const auto& b = FrequencyBand::all()[(size_t) band];
    auditionedBand = band;
    auditionedBandLow = b.lowHz;
    auditionedBandHigh = b.highHz;
    updateLayout();
    repaint();

    if (onBandAudition)
        onBandAudition (true, b.centreHz(), b.q());
}

float SpectrumAnalyzer::auditionQForY (float yInPlot) const noexcept
{
    const float h = plotBounds.getHeight();
    // The position is limited to 0 .. 1 of the plot height. For example, the middle gives Q = 0.5
    // x 9.5 + 0.5 = 5.25.
    const float t = h > 0.0f ? juce::jlimit (0.0f, 1.0f, yInPlot / h) : 0.0f;
    return (1.0f - t) * auditionQSpan + minAuditionQ;
}

void SpectrumAnalyzer::updateFreeAudition (float xInPlot, float yInPlot)
{
    const auto& P = plotBounds;
    // A zero-width plot falls back to the axis minimum.
    freeAudition.frequencyHz = P.getWidth() > 0.0f ? axis.toFrequency (xInPlot, P.getWidth()) : axis.minHz;
    freeAudition.q = auditionQForY (yInPlot);

    const float f = freeAudition.frequencyHz;
    // One decimal here, against two in the readout. For example, 2345 Hz reads "2.3 kHz".
    freeAudition.label = f >= 1000.0f ? juce::String (f / 1000.0f, 1) + " kHz" : juce::String ((int) f) + " Hz";
    freeAudition.labelWidth = (int) std::ceil (gridFont.getStringWidthFloat (freeAudition.label)) + 8;
    rebuildFreeAuditionResponse();

    if (onFreeAudition)
        onFreeAudition (true, freeAudition.frequencyHz, freeAudition.q);

    repaint();
}

void SpectrumAnalyzer::rebuildFreeAuditionResponse()
{
    auto& path = freeAudition.response;
    const float w = plotBounds.getWidth(), h = plotBounds.getHeight();
    const float lo = std::log2 (axis.minHz), hi = std::log2 (axis.maxHz);
    const float f0 = freeAudition.frequencyHz, q = freeAudition.q;

    path.clear();
    path.startNewSubPath (0.0f, h);

    for (int i = 0; i < responsePoints; ++i)
    {
        // 256 points spaced evenly in log frequency across the axis. toPosition places them on a
        // linear axis too.
        const float f = std::exp2 (lo + (float) i / (float) (responsePoints - 1) * (hi - lo));
        const float detune = f / f0 - f0 / f;
        // Band-pass shape in dB: 0 at f0. For example, with Q 1 at 2 x f0, detune is 1.5 and the
        // level is -20 x log10(3.25), about -10.2 dB.
        const float r = -20.0f * std::log10 (1.0f + q * q * detune * detune);
        // Levels below the floor are held at minDb, so the closed path stays inside the plot.
        path.lineTo (axis.toPosition (f, w), axis.levelToY (std::max (r, axis.minDb), h));
    }

    path.lineTo (w, h);
    path.closeSubPath();
}

void SpectrumAnalyzer::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const auto& P = plotBounds;

    // A click in the strip auditions the band under it. A click in the strip outside any band does
    // nothing.
    if (inBandStrip (p))
    {
        const int band = FrequencyBand::lookup (axis.toFrequency (p.x - P.getX(), P.getWidth()));

        if (band >= 0)
            startBandAudition (band);

        return;
    }

    if (!inPlot (p))
        return;

    if (e.mods.isRightButtonDown())
    {
        // The readout is hidden while the free audition's own label is shown.
        hover.hovering = false;
        freeAudition.active = true;
        updateFreeAudition (p.x - P.getX(), p.y - P.getY());
        return;
    }

    // A plain left click in the plot clears the spectra, holds and history.
    resetAnalysis();
}

void SpectrumAnalyzer::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const auto& P = plotBounds;

    // Dragging along the strip switches the audition whenever the pointer enters another band.
    if (auditionedBand >= 0 && inBandStrip (p))
    {
        const int band = FrequencyBand::lookup (axis.toFrequency (p.x - P.getX(), P.getWidth()));

        if (band >= 0 && band != auditionedBand)
            startBandAudition (band);
    }

    if (freeAudition.active)
        updateFreeAudition (juce::jlimit (0.0f, std::max (0.0f, P.getWidth()), p.x - P.getX()),
                            juce::jlimit (0.0f, std::max (0.0f, P.getHeight()), p.y - P.getY()));
}

void SpectrumAnalyzer::mouseUp (const juce::MouseEvent& e)
{
    // Any button release ends a band audition and tells the listener with the release values.
    if (auditionedBand >= 0)
    {
        auditionedBand = -1;
        auditionedBandLow = auditionedBandHigh = 0.0f;
        updateLayout();
        repaint();

        if (onBandAudition)
            onBandAudition (false, bandReleaseHz, bandReleaseQ);
    }

    // A free audition ends only when the right button is released.
    if (freeAudition.active && e.mods.isRightButtonDown())
    {
        freeAudition.active = false;
        freeAudition.response.clear();

        if (onFreeAudition)
            onFreeAudition (false, freeReleaseHz, freeReleaseQ);

        repaint();
    }
}

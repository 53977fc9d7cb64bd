/*
 * Builds an audio processor's editor and keeps it in step with the processor. A content root,
 * scaled by uiScale, holds the spectrum and oscilloscope views, the hint bar, header, footer, two
 * side meters and the overlay panels. The constructor wires their callbacks, loads the stored
 * settings and registers the views as data sinks. View settings travel both ways through the
 * processor's "Display" ValueTree: captureDisplayState and storeViewSettings write what is shown,
 * while applyDisplayState and valueTreeRedirected read it back after clamping every stored number.
 * Keys reach the ShortcutMap only after text fields, open overlays and a second delivery through
 * the window have been filtered out.
 */
#include "editor/VornalisAudioProcessorEditor.h"

#include "editor/FieldTabOrder.h"
#include "editor/FramedWindowPlacement.h"
#include "engine/ParameterLayout.h"
#include "engine/PluginState.h"
#include "services/AnalyticsEvent.h"
#include "services/ServiceHttp.h"
#include "services/SettingsStore.h"
#include "ui/DialogFieldFocus.h"
#include "ui/ThemeColours.h"

#include <cmath>

namespace
{
    // Shown in the About box.
    constexpr const char* productVersion = "1.1.0";
    // Paths that launchWebPage appends to the stored web host; the fragment goes after a '#'.
    constexpr const char* downloadPath = "/plugins/vornalis.html";
    constexpr const char* downloadFragment = "download";
    constexpr const char* manualPath = "/documentation.html";

    // Values behind the hint bar's analyser pills, by pill index; shared with the shortcuts.
    constexpr int fftOrders[]{11, 12, 13};
    // Each array's position is the pill's index. overlapIndex, decayIndex, slopeIndex and
    // applyAnalyzerIndex hard-code these lengths (3, 4 and 3), so a new entry needs them changed
    // too.
    constexpr int overlaps[]{2, 4, 8};
    constexpr float decays[]{0.0f, 0.85f, 0.95f, 0.99f};
    constexpr float slopes[]{0.0f, 3.0f, 4.5f};
    constexpr float verticalScales[]{0.5f, 0.75f, 1.0f, 2.0f, 5.0f};
    // Bounds a stored timeDivision to 0..7 in applyDisplayState.
    constexpr int numTimeDivisions = 8;
    constexpr int numChannelModes = 3;
    // Lets a float that went through settings or a double-typed tree still match its listed value,
    // e.g. a decay read back as 0.9499 still selects the 0.95 pill.
    constexpr float decayMatchTolerance = 0.001f;
    constexpr float slopeMatchTolerance = 0.01f;

    // What a "Display" tree value falls back to when it is not finite or not one of the listed
    // indexes: the views' own defaults.
    constexpr int defaultVerticalScaleIndex = 1;
    constexpr int defaultTimeDivisionIndex = 2;
    constexpr float defaultDecay = 0.95f;
    constexpr float defaultSlope = 0.0f;
    // Equals overlaps[1], the same entry that overlapIndex falls back to.
    constexpr int defaultOverlap = 4;

    // Pill index of an overlap factor. A factor the pill does not list (16, which readIndex lets
    // through) shows as index 1, the pill for 4.
    int overlapIndex (int overlap)
    {
        for (int i = 0; i < 3; ++i)
            if (overlaps[i] == overlap)
                return i;

        return 1;
    }

    // A decay matches a pill within decayMatchTolerance; one that matches none shows as index 2,
    // the 0.95 pill.
    int decayIndex (float decay)
    {
        for (int i = 0; i < 4; ++i)
            if (std::abs (decays[i] - decay) < decayMatchTolerance)
                return i;

        return 2;
    }

    // An unlisted slope shows as index 0, the flat pill.
    int slopeIndex (float slope)
    {
        for (int i = 0; i < 3; ++i)
            if (std::abs (slopes[i] - slope) < slopeMatchTolerance)
                return i;

        return 0;
    }

    // A numeric property as a double; a non-number reads as 0 the way juce::var converts it.
    double readNumber (const juce::var& v)
    {
        return static_cast<double> (v);
    }

    // An integer property, or the fallback when the stored number is not finite or lies outside
    // [lo, hi]. Reading through double first keeps NaN and 1e300 from an undefined int conversion.
    int readIndex (const juce::var& v, int lo, int hi, int fallback)
    {
        // Example with the vertical scale's range 0..4 and fallback 1: a stored 3.7 gives 3,
        // because the int cast truncates; a stored 7, -1 or NaN gives 1.
        const double d = readNumber (v);

        if (!std::isfinite (d) || d < lo || d > hi)
            return fallback;

        return (int) d;
    }
} // namespace

VornalisAudioProcessorEditor::ContentRoot::ContentRoot()
{
    setComponentID ("vornalis.contentRoot");
}

void VornalisAudioProcessorEditor::ContentRoot::resized()
{
    // Stays empty until the editor installs its layout callback. Calling an empty std::function
    // would throw, so a resize before that point does nothing.
    if (onResized)
        onResized();
}

float VornalisAudioProcessorEditor::sanitiseUiScale (float stored) noexcept
{
    // jlimit would pass NaN through unchanged, because every comparison with NaN is false; such a
    // scale falls back to 1.0 instead.
    if (!std::isfinite (stored))
        return 1.0f;

    return juce::jlimit (minUiScale, maxUiScale, stored);
}

VornalisAudioProcessorEditor::VornalisAudioProcessorEditor (VornalisAudioProcessor& p)
    : juce::AudioProcessorEditor (p)
    , processorRef (p)
    , lookAndFeel (getSharedLookAndFeel())
    , lufsPanel (&p)
    , presetManager (p.apvts)
    , footerBar (p, &spectrum, &oscilloscope)
{
    // Before any window of this editor (or a dialog it opens) is shown.
    FramedWindowPlacement::install();
    // The theme is applied before the look-and-feel is installed and refreshColours reads it, so
    // the first paint already uses the stored theme.
    applyTheme (loadUiTheme());

    setLookAndFeel (&lookAndFeel->lookAndFeel);
    refreshColours();

    // Layout runs in the root's own unscaled coordinates; the editor's resized only sets the
    // root's size and transform.
    contentRoot.onResized = [this] { layoutContent (contentRoot.getLocalBounds()); };
    addAndMakeVisible (contentRoot);

    contentRoot.addAndMakeVisible (spectrum);
    // Added hidden; setViewMode switches which of the two views is visible.
    contentRoot.addChildComponent (oscilloscope);
    contentRoot.addAndMakeVisible (hintBar);

    hintManager.setOnHintChanged ([this] (const HintManager::HintContent& hint)
                                  { hintBar.setHint (hint.key, hint.description); });
    hintManager.setDefaultHint ("HOVER", "To see tooltips");

    // Sets the four analyser pills from the spectrum's current settings and installs their
    // onChange handlers; applyDisplayState below may reselect them.
    syncAnalyzerPills();

    // Registering hands each view the rate the engine was last prepared at.
    processorRef.addDataSink (&spectrum);
    processorRef.addDataSink (&oscilloscope);
    processorRef.setGhostDataSink (&spectrum);
    contentRoot.addChildComponent (stereoPanel);
    processorRef.addDataSink (&stereoPanel);
    contentRoot.addChildComponent (lufsPanel);
    processorRef.addDataSink (&lufsPanel);

    panelDivider.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    contentRoot.addChildComponent (panelDivider);
    // Delta is in content pixels. The width is clamped, so a drag past maxPanelWidthPx leaves the
    // panel at that width.
    panelDivider.onDrag = [this] (int delta)
    {
        meteringPanelWidth = juce::jlimit (minPanelWidthPx, maxPanelWidthPx, meteringPanelWidth + delta);
        resized();
    };

    loadSpectrumSettings (spectrum);
    syncTraceColours();

    const float brightness = loadDisplayBrightness();
    // A stored non-finite brightness falls back to 1.0 for both views.
    const float safeBrightness = std::isfinite (brightness) ? brightness : 1.0f;
    static_cast<ISpectrumDisplaySettings&> (spectrum).setBrightness (safeBrightness);
    static_cast<IOscilloscopeControls&> (oscilloscope).setBrightness (safeBrightness);

    // A tree with no properties, as on a first open, is not applied: the settings just loaded from
    // the store stand.
    if (processorRef.displayState.isValid() && processorRef.displayState.getNumProperties() > 0)
        applyDisplayState (processorRef.displayState);

    spectrum.bandHintsEnabled = loadBandHints();
    spectrum.updateLayout();
    spectrum.repaint();

    static_cast<IOscilloscopeControls&> (oscilloscope).setSplitView (loadSplitView());

    spectrum.onFullscreenToggle = [this] (bool value) { setFullscreen (value); };
    spectrum.onBandAudition = [this] (bool on, float frequencyHz, float q)
    { processorRef.dsp.bandAudition.set (on, frequencyHz, q); };
    spectrum.onFreeAudition = [this] (bool on, float frequencyHz, float q)
    { processorRef.dsp.freeAudition.set (on, frequencyHz, q); };
    footerBar.onViewModeChanged = [this] (ViewMode mode) { setViewMode ((int) mode); };
    footerBar.onChannelModeChanged = [this] (int mode) { trackChannelModeChange (mode); };

    // The header is created only after applyDisplayState has run, which is why setViewMode skips
    // its layout while headerBar is null.
    headerBar = std::make_unique<HeaderBar> ([this] { togglePreferencePanel(); }, [this] { toggleCalibrationPanel(); });

    // Presets carry the view settings: a preset is saved with captureDisplayState, and a loaded
    // preset's view settings go through applyDisplayState.
    presetManager.getUiState = [this] { return captureDisplayState(); };
    presetManager.onParametersLoaded = [this]
    {
        if (processorRef.parameterListener != nullptr)
            processorRef.parameterListener->pushAllParameters();
    };

    // The preset name from a restored session is set before onCurrentPresetChanged is installed,
    // and is written back to the tree further down.
    if (processorRef.displayState.hasProperty (StateIds::presetName))
        presetManager.setCurrentPresetName (processorRef.displayState[StateIds::presetName].toString());

    presetManager.applyUiState = [this] (const juce::ValueTree& state) { applyDisplayState (state); };
    presetManager.onCurrentPresetChanged = [this] { storePresetName(); };

    headerBar->setPresetManager (&presetManager);
    installHeaderCallbacks();

    // The update check may finish after this editor is gone; the SafePointer turns that result
    // into a no-op, and the destructor also clears the callback.
    juce::Component::SafePointer<VornalisAudioProcessorEditor> safeThis (this);
    processorRef.updateChecker.setOnCheckComplete (
        [safeThis] (juce::String latestVersion, bool updateAvailable)
        {
            if (safeThis != nullptr && safeThis->headerBar != nullptr)
                safeThis->headerBar->setUpdateAvailable (updateAvailable, latestVersion);
        });
    // Shows a result that is already known at once, without waiting for a new check.
    headerBar->setUpdateAvailable (processorRef.updateChecker.hasCachedUpdate(),
                                   processorRef.updateChecker.getLatestKnownVersion());

    contentRoot.addAndMakeVisible (*headerBar);
    contentRoot.addAndMakeVisible (footerBar);

    footerBar.referencePill.onClick = [this] { applyReferenceFromPill(); };
    footerBar.stereoPill.onClick = [this] { toggleStereoPanel(); };
    footerBar.lufsPill.onClick = [this] { toggleLufsPanel(); };

    performanceDisplay.processor = &processorRef;
    performanceDisplay.setVisible (false);
    contentRoot.addChildComponent (performanceDisplay);

    int storedPanelWidth = meteringPanelWidth;
    bool storedMeteringVisible = false;
    loadMeteringPanelState (storedPanelWidth, storedMeteringVisible, meteringPanelWidth);
    // The stored width is clamped in case the settings file holds a width outside the divider's
    // own limits.
    meteringPanelWidth = juce::jlimit (minPanelWidthPx, maxPanelWidthPx, storedPanelWidth);

    if (storedMeteringVisible)
    {
        meteringVisible = true;
        stereoPanel.setVisible (true);
        footerBar.stereoPill.setToggleState (true, juce::dontSendNotification);
    }

    // The two side panels are exclusive when the editor opens: if both were stored as visible, the
    // stereo panel wins.
    if (loadLufsVisible() && !meteringVisible)
    {
        lufsVisible = true;
        lufsPanel.setVisible (true);
        footerBar.lufsPill.setToggleState (true, juce::dontSendNotification);
    }

    // The stored size is kept unscaled and clamped before scaling. At scale 1.5, a stored width of
    // 900 gives an editor 1350 pixels wide.
    uiScale = sanitiseUiScale (loadUiScale (1.0f));
    int storedWidth = minWidthPx, storedHeight = minHeightPx;
    loadEditorSize (storedWidth, storedHeight);
    storedHeight = juce::jlimit (minHeightPx, maxHeightPx, storedHeight);
    storedWidth = juce::jlimit (minWidthPx, maxWidthPx, storedWidth);
    setSize (juce::roundToInt (uiScale * (float) storedWidth), juce::roundToInt (uiScale * (float) storedHeight));
    setResizable (true, true);
    // The limits scale with uiScale, so the user's grip reaches the same content sizes at any
    // scale.
    setResizeLimits (juce::roundToInt ((float) minWidthPx * uiScale), juce::roundToInt ((float) minHeightPx * uiScale),
                     juce::roundToInt ((float) maxWidthPx * uiScale), juce::roundToInt ((float) maxHeightPx * uiScale));

    setWantsKeyboardFocus (true);
    addKeyListener (this);
    // Lets globalFocusChanged pull the focus back when the surrounding window takes it.
    juce::Desktop::getInstance().addFocusChangeListener (this);

    headerBar->setHintManager (&hintManager);
    footerBar.setHintManager (&hintManager);
    stereoPanel.setHintManager (&hintManager);
    lufsPanel.setHintManager (&hintManager);
    spectrum.hintManager = &hintManager;
    oscilloscope.hintManager = &hintManager;

    shortcuts.freezeSource = &spectrum;
    installShortcutCallbacks();
    // The user's key remaps are loaded after the callbacks are installed, into the map's key
    // codes.
    loadKeyRemaps (shortcuts.keyCodes);

    // Hints name the key that runs their action now, read when pushed, so a Save or a Reset in the
    // Keys tab and the shortcut switch are followed on the next hover.
    footerBar.shortcutKeyName = [this] (int action)
    { return loadKeyboardShortcutsEnabled() ? shortcuts.getLiveKeyName (action) : juce::String(); };
    // Goes through the footer's lookup, so the same keyboard shortcuts switch decides whether a
    // key name is shown.
    oscilloscope.splitViewKeyName = [this] { return footerBar.shortcutKeyName (ShortcutMap::splitViewIndex); };

    // From here on the tree holds what is shown, so a host that saves now stores this view.
    storeViewSettings();
    storePresetName();
    // The listener is added only now, so that valueTreeRedirected hears later restores and not the
    // writes made while building.
    processorRef.displayState.addListener (this);

    startTimer (timerIntervalMs);
}

VornalisAudioProcessorEditor::~VornalisAudioProcessorEditor()
{
    modifierKeyRouter.detach();
    // Hidden first, so nothing is shown while the parts below are taken down.
    setVisible (false);
    stopTimer();
    removeKeyListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);

    // The window outlives the editor, so it must stop calling back into it.
    if (auto* window = keyWindow.getComponent())
        window->removeKeyListener (this);

    // Settings left open when the editor closes are cancelled, as every closing without Save is:
    // after a Reset the settings file gets back what it held. The window is going, so the panel
    // neither rescales the editor nor closes itself through it; it is deleted below.
    if (preferencePanel != nullptr)
    {
        preferencePanel->onClose = nullptr;
        preferencePanel->onScaleChanged = nullptr;
        preferencePanel->cancel();
    }

    processorRef.displayState.removeListener (this);

    // An update check that finishes later must not call back into a deleted editor.
    processorRef.updateChecker.setOnCheckComplete ({});

    // The tree follows every change already; writing into it (never replacing it) keeps what a
    // restore or the footer put there.
    storeViewSettings();
    storePresetName();

    // These hooks capture this, and the preset manager may still be in use while the members are
    // being destroyed.
    presetManager.getUiState = nullptr;
    presetManager.applyUiState = nullptr;
    presetManager.onParametersLoaded = nullptr;
    presetManager.onCurrentPresetChanged = nullptr;

    // From here on the audio thread reaches no view: removal waits for a hand-over in progress.
    processorRef.setGhostDataSink (nullptr);
    processorRef.removeDataSink (&lufsPanel);
    processorRef.removeDataSink (&stereoPanel);
    processorRef.removeDataSink (&oscilloscope);
    processorRef.removeDataSink (&spectrum);

    // The hint manager outlives every hint holder, but the hint bar goes before them: hints they
    // release while being destroyed must not reach it.
    hintManager.setOnHintChanged ({});

    // An audition belongs to a gesture or a band shown in this editor; left on, it would keep
    // filtering the output with nothing on screen that says so or turns it off.
    processorRef.dsp.bandAudition.set (false, 1000.0f, 1.0f);
    processorRef.dsp.freeAudition.set (false, 1000.0f, 1.0f);

    // Views outlive this body as members; cleared callbacks keep them from calling back into a
    // half-destroyed editor.
    spectrum.onFullscreenToggle = nullptr;
    spectrum.onBandAudition = nullptr;
    footerBar.onViewModeChanged = nullptr;
    performanceDisplay.processor = nullptr;

    // An open overlay goes now, while everything its callbacks could reach still exists.
    preferencePanel.reset();
    calibrationPanel.reset();
    backdrop.reset();

    // The size the editor was given, not the one its window was shrunk to for this screen.
    const auto size = windowFit.getEditorSizeBeforeFit();
    // Saved unscaled: 1350 pixels at scale 1.5 is stored as 900.
    saveEditorSize (juce::roundToInt ((float) size.x / uiScale), juce::roundToInt ((float) size.y / uiScale));
    saveMeteringPanelState (meteringPanelWidth, meteringVisible);
    saveLufsVisible (lufsVisible);

    // Cleared last, so that no component still points into the look-and-feel when the member that
    // holds it is destroyed.
    setLookAndFeel (nullptr);
}

void VornalisAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (ThemeColours::background);
}

void VornalisAudioProcessorEditor::resized()
{
    // Content is laid out in unscaled pixels: an editor of 1500 by 900 at scale 1.5 gives a
    // content root of 1000 by 600.
    const int width = juce::roundToInt ((float) getWidth() / uiScale);
    const int height = juce::roundToInt ((float) getHeight() / uiScale);
    contentRoot.setBounds (0, 0, width, height);
    // The transform stretches the root back to the editor's full size on screen.
    contentRoot.setTransform (juce::AffineTransform::scale (uiScale));
    layoutContent ({0, 0, width, height});
}

void VornalisAudioProcessorEditor::layoutContent (juce::Rectangle<int> area)
{
    const int fullWidth = area.getWidth();
    const auto whole = area;

    // Full screen keeps only the hint bar and the views. The panels' visible flags stay as they
    // were, so leaving full screen restores them below.
    if (fullscreen)
    {
        for (juce::Component* c :
             {static_cast<juce::Component*> (headerBar.get()), static_cast<juce::Component*> (&footerBar),
              static_cast<juce::Component*> (&stereoPanel), static_cast<juce::Component*> (&lufsPanel),
              static_cast<juce::Component*> (&panelDivider)})
            if (c != nullptr)
                c->setVisible (false);

        hintBar.setBounds (area.removeFromBottom (hintBarHeightPx));
        spectrum.setBounds (area);
        // Both views get the same area; only the one matching viewMode is visible.
        oscilloscope.setBounds (area);
    }
    else
    {
        if (headerBar != nullptr)
            headerBar->setVisible (true);

        footerBar.setVisible (true);

        if (meteringVisible)
            stereoPanel.setVisible (true);

        if (lufsVisible)
            lufsPanel.setVisible (true);

        // Order matters: each removeFrom call takes from what earlier calls left, so the header
        // and footer span the width inside the margins, and the side column is only as tall as the
        // space between them.
        hintBar.setBounds (area.removeFromBottom (hintBarHeightPx));
        area.removeFromLeft (sideMarginPx);
        area.removeFromRight (sideMarginPx);

        if (headerBar != nullptr)
            headerBar->setBounds (area.removeFromTop (headerHeightPx));
        else
            area.removeFromTop (headerHeightPx);

        footerBar.setBounds (area.removeFromBottom (footerHeightPx));

        const bool sideShown = meteringVisible || lufsVisible;

        if (sideShown)
        {
            auto column = area.removeFromRight (meteringPanelWidth);
            // The divider sits just left of the column; its drag changes meteringPanelWidth and
            // lays out again.
            panelDivider.setBounds (area.removeFromRight (dividerWidthPx));

            if (meteringVisible && lufsVisible)
            {
                // This stacked case arises only through showSidePanels, since the two toggles
                // switch each other off.
                lufsPanel.setBounds (column.removeFromTop (stackedLufsHeightPx));
                stereoPanel.setBounds (column);
            }
            else if (lufsVisible)
            {
                lufsPanel.setBounds (column);
            }
            else
            {
                stereoPanel.setBounds (column);
            }
        }

        (viewMode == 0 ? static_cast<juce::Component&> (spectrum) : static_cast<juce::Component&> (oscilloscope))
            .setBounds (area);
        // The divider only shows while there is a column for it to resize.
        panelDivider.setVisible (sideShown);
    }

    // The backdrop covers the whole content, catching clicks outside an open overlay.
    if (backdrop != nullptr)
        backdrop->setBounds (whole);

    // Overlays are anchored to the right edge: with a content width of 1000, their left edge lies
    // at 1000 minus overlayRightInsetPx.
    const int x = whole.getX() + fullWidth - overlayRightInsetPx;

    if (preferencePanel != nullptr)
        preferencePanel->setBounds (x, whole.getY() + overlayTopPx, overlayWidthPx, preferenceHeightPx);

    if (calibrationPanel != nullptr)
        calibrationPanel->setBounds (x, whole.getY() + overlayTopPx, overlayWidthPx, calibrationHeightPx);

    // Where it hides no control: in the header's free space left of the preset pill, or, in full
    // screen where there is no header, over the bottom-left corner of the view's axes.
    if (!fullscreen && headerBar != nullptr)
        performanceDisplay.setBounds (headerBar->getX() + headerBar->getPresetPill().getX() - performanceGapPx -
                                          performanceWidthPx,
                                      whole.getY() + performanceTopPx, performanceWidthPx, performanceHeightPx);
    else
        performanceDisplay.setBounds (whole.getX() + performanceTopPx,
                                      hintBar.getY() - performanceTopPx - performanceHeightPx, performanceWidthPx,
                                      performanceHeightPx);
}

void VornalisAudioProcessorEditor::refreshColours()
{
    // The look-and-feel takes the theme colours first; the refresh calls below read colours that
    // depend on it.
    lookAndFeel->lookAndFeel.applyThemeColours();

    if (headerBar != nullptr)
        headerBar->refreshColours();

    footerBar.refreshColours();
    hintBar.refreshColours();
    spectrum.refreshColours();
    oscilloscope.refreshColours();
    // The oscilloscope takes its trace colours from the spectrum, so it follows a theme change
    // too.
    syncTraceColours();
    // The whole window: around the editor the standalone's own buttons are drawn in the theme too.
    getTopLevelComponent()->repaint();
}

void VornalisAudioProcessorEditor::syncTraceColours()
{
    // The spectrum holds the trace colours; the oscilloscope only keeps a copy of its four
    // colours.
    auto& colours = static_cast<IColorSettings&> (spectrum);
    oscilloscope.setPrimaryColour (colours.getPrimaryColour());
    oscilloscope.setSecondaryColour (colours.getSecondaryColour());
    oscilloscope.setRefPrimaryColour (colours.getRefPrimaryColour());
    oscilloscope.setRefSecondaryColour (colours.getRefSecondaryColour());
}

void VornalisAudioProcessorEditor::setSidechainAvailable (bool available)
{
    footerBar.setSidechainAvailable (available);
    static_cast<IVisualizerControls&> (spectrum).setSidechainAvailable (available);
    static_cast<IVisualizerControls&> (oscilloscope).setSidechainAvailable (available);

    // Any change in sidechain availability, on or off, turns the reference off everywhere: the
    // pill, the processor's listen flag and both views.
    footerBar.setReferenceState (false);
    // exchange serves as an atomic store here; the old value is not needed.
    processorRef.referenceListen.exchange (false);
    static_cast<IVisualizerControls&> (spectrum).setReferenceActive (false);
    static_cast<IVisualizerControls&> (oscilloscope).setReferenceActive (false);
}

void VornalisAudioProcessorEditor::applyReferenceFromPill()
{
    // Runs after the pill's click has already flipped its toggle state, so the state read here is
    // the new one.
    const bool on = footerBar.referencePill.getToggleState();
    processorRef.referenceListen.exchange (on);
    static_cast<IVisualizerControls&> (spectrum).setReferenceActive (on);
    static_cast<IVisualizerControls&> (oscilloscope).setReferenceActive (on);
}

void VornalisAudioProcessorEditor::trackEvent (const AnalyticsEvent& event)
{
    // Without an analytics service, events are dropped.
    if (processorRef.analytics != nullptr)
        processorRef.analytics->trackEvent (event);
}

void VornalisAudioProcessorEditor::trackChannelModeChange (int mode)
{
    trackEvent (AnalyticsEvent::channelModeChanged (mode));
}

void VornalisAudioProcessorEditor::trackPresetLoaded (const juce::String& name)
{
    trackEvent (AnalyticsEvent::presetLoaded (name));
}

void VornalisAudioProcessorEditor::installHeaderCallbacks()
{
    headerBar->onPresetLoaded = [this] (const juce::String& name) { trackPresetLoaded (name); };
    headerBar->onSavePreset = [this] { showSavePresetDialog(); };
    headerBar->onAbout = [this] { showAboutBox(); };
    headerBar->onCheckForUpdates = [this] { openDownloadPage(); };
    headerBar->onOpenManual = [this] { openManual(); };
}

void VornalisAudioProcessorEditor::showAboutBox()
{
    // Only the domain of the stored web host is shown, not the full address.
    const auto host = juce::URL (loadWebHost()).getDomain();
    const auto message =
        juce::String ("Version: ") + productVersion + "\nManufacturer: Tamberline\n\nSpectrum Analyzer\n" + host;
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::InfoIcon)
                             .withTitle ("Vornalis")
                             .withMessage (message)
                             .withButton ("OK")
                             .withAssociatedComponent (this);
    // The callback holds lookAndFeel for as long as the box is open, which can outlast the editor.
    auto keepLookAndFeel = lookAndFeel;
    juce::AlertWindow::showAsync (options, [keepLookAndFeel] (int) {});
}

void VornalisAudioProcessorEditor::showSavePresetDialog()
{
    const auto current = presetManager.currentPresetName;
    auto* window = new juce::AlertWindow ("Save Preset", "Enter preset name:", juce::MessageBoxIconType::NoIcon, this);
    window->setLookAndFeel (&lookAndFeel->lookAndFeel);
    // A current preset named "Init" offers an empty field instead of that name.
    window->addTextEditor ("name", current == "Init" ? juce::String() : current);
    // Save returns 1 and Cancel returns 0; Return and Escape press them. Only 1 saves in
    // handleSavePresetResult.
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<VornalisAudioProcessorEditor> safeThis (this);
    juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
    auto keepLookAndFeel = lookAndFeel;

    // The final true has the window deleted once it is dismissed; the SafePointers cover a window
    // or editor that is gone before the callback runs.
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [safeThis, safeWindow, keepLookAndFeel] (int result)
                                 {
                                     if (safeWindow == nullptr)
                                         return;

                                     const auto name = safeWindow->getTextEditorContents ("name");

                                     if (safeThis != nullptr)
                                         safeThis->handleSavePresetResult (result, name);

                                     // JUCE deletes the dismissed window after this callback.
                                     safeWindow->setLookAndFeel (nullptr);
                                 }),
                             true);

    // A name typed as soon as the box shows goes into its field.
    if (auto* field = window->getTextEditor ("name"))
        DialogFieldFocus::giveWhenShown (*window, *field);
}

void VornalisAudioProcessorEditor::handleSavePresetResult (int result, const juce::String& typedName)
{
    if (result != 1)
        return;

    // Surrounding whitespace is trimmed, and a name that is empty or only whitespace is dropped
    // without any message.
    const auto name = typedName.trim();

    if (name.isEmpty())
        return;

    // The name is checked before anything is written, so the box can say why it was refused.
    const auto refusal = PresetManager::checkName (name);
    // The shortened name keeps a long entry from filling the message box.
    const auto failed = "Could not save preset \"" + PresetManager::shortenedName (name) + "\": ";
    juce::String message;

    // A refused name is explained along with the naming rules; a name that passes but cannot be
    // written names the preset folder instead.
    if (refusal.isNotEmpty())
        message = failed + refusal + ".\n\n" + PresetManager::describeNameRules();
    else if (!presetManager.savePreset (name))
        message =
            failed + "the file could not be written in " + presetManager.getPresetFolder().getFullPathName() + ".";

    if (message.isNotEmpty())
    {
        const auto options = juce::MessageBoxOptions()
                                 .withIconType (juce::MessageBoxIconType::WarningIcon)
                                 .withTitle ("Save Preset")
                                 .withMessage (message)
                                 .withButton ("OK")
                                 .withAssociatedComponent (this);
        auto keepLookAndFeel = lookAndFeel;
        juce::AlertWindow::showAsync (options, [keepLookAndFeel] (int) {});
        return;
    }

    // The header shows the new preset name at once instead of at the next timer tick.
    if (headerBar != nullptr)
        headerBar->refreshPresetName();

    trackEvent (AnalyticsEvent::presetSaved (name));
}

void VornalisAudioProcessorEditor::launchWebPage (const char* path, const char* fragment)
{
    // The browser is started through a shell: only the stored https host and fixed paths go into
    // the address, never text from files or servers.
    const auto host = loadWebHost();

    // Any stored host that fails the allow check or is not https opens nothing at all.
    if (!ServiceHttp::isAllowedHostAddress (host) || !host.startsWithIgnoreCase ("https://"))
        return;

    juce::String address = host + path;

    if (fragment != nullptr)
        address << "#" << fragment;

    juce::URL (address).launchInDefaultBrowser();
}

void VornalisAudioProcessorEditor::openDownloadPage()
{
    launchWebPage (downloadPath, downloadFragment);
}

void VornalisAudioProcessorEditor::openManual()
{
    launchWebPage (manualPath, nullptr);
}

void VornalisAudioProcessorEditor::setFullscreen (bool shouldBeFullscreen)
{
    // Fed from the spectrum's full-screen button; the shortcut toggles the flag itself and updates
    // that button.
    fullscreen = shouldBeFullscreen;
    resized();
}

void VornalisAudioProcessorEditor::setViewMode (int mode)
{
    // A repeated mode returns before the tree write and the analytics event, so restoring an
    // unchanged mode records nothing.
    if (mode == viewMode)
        return;

    viewMode = mode;
    processorRef.displayState.setProperty (StateIds::viewMode, mode, nullptr);
    trackEvent (AnalyticsEvent::viewModeChanged (mode));
    spectrum.setVisible (mode == 0);
    oscilloscope.setVisible (mode == 1);
    // The hint bar's analyser pills apply to the spectrum view only.
    hintBar.setControlsVisible (mode == 0);
    hintBar.repaint();

    // While the editor is still being built there is no header yet; setSize lays the editor out
    // later.
    if (headerBar != nullptr)
        resized();
}

void VornalisAudioProcessorEditor::setUiScale (float scale)
{
    const float oldScale = uiScale;
    // Scaled from the size the editor was given, not from one its window was shrunk to.
    const auto size = windowFit.getEditorSizeBeforeFit();
    uiScale = sanitiseUiScale (scale);
    // Marked as the application's resize, so the window that grows with it is kept on the screen.
    windowFit.resizeByApplication (
        [&]
        {
            // The limits are set before the bounds; under the old limits, the new size could be
            // clamped.
            setResizeLimits (
                juce::roundToInt ((float) minWidthPx * uiScale), juce::roundToInt ((float) minHeightPx * uiScale),
                juce::roundToInt ((float) maxWidthPx * uiScale), juce::roundToInt ((float) maxHeightPx * uiScale));
            // Going from scale 1.0 to 1.5, an editor 1200 wide is read as 1200 unscaled pixels and
            // set to 1800; the inner rounding keeps the content size whole.
            setBounds (getX(), getY(),
                       juce::roundToInt ((float) juce::roundToInt ((float) size.x / oldScale) * uiScale),
                       juce::roundToInt ((float) juce::roundToInt ((float) size.y / oldScale) * uiScale));
        });
    // Runs even where the pixel size came out unchanged, because the root's size and transform
    // depend on uiScale as well.
    resized();
}

void VornalisAudioProcessorEditor::toggleStereoPanel()
{
    meteringVisible = footerBar.stereoPill.getToggleState();
    stereoPanel.setVisible (meteringVisible);

    // Showing the stereo panel hides the LUFS panel and switches off its pill without sending a
    // notification; toggleLufsPanel mirrors this.
    if (meteringVisible && lufsVisible)
    {
        lufsVisible = false;
        lufsPanel.setVisible (false);
        footerBar.lufsPill.setToggleState (false, juce::dontSendNotification);
    }

    resized();
}

void VornalisAudioProcessorEditor::toggleLufsPanel()
{
    lufsVisible = footerBar.lufsPill.getToggleState();
    lufsPanel.setVisible (lufsVisible);

    if (lufsVisible && meteringVisible)
    {
        meteringVisible = false;
        stereoPanel.setVisible (false);
        footerBar.stereoPill.setToggleState (false, juce::dontSendNotification);
    }

    resized();
}

void VornalisAudioProcessorEditor::showSidePanels (bool stereo, bool lufs)
{
    // Sets both panels as given, with no exclusion: passing true for both gives the stacked
    // layout.
    meteringVisible = stereo;
    lufsVisible = lufs;
    stereoPanel.setVisible (stereo);
    lufsPanel.setVisible (lufs);
    footerBar.stereoPill.setToggleState (stereo, juce::dontSendNotification);
    footerBar.lufsPill.setToggleState (lufs, juce::dontSendNotification);
    resized();
}

void VornalisAudioProcessorEditor::closePreferencePanel()
{
    if (preferencePanel == nullptr)
        return;

    // Key capture stops and the snapshot taken at opening is restored before the panel is deleted,
    // so closing never keeps unsaved edits.
    preferencePanel->stopKeyCapture();
    preferencePanel->revertToSnapshot();

    // onClose deletes the panel and the backdrop.
    if (preferencePanel != nullptr && preferencePanel->onClose)
        preferencePanel->onClose();
}

void VornalisAudioProcessorEditor::closeCalibrationPanel()
{
    if (calibrationPanel != nullptr && calibrationPanel->onClose)
        calibrationPanel->onClose();
}

void VornalisAudioProcessorEditor::togglePreferencePanel()
{
    // The two overlays share one backdrop member, so the other panel is closed first.
    closeCalibrationPanel();

    if (preferencePanel != nullptr)
    {
        closePreferencePanel();
        return;
    }

    preferencePanel =
        std::make_unique<PreferencePanel> (spectrum, processorRef.apvts, &oscilloscope, [this] { refreshColours(); });
    preferencePanel->onSettingsChanged = [this] { syncTraceColours(); };
    preferencePanel->onScaleChanged = [this] (float scale) { setUiScale (scale); };
    preferencePanel->setShortcutMap (&shortcuts);
    preferencePanel->loadKeyCodes();
    preferencePanel->onClose = [this]
    {
        // The panel is deleted from inside its own callback, this closure with it: take nothing
        // from either afterwards.
        auto* self = this;
        // Both pointers are moved into locals first, so the members are already null while the
        // panel's and backdrop's destructors run.
        auto doomed = std::move (self->preferencePanel);
        auto doomedBackdrop = std::move (self->backdrop);
        doomed.reset();
        doomedBackdrop.reset();
        self->takeFocusBack();
    };

    backdrop = std::make_unique<PanelBackdrop>();
    // A click beside the panel closes it the way Escape does, discarding its edits.
    backdrop->onClick = [this] { closePreferencePanel(); };

    contentRoot.addAndMakeVisible (*backdrop);
    contentRoot.addAndMakeVisible (*preferencePanel);
    resized();
}

void VornalisAudioProcessorEditor::toggleCalibrationPanel()
{
    closePreferencePanel();

    if (calibrationPanel != nullptr)
    {
        closeCalibrationPanel();
        return;
    }

    calibrationPanel = std::make_unique<CalibrationPanel> (processorRef.apvts);
    calibrationPanel->hintManager = &hintManager;
    // The panel also hears mouse events from all its child components.
    calibrationPanel->addMouseListener (calibrationPanel.get(), true);
    calibrationPanel->onClose = [this]
    {
        auto* self = this;
        auto doomed = std::move (self->calibrationPanel);
        auto doomedBackdrop = std::move (self->backdrop);
        doomed.reset();
        doomedBackdrop.reset();
        self->takeFocusBack();
    };

    backdrop = std::make_unique<PanelBackdrop>();
    backdrop->onClick = [this] { closeCalibrationPanel(); };

    contentRoot.addAndMakeVisible (*backdrop);
    contentRoot.addAndMakeVisible (*calibrationPanel);
    resized();
}

void VornalisAudioProcessorEditor::togglePerformanceDisplay()
{
    performanceVisible = !performanceVisible;
    performanceDisplay.setVisible (performanceVisible);

    // Brought in front of the views without taking the keyboard focus.
    if (performanceVisible)
        performanceDisplay.toFront (false);
}

void VornalisAudioProcessorEditor::timerCallback()
{
    // Each tick polls the sidechain, refreshes the preset name and passes on the host's tempo.
    shortcuts.pollSidechain();

    if (headerBar != nullptr)
        headerBar->refreshPresetName();

    // Relaxed ordering is enough, because only the value itself is read.
    static_cast<IOscilloscopeControls&> (oscilloscope).setBpm (processorRef.hostBpm.load (std::memory_order_relaxed));
}

juce::ValueTree VornalisAudioProcessorEditor::captureDisplayState()
{
    auto& fft = static_cast<IFftSettings&> (spectrum);
    auto& scope = static_cast<IOscilloscopeControls&> (oscilloscope);
    juce::ValueTree tree (StateIds::display);
    tree.setProperty (StateIds::channelMode, footerBar.channelModePill.getSelectedIndex(), nullptr);
    tree.setProperty (StateIds::viewMode, viewMode, nullptr);
    tree.setProperty (StateIds::vScale, footerBar.verticalScalePill.getSelectedIndex(), nullptr);
    tree.setProperty (StateIds::timeDivision, footerBar.timeDivisionPill.getSelectedIndex(), nullptr);
    tree.setProperty (StateIds::spectralColoring, scope.isSpectralColouring(), nullptr);
    tree.setProperty (StateIds::fftOrder, fft.getFftOrder(), nullptr);
    tree.setProperty (StateIds::overlapFactor, fft.getOverlap(), nullptr);
    // Decay and slope are stored as doubles; decayIndex and slopeIndex match them back with
    // tolerances.
    tree.setProperty (StateIds::curveDecay, (double) fft.getDecay(), nullptr);
    tree.setProperty (StateIds::slope, (double) fft.getSlope(), nullptr);
    return tree;
}

void VornalisAudioProcessorEditor::storeViewSettings()
{
    // Only a value that differs notifies the tree's listeners.
    const auto shown = captureDisplayState();

    // Written key by key into the processor's tree, never replacing it, so that keys it holds
    // beyond these are kept and only changed values notify listeners.
    for (int i = 0; i < shown.getNumProperties(); ++i)
    {
        const auto key = shown.getPropertyName (i);
        processorRef.displayState.setProperty (key, shown[key], nullptr);
    }
}

void VornalisAudioProcessorEditor::storePresetName()
{
    processorRef.displayState.setProperty (StateIds::presetName, presetManager.currentPresetName, nullptr);
}

void VornalisAudioProcessorEditor::valueTreeRedirected (juce::ValueTree&)
{
    // Copied, so that reading the state does not race the tree writes made while applying it.
    const auto restored = processorRef.displayState.createCopy();
    applyDisplayState (restored);
    // Trace visibility and the preset name are applied here as well, which a preset's applyUiState
    // does not do.
    footerBar.applyStoredTraceVisibility();
    presetManager.setCurrentPresetName (restored[StateIds::presetName].toString());

    if (headerBar != nullptr)
        headerBar->refreshPresetName();
}

void VornalisAudioProcessorEditor::applyDisplayState (const juce::ValueTree& stateToApply)
{
    // A copy: applying writes into the processor's tree, which may be the one passed in.
    const auto state = stateToApply.createCopy();
    auto& fft = static_cast<IFftSettings&> (spectrum);
    auto& scope = static_cast<IOscilloscopeControls&> (oscilloscope);

    // Each property is applied only if present; a missing key leaves that setting as it is.
    if (state.hasProperty (StateIds::channelMode))
    {
        const int mode = readIndex (state[StateIds::channelMode], 0, numChannelModes - 1, 0);
        footerBar.channelModePill.setSelectedIndex (mode);

        // The pill's onChange runs too, so the restored mode reaches its listeners the way a click
        // would.
        if (footerBar.channelModePill.onChange)
            footerBar.channelModePill.onChange (mode);
    }

    if (state.hasProperty (StateIds::viewMode))
    {
        // The range 1..1 with fallback 0 maps every value except 1 to the spectrum view, so a
        // stored 0, 5 or NaN all mean spectrum.
        const int mode = readIndex (state[StateIds::viewMode], 1, 1, 0);
        footerBar.setViewMode (mode);
        setViewMode (mode);
    }

    if (state.hasProperty (StateIds::vScale))
    {
        const int index = readIndex (state[StateIds::vScale], 0, 4, defaultVerticalScaleIndex);
        footerBar.verticalScalePill.setSelectedIndex (index);
        scope.setVerticalScale (verticalScales[index]);
    }

    if (state.hasProperty (StateIds::timeDivision))
    {
        const int index = readIndex (state[StateIds::timeDivision], 0, numTimeDivisions - 1, defaultTimeDivisionIndex);
        footerBar.timeDivisionPill.setSelectedIndex (index);
        scope.setTimeDivision (index);
    }

    if (state.hasProperty (StateIds::spectralColoring))
    {
        // A non-bool var converts the way juce::var does, so any nonzero number reads as on.
        const bool on = (bool) state[StateIds::spectralColoring];
        footerBar.spectralPill.setToggleState (on, juce::dontSendNotification);
        scope.setSpectralColouring (on);
    }

    if (state.hasProperty (StateIds::fftOrder))
    {
        const double stored = readNumber (state[StateIds::fftOrder]);
        // The order is clamped to 11..13 and truncated: 12.7 gives 12, while NaN or infinity gives
        // 13. The pill's index is the order minus 11.
        const int order = std::isfinite (stored) ? (int) juce::jlimit (11.0, 13.0, stored) : 13;
        fft.setFftOrder (order);
        hintBar.fftPill.setSelectedIndex (order - fftOrders[0]);
    }

    if (state.hasProperty (StateIds::overlapFactor))
    {
        // Any overlap from 1 to 64 reaches the FFT; the pill can only show the listed ones.
        const int overlap = readIndex (state[StateIds::overlapFactor], 1, 64, defaultOverlap);
        fft.setOverlap (overlap);
        hintBar.overlapPill.setSelectedIndex (overlapIndex (overlap));
    }

    if (state.hasProperty (StateIds::curveDecay))
    {
        const double stored = readNumber (state[StateIds::curveDecay]);
        // A decay outside [0, 1] or not finite falls back to 0.95.
        const float decay = std::isfinite (stored) && stored >= 0.0 && stored <= 1.0 ? (float) stored : defaultDecay;
        fft.setDecay (decay);
        hintBar.decayPill.setSelectedIndex (decayIndex (decay));
    }

    if (state.hasProperty (StateIds::slope))
    {
        const double stored = readNumber (state[StateIds::slope]);
        // Slopes are accepted up to 100 either way; beyond that, or when not finite, the slope
        // becomes flat.
        const float slope = std::isfinite (stored) && std::abs (stored) <= 100.0 ? (float) stored : defaultSlope;
        fft.setSlope (slope);
        hintBar.slopePill.setSelectedIndex (slopeIndex (slope));
    }

    // Written back, so that the tree holds the clamped values: a stored vScale of 9 is stored
    // again as 1.
    storeViewSettings();
}

void VornalisAudioProcessorEditor::applyAnalyzerIndex (DropdownPill& pill, int index)
{
    auto& fft = static_cast<IFftSettings&> (spectrum);

    // The pill is identified by its address; any pill other than the first three is treated as the
    // slope pill.
    if (&pill == &hintBar.fftPill)
        fft.setFftOrder (fftOrders[juce::jlimit (0, 2, index)]);
    else if (&pill == &hintBar.overlapPill)
        fft.setOverlap (overlaps[juce::jlimit (0, 2, index)]);
    else if (&pill == &hintBar.decayPill)
        fft.setDecay (decays[juce::jlimit (0, 3, index)]);
    else
        fft.setSlope (slopes[juce::jlimit (0, 2, index)]);

    // Goes to both the settings file and the session tree, so new editors and the host's saved
    // state both get the change.
    saveAnalyzerSettings (spectrum);
    storeViewSettings();
}

void VornalisAudioProcessorEditor::syncAnalyzerPills()
{
    auto& fft = static_cast<IFftSettings&> (spectrum);
    // An order outside 11..13 is clamped onto the end pills.
    hintBar.fftPill.setSelectedIndex (juce::jlimit (0, 2, fft.getFftOrder() - fftOrders[0]));
    hintBar.overlapPill.setSelectedIndex (overlapIndex (fft.getOverlap()));
    hintBar.decayPill.setSelectedIndex (decayIndex (fft.getDecay()));
    hintBar.slopePill.setSelectedIndex (slopeIndex (fft.getSlope()));

    for (auto* pill : {&hintBar.fftPill, &hintBar.overlapPill, &hintBar.decayPill, &hintBar.slopePill})
    {
        pill->repaint();
        // Each handler captures its own pill, so applyAnalyzerIndex can tell which setting
        // changed.
        pill->onChange = [this, pill] (int index) { applyAnalyzerIndex (*pill, index); };
    }
}

void VornalisAudioProcessorEditor::cycleAnalyzerPill (DropdownPill& pill, int count)
{
    // Wraps around: the decay pill at index 3 with a count of 4 goes to 0.
    const int index = (pill.getSelectedIndex() + 1) % count;
    pill.setSelectedIndex (index);
    pill.repaint();
    applyAnalyzerIndex (pill, index);
}

void VornalisAudioProcessorEditor::installShortcutCallbacks()
{
    ShortcutMap::Callbacks c;
    c.hasSidechain = [this] { return processorRef.sidechainPresent.load(); };
    c.setSidechainAvailable = [this] (bool available) { setSidechainAvailable (available); };
    c.getPillState = [this]
    {
        UIController::PillState s;
        s.frozen = static_cast<IVisualizerControls&> (spectrum).isFrozen();
        s.primaryOn = footerBar.primaryPill.getToggleState();
        s.secondaryOn = footerBar.secondaryPill.getToggleState();
        s.referenceOn = footerBar.referencePill.getToggleState();
        s.stereoOn = footerBar.stereoPill.getToggleState();
        return s;
    };
    c.setFrozen = [this] (bool frozen)
    {
        static_cast<IVisualizerControls&> (spectrum).setFrozen (frozen);
        static_cast<IVisualizerControls&> (oscilloscope).setFrozen (frozen);
        // Both views and the pill are set together; the pill is set without notification, so its
        // own handler does not run a second time.
        footerBar.freezePill.setToggleState (frozen, juce::dontSendNotification);
    };
    c.clickPrimaryPill = [this] { footerBar.primaryPill.triggerClick(); };
    c.clickSecondaryPill = [this] { footerBar.secondaryPill.triggerClick(); };
    c.togglePrimaryOutput = [this] { footerBar.toggleOutputEnable (false); };
    c.toggleSecondaryOutput = [this] { footerBar.toggleOutputEnable (true); };
    c.setReference = [this] (bool on)
    {
        footerBar.referencePill.setToggleState (on, juce::dontSendNotification);
        processorRef.referenceListen.exchange (on);
        static_cast<IVisualizerControls&> (spectrum).setReferenceActive (on);
        static_cast<IVisualizerControls&> (oscilloscope).setReferenceActive (on);
    };
    c.toggleGhost = [this]
    {
        const bool ghost = !footerBar.ghostPill.getToggleState();
        footerBar.ghostPill.setToggleState (ghost, juce::dontSendNotification);
        static_cast<IVisualizerControls&> (spectrum).setGhostVisible (ghost);
        static_cast<IVisualizerControls&> (oscilloscope).setGhostVisible (ghost);
    };
    c.toggleHold = [this]
    {
        const bool hold = !footerBar.holdPill.getToggleState();
        footerBar.holdPill.setToggleState (hold, juce::dontSendNotification);
        static_cast<ISpectrumControls&> (spectrum).setHoldEnabled (hold);
        // Save target only makes sense while hold is on, so it is enabled and disabled with it.
        footerBar.saveTargetPill.setEnabled (hold);
    };
    c.toggleFullscreen = [this]
    {
        fullscreen = !fullscreen;
        resized();
        // The spectrum's full-screen button is kept in line with the flag this shortcut flipped.
        spectrum.setFullscreenButtonState (fullscreen);
    };
    c.cycleChannelMode = [this]
    {
        auto& pill = footerBar.channelModePill;
        // Wraps over the three channel modes, 2 going back to 0.
        const int index = (pill.getSelectedIndex() + 1) % numChannelModes;
        pill.setSelectedIndex (index);

        if (pill.onChange)
            pill.onChange (index);
    };
    c.cycleSlope = [this] { cycleAnalyzerPill (hintBar.slopePill, 3); };
    c.cycleDecay = [this] { cycleAnalyzerPill (hintBar.decayPill, 4); };
    c.cycleOverlap = [this] { cycleAnalyzerPill (hintBar.overlapPill, 3); };
    c.cycleFftOrder = [this] { cycleAnalyzerPill (hintBar.fftPill, 3); };
    c.toggleTarget = [this]
    {
        // While the target pill is disabled, the shortcut does nothing either.
        if (!footerBar.targetPill.isEnabled())
            return;

        const bool visible = !footerBar.targetPill.getToggleState();
        footerBar.targetPill.setToggleState (visible, juce::dontSendNotification);
        static_cast<ISpectrumControls&> (spectrum).setTargetVisible (visible);
    };
    c.togglePerformance = [this] { togglePerformanceDisplay(); };
    c.toggleViewMode = [this]
    {
        const int mode = viewMode == 0 ? 1 : 0;
        setViewMode (mode);
        footerBar.setViewMode (mode);
    };
    c.toggleSpectralColour = [this]
    {
        // Spectral colouring and split view belong to the oscilloscope, so these keys do nothing
        // in the spectrum view.
        if (viewMode != 1)
            return;

        const bool on = !footerBar.spectralPill.getToggleState();
        footerBar.spectralPill.setToggleState (on, juce::dontSendNotification);
        static_cast<IOscilloscopeControls&> (oscilloscope).setSpectralColouring (on);
        storeViewSettings();
    };
    c.toggleSplitView = [this]
    {
        if (viewMode != 1)
            return;

        auto& scope = static_cast<IOscilloscopeControls&> (oscilloscope);
        const bool split = !scope.isSplitView();
        scope.setSplitView (split);
        // Split view is kept in the settings file, not the session tree.
        saveSplitView (split);
    };
    shortcuts.setCallbacks (std::move (c));
}

bool VornalisAudioProcessorEditor::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    // A key that climbs from the focused editor to its window reaches this listener a second time,
    // and is ignored then.
    if (isHeardAlready (originatingComponent))
        return false;

    // What a text field leaves of the keys (Tab, Escape in a reference line's label) is still the
    // field's: never a shortcut, nor a key for a capture left armed in the Keys tab.
    auto* field = FieldTabOrder::getFocusedField (*this);

    // An armed key capture takes every key unless a text field has the focus.
    if (shortcuts.captureHook && field == nullptr)
        return shortcuts.handleKeyPress (key);

    const auto mods = key.getModifiers();

    // Escape without Shift, Ctrl or Alt closes an open overlay; for the preferences, cancel also
    // reverts the unsaved edits.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !mods.isShiftDown() && !mods.isCtrlDown() && !mods.isAltDown())
    {
        if (preferencePanel != nullptr)
        {
            preferencePanel->cancel();
            return true;
        }

        if (calibrationPanel != nullptr && calibrationPanel->onClose)
        {
            calibrationPanel->onClose();
            return true;
        }
    }

    if (field != nullptr)
    {
        // Return ends the edit of a text field that leaves it here (a value box takes it itself).
        if (key.isKeyCode (juce::KeyPress::returnKey))
        {
            // The field's text is committed before the focus leaves it.
            FieldTabOrder::commit (*field);
            takeFocusBack();
            return true;
        }

        // Any other key is left to the field and never reaches the shortcuts.
        if (!key.isKeyCode (juce::KeyPress::tabKey))
            return false;

        moveFocusFromField (*field, !mods.isShiftDown());
        return true;
    }

    // The shortcuts switch is read on every press, so a change in the preferences takes effect at
    // once.
    if (!loadKeyboardShortcutsEnabled())
        return false;

    return shortcuts.handleKeyPress (key);
}

bool VornalisAudioProcessorEditor::keyStateChanged (bool isKeyDown, juce::Component* originatingComponent)
{
    if (isHeardAlready (originatingComponent))
        return false;

    // A key handled together with the activation that took a clicked field's focus comes here before
    // the focus change is heard: with the field's focus given back, its press goes to the field.
    if (clickFocusKeeper.giveFocusBack() != nullptr)
        return false;

    // While a text field has the focus, no key state goes to the shortcuts.
    if (FieldTabOrder::getFocusedField (*this) != nullptr)
    {
        // Ctrl held with a key in a text field (Ctrl+C) is kept in step, not taken for a new press.
        shortcuts.ctrlWasDown = juce::ModifierKeys::currentModifiers.isCtrlDown();
        return false;
    }

    if (!loadKeyboardShortcutsEnabled())
        return false;

    return shortcuts.handleKeyStateChanged (isKeyDown);
}

void VornalisAudioProcessorEditor::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    // X11 reports a lone Ctrl press here and not as a key-state change, and to whichever editor is
    // under the pointer: the router passes it on to the one with the focus.
    ModifierKeyRouter::modifiersChanged (modifiers);
}

void VornalisAudioProcessorEditor::handleModifierKeys (const juce::ModifierKeys& modifiers, bool hasFocus)
{
    // Only the focused editor outside any text field acts on a lone Ctrl.
    if (!hasFocus || FieldTabOrder::getFocusedField (*this) != nullptr)
    {
        // Kept in step, so that a press that began elsewhere or in a text field is not taken for a
        // new one here.
        shortcuts.ctrlWasDown = modifiers.isCtrlDown();
        return;
    }

    // Passed on as a key release with Ctrl's current state.
    if (loadKeyboardShortcutsEnabled())
        shortcuts.handleKeyStateChanged (false, modifiers.isCtrlDown());
}

void VornalisAudioProcessorEditor::parentHierarchyChanged()
{
    // Runs on every change in the parent chain: the window fit, the key listener and the first
    // focus all depend on which top-level window holds the editor.
    windowFit.attach();
    listenToWindowKeys();
    takeFocusOnFirstShow();
}

void VornalisAudioProcessorEditor::listenToWindowKeys()
{
    // Until the focus reaches the editor, a window of this process that holds it takes the keys (the
    // standalone's takes the focus for itself when it is activated): they go to the shortcuts too.
    auto* window = dynamic_cast<juce::ResizableWindow*> (getTopLevelComponent());

    // Only a change of window swaps the listener, so no window gets this listener twice.
    if (window == keyWindow.getComponent())
        return;

    if (auto* previous = keyWindow.getComponent())
        previous->removeKeyListener (this);

    keyWindow = window;

    if (window != nullptr)
        window->addKeyListener (this);
}

void VornalisAudioProcessorEditor::moveFocusFromField (juce::TextEditor& field, bool forwards)
{
    // Tab stays within the overlay that holds the field; past its last field it leaves the field.
    juce::Component* overlay = &field;

    // Climbs until reaching a direct child of the content root, such as the preferences panel
    // around one of its fields, or the editor itself.
    while (overlay != this && overlay->getParentComponent() != &contentRoot)
        overlay = overlay->getParentComponent();

    // Tab within the overlay's fields moves the focus and stops here; past the last field, the
    // field commits and the focus returns to the editor.
    if (FieldTabOrder::moveFocus (*overlay, field, forwards))
        return;

    FieldTabOrder::commit (field);
    takeFocusBack();
}

// True only for a key arriving through the window while the editor or one of its children has the
// focus.
bool VornalisAudioProcessorEditor::isHeardAlready (juce::Component* originatingComponent) const
{
    // With the focus in the editor, a key it did not use climbs on to its window, whose listener is
    // the editor again: it was answered once already.
    return originatingComponent != nullptr && originatingComponent == keyWindow.getComponent() &&
           originatingComponent != this && hasKeyboardFocus (true);
}

void VornalisAudioProcessorEditor::visibilityChanged()
{
    takeFocusOnFirstShow();
}

void VornalisAudioProcessorEditor::takeFocusOnFirstShow()
{
    // The shortcuts work from the start, without a click into the editor first.
    if (focusTakenOnShow || !isShowing())
        return;

    // Set once for the editor's lifetime, so later shows and hierarchy changes never take the
    // focus from whatever holds it.
    focusTakenOnShow = true;
    grabKeyboardFocus();
}

void VornalisAudioProcessorEditor::takeFocusBack()
{
    // A closed overlay may have held the focus; JUCE would hand it to some control of the window.
    if (isShowing())
        grabKeyboardFocus();
}

// Only the case where the focus goes to an ancestor of the editor, such as the window itself, is
// taken back; a focus given to any other component stays there.
void VornalisAudioProcessorEditor::globalFocusChanged (juce::Component* focusedComponent)
{
    // The window's activation may have taken the focus from a text field that a click had focused.
    if (clickFocusKeeper.giveFocusBack() != nullptr)
        return;

    // The window that holds the editor took the focus (as the standalone's does when it is
    // activated): keys would stay with the window and never reach the shortcuts.
    if (focusedComponent != nullptr && focusedComponent != this && focusedComponent->isParentOf (this) && isShowing())
        grabKeyboardFocus();
}

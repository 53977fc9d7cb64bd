#pragma once

#include "editor/CalibrationPanel.h"
#include "editor/ClickFocusKeeper.h"
#include "editor/FooterBar.h"
#include "editor/HeaderBar.h"
#include "editor/HintBar.h"
#include "editor/ModifierKeyRouter.h"
#include "editor/PerformanceDisplay.h"
#include "editor/PreferencePanel.h"
#include "editor/ShortcutMap.h"
#include "editor/TopLevelWindowFit.h"
#include "engine/VornalisAudioProcessor.h"
#include "services/PresetManager.h"
#include "ui/HintManager.h"
#include "ui/PanelBackdrop.h"
#include "ui/PanelDivider.h"
#include "ui/VornalisLnfHolder.h"
#include "views/LufsMeterPanel.h"
#include "views/OscilloscopeView.h"
#include "views/SpectrumAnalyzer.h"
#include "views/StereoMeteringPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The plug-in window. It owns every view, bar and panel, restores the user's settings and the
    instance's "Display" tree, registers the four views as data sinks of the processor, and connects
    everything through callbacks. Message thread only; the audio thread reaches the views only
    through the processor's sink registry, which the destructor empties before any view goes.
*/
class VornalisAudioProcessorEditor final : public juce::AudioProcessorEditor,
                                           public juce::KeyListener,
                                           private juce::Timer,
                                           private juce::FocusChangeListener,
                                           private juce::ValueTree::Listener
{
public:
    // Sizes in content-root units, before the UI scale.
    static constexpr int minWidthPx = 1100;
    static constexpr int minHeightPx = 600;
    static constexpr int maxWidthPx = 2200;
    static constexpr int maxHeightPx = 1200;
    static constexpr int headerHeightPx = 40;
    static constexpr int footerHeightPx = 52;
    static constexpr int hintBarHeightPx = 24;
    static constexpr int sideMarginPx = 12;
    static constexpr int dividerWidthPx = 5;
    static constexpr int stackedLufsHeightPx = 240;
    static constexpr int minPanelWidthPx = 160;
    static constexpr int maxPanelWidthPx = 320;
    static constexpr int defaultPanelWidthPx = 180;
    static constexpr int overlayRightInsetPx = 388;
    static constexpr int overlayTopPx = 36;
    static constexpr int overlayWidthPx = 380;
    static constexpr int preferenceHeightPx = 360;
    static constexpr int calibrationHeightPx = 380;
    static constexpr int performanceGapPx = 8; // between the display and the header's preset pill
    static constexpr int performanceTopPx = 2;
    static constexpr int performanceWidthPx = 120;
    static constexpr int performanceHeightPx = 34;
    static constexpr int timerIntervalMs = 200;
    static constexpr float minUiScale = 0.75f;
    static constexpr float maxUiScale = 1.5f;

    /** The only direct child: it has the editor's size divided by the UI scale and is drawn scaled,
        so everything inside is laid out in unscaled units. */
    class ContentRoot final : public juce::Component
    {
    public:
        ContentRoot();
        void resized() override;
        std::function<void()> onResized;
    };

    explicit VornalisAudioProcessorEditor (VornalisAudioProcessor& processor);
    ~VornalisAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;
    void modifierKeysChanged (const juce::ModifierKeys& modifiers) override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;
    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;

    void refreshColours();
    void syncTraceColours();
    void setSidechainAvailable (bool available);
    void showAboutBox();
    void showSavePresetDialog();
    /** The save dialog's result: 1 Save, anything else Cancel; typedName as entered. */
    void handleSavePresetResult (int result, const juce::String& typedName);
    void openDownloadPage();
    void openManual();
    void trackChannelModeChange (int mode);
    void trackPresetLoaded (const juce::String& name);
    void setFullscreen (bool shouldBeFullscreen);
    void applyReferenceFromPill();
    void toggleStereoPanel();
    void toggleLufsPanel();
    /** Sets both side-panel flags at once, pills included; the pills alone keep at most one open,
        the layout stacks both (pictures, tests). */
    void showSidePanels (bool stereo, bool lufs);
    void setViewMode (int mode);
    void setUiScale (float scale);
    void togglePreferencePanel();
    void toggleCalibrationPanel();
    void togglePerformanceDisplay();
    void syncAnalyzerPills();
    juce::ValueTree captureDisplayState();
    void applyDisplayState (const juce::ValueTree& state);
    void layoutContent (juce::Rectangle<int> area);

    /** Drives the 200 ms tick by hand (tests, benchmarks). */
    void runTimerTick() { timerCallback(); }

    /** A stored UI scale made safe to multiply and divide by: non-finite gives 1, the rest is held
        to the preference panel's range. */
    static float sanitiseUiScale (float stored) noexcept;

    // Read-only views of the state, for tests and tools.
    float getUiScale() const noexcept { return uiScale; }
    int getViewMode() const noexcept { return viewMode; }
    bool isFullscreen() const noexcept { return fullscreen; }
    int getMeteringPanelWidth() const noexcept { return meteringPanelWidth; }
    bool isStereoPanelShown() const noexcept { return meteringVisible; }
    bool isLufsPanelShown() const noexcept { return lufsVisible; }
    PreferencePanel* getPreferencePanel() const noexcept { return preferencePanel.get(); }
    CalibrationPanel* getCalibrationPanel() const noexcept { return calibrationPanel.get(); }
    PanelBackdrop* getBackdrop() const noexcept { return backdrop.get(); }
    ContentRoot& getContentRoot() noexcept { return contentRoot; }

private:
    void timerCallback() override;
    void globalFocusChanged (juce::Component* focusedComponent) override;
    void handleModifierKeys (const juce::ModifierKeys& modifiers, bool hasFocus);
    void takeFocusOnFirstShow();
    bool isHeardAlready (juce::Component* originatingComponent) const;
    /** Tab in a text field or value box: to the next field (backwards: the previous) of its overlay,
        or, past the last, the field's value taken and the focus back to the editor. */
    void moveFocusFromField (juce::TextEditor& field, bool forwards);
    void takeFocusBack();
    void listenToWindowKeys();
    /** A restore replaced the processor's "Display" tree: show it (message thread). */
    void valueTreeRedirected (juce::ValueTree& tree) override;
    /** The view settings into the processor's "Display" tree, keeping keys others wrote there. */
    void storeViewSettings();
    void storePresetName();
    void installShortcutCallbacks();
    void installHeaderCallbacks();
    void closePreferencePanel();
    void closeCalibrationPanel();
    void cycleAnalyzerPill (DropdownPill& pill, int count);
    void applyAnalyzerIndex (DropdownPill& pill, int index);
    void launchWebPage (const char* path, const char* fragment);
    void trackEvent (const AnalyticsEvent& event);

    VornalisAudioProcessor& processorRef;

public:
    ShortcutMap shortcuts;

private:
    std::shared_ptr<VornalisLnfHolder> lookAndFeel;
    // A lone Ctrl reaches the editor with the focus, wherever the pointer is.
    ModifierKeyRouter modifierKeyRouter{*this, [this] (const juce::ModifierKeys& modifiers, bool hasFocus)
                                        { handleModifierKeys (modifiers, hasFocus); }};

public:
    // Declared before every component that holds a hint handle, so it outlives all of them.
    HintManager hintManager;

private:
    ContentRoot contentRoot;
    float uiScale = 1.0f;

public:
    SpectrumAnalyzer spectrum;
    OscilloscopeView oscilloscope;

private:
    int viewMode = 0;

public:
    StereoMeteringPanel stereoPanel;

private:
    bool meteringVisible = false;

public:
    LufsMeterPanel lufsPanel;

private:
    bool lufsVisible = false;
    int meteringPanelWidth = defaultPanelWidthPx;

public:
    PresetManager presetManager;
    std::unique_ptr<HeaderBar> headerBar;
    FooterBar footerBar;
    HintBar hintBar;

private:
    std::unique_ptr<PreferencePanel> preferencePanel;
    std::unique_ptr<CalibrationPanel> calibrationPanel;
    std::unique_ptr<PanelBackdrop> backdrop;

public:
    PanelDivider panelDivider;
    PerformanceDisplay performanceDisplay;

private:
    bool performanceVisible = false;
    bool fullscreen = false;
    bool focusTakenOnShow = false;
    // The desktop window holding the editor (the standalone's), which this editor listens to for keys.
    juce::Component::SafePointer<juce::Component> keyWindow;
    ClickFocusKeeper clickFocusKeeper{*this};
    TopLevelWindowFit windowFit{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornalisAudioProcessorEditor)
};

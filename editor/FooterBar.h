#pragma once

#include "editor/ViewMode.h"
#include "ui/DropdownPill.h"
#include "ui/HintManager.h"
#include "ui/ToggleButton.h"
#include "ui/VerticalDivider.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>

class VornalisAudioProcessor;
class ISpectrumControls;
class IOscilloscopeControls;
class IVisualizerControls;

/** The control bar under the active view: view and channel mode, the MID/SIDE (LEFT/RIGHT,
    TRANS/TONAL) trace and output toggles, reference, ghost, freeze, hold and target curves in
    spectrum mode, the oscilloscope's scale, time division and colouring in oscilloscope mode, and
    the two side-panel pills.

    It reaches the views only through their control interfaces and the engine only through the
    parameter tree, the DSP's channel-mode setter and the "Display" tree; the editor installs the
    callbacks and the onClick of REF, LUFS and STEREO. Message thread only, except
    parameterChanged (see there).
*/
class FooterBar final : public juce::Component, public juce::AudioProcessorValueTreeState::Listener, private juce::Timer
{
public:
    static constexpr int barHeightPx = 52;
    static constexpr int itemHeightPx = 28;
    static constexpr float pillFontHeight = 14.0f;
    static constexpr float iconSizePx = 10.0f;
    static constexpr float dotIconSizePx = 6.0f;
    static constexpr float outputZoneWidthPx = 30.0f;
    // Output-enable changes from other threads reach the pills within this time.
    static constexpr int outputEnablePollMs = 30;

    static const juce::StringArray viewModeItems;
    static const juce::StringArray channelModeItems;
    static const juce::StringArray verticalScaleItems;
    static const juce::StringArray timeDivisionItems;
    static constexpr float verticalScaleValues[]{0.5f, 0.75f, 1.0f, 2.0f, 5.0f};

    /** The processor and both views must outlive the bar; a null view is skipped. */
    FooterBar (VornalisAudioProcessor& processor, ISpectrumControls* spectrum, IOscilloscopeControls* oscilloscope);
    ~FooterBar() override;

    /** 1 is the oscilloscope, anything else the spectrum; the current mode again does nothing. */
    void setViewMode (int mode);
    int getViewMode() const noexcept { return viewMode; }

    /** Relabels MID/SIDE and hands the mode to both views, the DSP and the "Display" tree. */
    void applyChannelMode (int mode);

    /** MID and SIDE shown as the "Display" tree holds them (shown when absent): at construction
        and after a restore replaced the tree. */
    void applyStoredTraceVisibility();

    void setHintManager (HintManager* manager);
    void refreshColours();
    void setSidechainAvailable (bool available);
    void setReferenceState (bool on);
    /** Flips "outputPrimaryEnable" (false) or "outputSecondaryEnable" (true) through the host. */
    void toggleOutputEnable (bool secondary);

    /** Runs on whichever thread changed the parameter, the audio thread included: it only stores
        the flag, which the bar's timer hands to the pill (applyPendingOutputEnables). */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Message thread: gives MID and SIDE the output-enable flags last stored by parameterChanged;
        an unchanged flag repaints nothing. The bar's timer calls it. */
    void applyPendingOutputEnables();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    std::function<void (ViewMode)> onViewModeChanged;
    std::function<void (int)> onChannelModeChanged;

    /** The name of the key that runs a shortcut action (a ShortcutMap index) now, or an empty string
        when no key does; asked each time a hint is pushed. Unset, the default keys are named. */
    std::function<juce::String (int action)> shortcutKeyName;

    DropdownPill viewModePill;
    DropdownPill channelModePill;
    ToggleButton primaryPill;
    ToggleButton secondaryPill;
    ToggleButton referencePill;
    ToggleButton ghostPill;
    ToggleButton freezePill;
    ToggleButton holdPill;
    ToggleButton saveTargetPill;
    ToggleButton loadTargetPill;
    ToggleButton targetPill;
    DropdownPill verticalScalePill;
    DropdownPill timeDivisionPill;
    ToggleButton spectralPill;
    ToggleButton lufsPill;
    ToggleButton stereoPill;

private:
    enum Divider
    {
        afterViewDivider,
        afterChannelsDivider,
        afterGhostDivider,
        beforeHoldDivider,
        beforeLoadDivider,
        beforeScopeDivider,
        numDividers
    };

    void timerCallback() override;
    void updateControlVisibility();
    void setUpOutputPill (ToggleButton& pill, bool secondary);
    void forEachView (const std::function<void (IVisualizerControls&)>& action);
    void updateZoneHint (juce::Component* component, int x);
    /** "CLICK | KEY " and the action's key (after "Shift+" when shifted), or "CLICK" when it has none. */
    juce::String clickHintKey (int action, bool shifted = false) const;
    void pushHint (const juce::String& key, const juce::String& description);
    juce::Array<juce::Component*> hintedControls();

    VornalisAudioProcessor& processor;
    ISpectrumControls* const spectrum;
    IOscilloscopeControls* const oscilloscope;

    int viewMode = 0;
    HintManager* hintManager = nullptr;
    HintManager::HintHandle hoverHint;
    juce::Component* lastZoneComponent = nullptr;
    int lastZone = -1;
    bool listeningToControls = false;

    // Written by parameterChanged on any thread, read by the timer on the message thread. Only the
    // flag itself travels, so relaxed order suffices.
    std::atomic<bool> primaryOutputEnabled{false};
    std::atomic<bool> secondaryOutputEnabled{false};

    std::array<VerticalDivider, numDividers> dividers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterBar)
};

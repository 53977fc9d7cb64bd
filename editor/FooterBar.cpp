/*
 * Lays out the footer's row of pills and dividers, which switch the view mode, channel mode, trace
 * visibility, output mutes, freeze, hold, target curves and oscilloscope settings. Clicks are
 * passed to the spectrum and oscilloscope controls through forEachView, skipping either one when
 * it is null. Most choices are also written to the processor's displayState. Output-enable
 * parameters are listened to on whatever thread changes them and stored in atomics. A timer then
 * copies them to the two output pills on the message thread. Once a hint manager is set, hover
 * hints come from mouse events on the listed controls, with the two output pills split into a mute
 * zone and a show/hide zone.
 */
#include "editor/FooterBar.h"

#include "editor/ShortcutMap.h"
#include "engine/ParameterLayout.h"
#include "engine/PluginState.h"
#include "engine/VornalisAudioProcessor.h"
#include "ui/ColourOps.h"
#include "ui/ThemeColours.h"
#include "views/IOscilloscopeControls.h"
#include "views/ISpectrumControls.h"

namespace
{
    constexpr int gapPx = 4;
    constexpr int dividerWidthPx = 12;
    constexpr int dropdownWidthPx = 84;
    constexpr int outputPillWidthPx = 85;
    constexpr int widePillWidthPx = 84;
    constexpr int narrowPillWidthPx = 64;
    // Share of an output pill's width, from the left, that gives the mute hint. Positions to the
    // right of it give the show/hide hint.
    constexpr float displayZoneFraction = 0.4f;
    constexpr juce::uint8 edgeLineAlpha = 0x4c;

    // Icons are drawn in black and recoloured by the pills; every stroke has round caps.
    juce::String svg (const char* viewBox, const char* body)
    {
        return juce::String (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox=")") + viewBox + "\">" + body +
               "</svg>";
    }

    // Each icon string is built on first call and kept in a function-local static, so every later
    // call returns the same string.
    const juce::String& dotIcon()
    {
        static const auto icon = svg ("0 0 10 10", R"(<circle cx="5" cy="5" r="4" fill="#000000"/>)");
        return icon;
    }

    const juce::String& barsIcon()
    {
        static const auto icon =
            svg ("0 0 12 12", R"(<g fill="none" stroke="#000000" stroke-width="1.4" stroke-linecap="round">)"
                              R"(<line x1="2" y1="10" x2="2" y2="6"/><line x1="4.5" y1="10" x2="4.5" y2="3"/>)"
                              R"(<line x1="7" y1="10" x2="7" y2="5"/><line x1="9.5" y1="10" x2="9.5" y2="8"/></g>)");
        return icon;
    }

    const juce::String& waveIcon()
    {
        static const auto icon = svg ("0 0 12 12", R"(<path d="M1,6 C2.5,1 4.5,1 6,6 C7.5,11 9.5,11 11,6" fill="none" )"
                                                   R"(stroke="#000000" stroke-width="1.4" stroke-linecap="round"/>)");
        return icon;
    }

    const juce::String& midSideIcon()
    {
        static const auto icon =
            svg ("0 0 12 12", R"(<circle cx="6" cy="6" r="2" fill="#000000"/>)"
                              R"(<g fill="none" stroke="#000000" stroke-width="1.2" stroke-linecap="round">)"
                              R"(<path d="M2.5,2.5 A5,5 0 0,0 2.5,9.5"/><path d="M9.5,2.5 A5,5 0 0,1 9.5,9.5"/></g>)");
        return icon;
    }

    const juce::String& leftRightIcon()
    {
        static const auto icon =
            svg ("0 0 14 12", R"(<g fill="none" stroke="#000000" stroke-width="1.3" stroke-linecap="round">)"
                              R"(<circle cx="5" cy="6" r="4"/><circle cx="9" cy="6" r="4"/></g>)");
        return icon;
    }

    const juce::String& transientIcon()
    {
        static const auto icon =
            svg ("0 0 12 12", R"(<path d="M1,9 L3.5,7 L5,9 L6,2 L7,9 L8.5,7 L11,9" fill="none" stroke="#000000" )"
                              R"(stroke-width="1.2" stroke-linecap="round" stroke-linejoin="round"/>)");
        return icon;
    }

    // Shared shape for both speaker icons. The plain and muted icons differ only in the strokes
    // appended after it.
    constexpr const char* speakerBody =
        R"(<path d="M3,4.5 L4.5,4.5 L6.5,2.5 L6.5,9.5 L4.5,7.5 L3,7.5 Z" fill="#000000"/>)";

    const juce::String& speakerIcon()
    {
        static const auto icon =
            svg ("0 0 12 12", (juce::String (speakerBody) +
                               R"(<g fill="none" stroke="#000000" stroke-width="1.0" stroke-linecap="round">)"
                               R"(<path d="M7.5,4.5 Q8.7,6 7.5,7.5"/><path d="M8.7,3.2 Q10.5,6 8.7,8.8"/></g>)")
                                  .toRawUTF8());
        return icon;
    }

    const juce::String& speakerMutedIcon()
    {
        static const auto icon =
            svg ("0 0 12 12",
                 (juce::String (speakerBody) +
                  R"(<g fill="none" stroke="#000000" stroke-width="1.2" stroke-linecap="round">)"
                  R"(<line x1="7.8" y1="3.6" x2="11.0" y2="8.4"/><line x1="11.0" y1="3.6" x2="7.8" y2="8.4"/></g>)")
                     .toRawUTF8());
        return icon;
    }

    const juce::String& asteriskIcon()
    {
        static const auto icon =
            svg ("0 0 12 12", R"(<g fill="none" stroke="#000000" stroke-width="1.2" stroke-linecap="round">)"
                              R"(<line x1="6" y1="0.5" x2="6" y2="11.5"/><line x1="0.5" y1="6" x2="11.5" y2="6"/>)"
                              R"(<line x1="2" y1="2" x2="10" y2="10"/><line x1="10" y1="2" x2="2" y2="10"/></g>)");
        return icon;
    }

    const juce::String& lockIcon()
    {
        static const auto icon =
            svg ("0 0 10 12", R"(<path d="M2.5,5 V3.5 A2.5,2.5 0 0,1 7.5,3.5 V5" fill="none" stroke="#000000" )"
                              R"(stroke-width="1.2" stroke-linecap="round"/>)"
                              R"(<rect x="1" y="5" width="8" height="6" rx="1" ry="1" fill="#000000"/>)");
        return icon;
    }

    const juce::String& downloadIcon()
    {
        static const auto icon =
            svg ("0 0 12 12", R"(<g fill="none" stroke="#000000" stroke-width="1.3" stroke-linecap="round" )"
                              R"(stroke-linejoin="round"><line x1="6" y1="1" x2="6" y2="7.5"/>)"
                              R"(<polyline points="3.5,5.5 6,8 8.5,5.5"/><path d="M1.5,8 V10.5 H10.5 V8"/></g>)");
        return icon;
    }

    const juce::String& folderIcon()
    {
        static const auto icon =
            svg ("0 0 12 12", R"(<path d="M1,2 H5 L6.5,3.5 H11 V4.5 H2.5 L1,10 V2 Z" fill="#000000"/>)"
                              R"(<path d="M2.5,4.5 H11.5 L10,10 H1 Z" fill="#000000"/>)");
        return icon;
    }

    const juce::String& targetIcon()
    {
        static const auto icon =
            svg ("0 0 12 12", R"(<g fill="none" stroke="#000000" stroke-width="1.2" stroke-linecap="round">)"
                              R"(<circle cx="6" cy="6" r="4.5"/><circle cx="6" cy="6" r="1.8"/>)"
                              R"(<line x1="6" y1="0" x2="6" y2="2.5"/><line x1="6" y1="9.5" x2="6" y2="12"/>)"
                              R"(<line x1="0" y1="6" x2="2.5" y2="6"/><line x1="9.5" y1="6" x2="12" y2="6"/></g>)");
        return icon;
    }

    // Treats a null parameter as off. Otherwise a normalised value of 0.5 or more is on.
    bool isOn (juce::RangedAudioParameter* parameter)
    {
        return parameter != nullptr && parameter->getValue() >= 0.5f;
    }

    // The product's ToggleButton hides juce::Button::onClick behind its own, which JUCE calls only
    // in split-click mode; routing JUCE's click to it lets every owner set `pill.onClick` alike.
    void forwardClicks (ToggleButton& pill)
    {
        static_cast<juce::Button&> (pill).onClick = [&pill]
        {
            if (pill.onClick)
                pill.onClick();
        };
    }

    void makeMomentary (ToggleButton& pill)
    {
        // With clicking no longer toggling the state, the pill acts as a one-shot action button
        // and its toggle state stays where it was.
        pill.setClickingTogglesState (false);
    }

    // One fixed hover hint. A null description means the control has no fixed hint.
    struct FixedHint
    {
        juce::String key;
        const char* description;
    };
} // namespace

// These item lists fix the pill indexes the rest of the file relies on. View index 1 is the
// oscilloscope, channel modes run 0 to 2, and the scale and division indexes select from these
// entries.
const juce::StringArray FooterBar::viewModeItems{"SPEC", "SCOPE"};
const juce::StringArray FooterBar::channelModeItems{"M/S", "L/R", "TRN"};
const juce::StringArray FooterBar::verticalScaleItems{"0.5x", "0.75x", "1x", "2x", "5x"};
const juce::StringArray FooterBar::timeDivisionItems{"1/16", "1/8", "1/4", "1/2", "1bar", "2bar", "4bar", "8bar"};

FooterBar::FooterBar (VornalisAudioProcessor& processorToUse, ISpectrumControls* spectrumControls,
                      IOscilloscopeControls* oscilloscopeControls)
    : viewModePill (viewModeItems, ThemeColours::accent)
    , channelModePill (channelModeItems, ThemeColours::accent)
    , primaryPill ("MID", ThemeColours::primaryTrace, pillFontHeight)
    , secondaryPill ("SIDE", ThemeColours::secondaryTrace, pillFontHeight)
    , referencePill ("REF", ThemeColours::accent, pillFontHeight)
    , ghostPill ("GHOST", ThemeColours::refPrimaryTrace, pillFontHeight)
    , freezePill ("FREEZE", ThemeColours::accent, pillFontHeight)
    , holdPill ("HOLD", ThemeColours::accent, pillFontHeight)
    , saveTargetPill ("SAVE", ThemeColours::accent, pillFontHeight)
    , loadTargetPill ("LOAD", ThemeColours::accent, pillFontHeight)
    , targetPill ("TARGET", ThemeColours::accent, pillFontHeight)
    , verticalScalePill (verticalScaleItems, ThemeColours::accent)
    , timeDivisionPill (timeDivisionItems, ThemeColours::accent)
    , spectralPill ("SPECTRAL", ThemeColours::primaryTrace, pillFontHeight)
    , lufsPill ("LUFS", ThemeColours::accent, pillFontHeight)
    , stereoPill ("STEREO", ThemeColours::primaryTrace, pillFontHeight)
    , processor (processorToUse)
    , spectrum (spectrumControls)
    , oscilloscope (oscilloscopeControls)
{
    // The selection is set before onChange is assigned, so this initial choice reaches neither
    // setViewMode nor onViewModeChanged.
    viewModePill.setIconSvg (barsIcon(), iconSizePx);
    viewModePill.setSelectedIndex (0);
    viewModePill.onChange = [this] (int index)
    {
        // Any index other than 1 is treated as the spectrum.
        const auto oscilloscopeChosen = index == 1;
        setViewMode (oscilloscopeChosen ? 1 : 0);

        if (onViewModeChanged)
            onViewModeChanged (oscilloscopeChosen ? ViewMode::Oscilloscope : ViewMode::Spectrum);
    };
    addAndMakeVisible (viewModePill);
    addAndMakeVisible (dividers[afterViewDivider]);
    forwardClicks (referencePill);
    addAndMakeVisible (referencePill);

    channelModePill.setIconSvg (midSideIcon(), iconSizePx);
    channelModePill.setSelectedIndex (0);
    channelModePill.onChange = [this] (int index) { applyChannelMode (index); };
    addAndMakeVisible (channelModePill);

    setUpOutputPill (primaryPill, false);
    setUpOutputPill (secondaryPill, true);
    // The trace pills and both views start from the visibility stored in displayState, which
    // defaults to shown.
    applyStoredTraceVisibility();

    // Both output-enable parameters notify parameterChanged. The destructor removes these
    // listeners.
    processor.apvts.addParameterListener (ParamIds::outputPrimaryEnable, this);
    processor.apvts.addParameterListener (ParamIds::outputSecondaryEnable, this);

    // The ghost pill starts on, with no notification, so the views keep their own ghost setting
    // until a click or setSidechainAvailable.
    ghostPill.setToggleState (true, juce::dontSendNotification);
    forwardClicks (ghostPill);
    ghostPill.onClick = [this]
    {
        const auto visible = ghostPill.getToggleState();
        forEachView ([visible] (IVisualizerControls& view) { view.setGhostVisible (visible); });
    };
    addAndMakeVisible (ghostPill);

    for (auto* pill : {&lufsPill, &stereoPill})
    {
        pill->setIconSvg (dotIcon(), dotIconSizePx);
        forwardClicks (*pill);
        addAndMakeVisible (*pill);
    }

    for (auto index :
         {afterChannelsDivider, afterGhostDivider, beforeHoldDivider, beforeLoadDivider, beforeScopeDivider})
        addAndMakeVisible (dividers[(size_t) index]);

    freezePill.setIconSvg (asteriskIcon(), iconSizePx);
    forwardClicks (freezePill);
    freezePill.onClick = [this]
    {
        const auto frozen = freezePill.getToggleState();
        forEachView ([frozen] (IVisualizerControls& view) { view.setFrozen (frozen); });
    };
    addAndMakeVisible (freezePill);

    holdPill.setIconSvg (lockIcon(), iconSizePx);
    forwardClicks (holdPill);
    holdPill.onClick = [this]
    {
        const auto held = holdPill.getToggleState();

        if (spectrum != nullptr)
            spectrum->setHoldEnabled (held);

        // SAVE is usable only while hold is on, since it saves the held peaks.
        saveTargetPill.setEnabled (held);
    };
    addAndMakeVisible (holdPill);

    saveTargetPill.setIconSvg (downloadIcon(), iconSizePx);
    makeMomentary (saveTargetPill);
    saveTargetPill.setEnabled (false);
    forwardClicks (saveTargetPill);
    saveTargetPill.onClick = [this]
    {
        if (spectrum != nullptr)
            spectrum->saveTargetCurve();
    };
    addAndMakeVisible (saveTargetPill);

    loadTargetPill.setIconSvg (folderIcon(), iconSizePx);
    makeMomentary (loadTargetPill);
    forwardClicks (loadTargetPill);
    loadTargetPill.onClick = [this]
    {
        if (spectrum == nullptr)
            return;

        // The file dialog finishes later; the bar may be gone by then.
        spectrum->loadTargetCurve (
            [safeThis = juce::Component::SafePointer<FooterBar> (this)] (bool loaded)
            {
                if (safeThis == nullptr || !loaded)
                    return;

                safeThis->targetPill.setEnabled (true);
                safeThis->targetPill.setToggleState (true, juce::dontSendNotification);

                if (safeThis->spectrum != nullptr)
                    safeThis->spectrum->setTargetVisible (true);
            });
    };
    addAndMakeVisible (loadTargetPill);

    targetPill.setIconSvg (targetIcon(), iconSizePx);
    targetPill.setEnabled (false);
    forwardClicks (targetPill);
    targetPill.onClick = [this]
    {
        if (spectrum != nullptr)
            spectrum->setTargetVisible (targetPill.getToggleState());
    };
    addAndMakeVisible (targetPill);

    // Index 1 is "0.75x" and index 2 in the time division is "1/4". Both are chosen before their
    // onChange handlers exist, so they are neither sent to the oscilloscope nor stored.
    verticalScalePill.setSelectedIndex (1);
    verticalScalePill.onChange = [this] (int index)
    {
        // The index is checked against verticalScaleValues before use. It is written to
        // displayState even when no oscilloscope is present or the index is out of range.
        if (oscilloscope != nullptr && juce::isPositiveAndBelow (index, (int) std::size (verticalScaleValues)))
            oscilloscope->setVerticalScale (verticalScaleValues[index]);

        // A null UndoManager makes these displayState writes non-undoable.
        processor.displayState.setProperty (StateIds::vScale, index, nullptr);
    };
    addAndMakeVisible (verticalScalePill);

    timeDivisionPill.setSelectedIndex (2);
    timeDivisionPill.onChange = [this] (int index)
    {
        if (oscilloscope != nullptr && juce::isPositiveAndBelow (index, timeDivisionItems.size()))
            oscilloscope->setTimeDivision (index);

        processor.displayState.setProperty (StateIds::timeDivision, index, nullptr);
    };
    addAndMakeVisible (timeDivisionPill);

    spectralPill.setIconSvg (dotIcon(), dotIconSizePx);
    forwardClicks (spectralPill);
    spectralPill.onClick = [this]
    {
        if (oscilloscope != nullptr)
            oscilloscope->setSpectralColouring (spectralPill.getToggleState());

        processor.displayState.setProperty (StateIds::spectralColoring, spectralPill.getToggleState(), nullptr);
    };
    addAndMakeVisible (spectralPill);

    // Applies theme colours and the spectrum-mode visibility before the first layout. The timer
    // then keeps the output pills in step with the parameters.
    refreshColours();
    updateControlVisibility();
    startTimer (outputEnablePollMs);
}

FooterBar::~FooterBar()
{
    // The timer stops and the parameter listeners are removed first, so neither can call into
    // members being destroyed. The control listeners are removed only if setHintManager added
    // them.
    stopTimer();
    processor.apvts.removeParameterListener (ParamIds::outputPrimaryEnable, this);
    processor.apvts.removeParameterListener (ParamIds::outputSecondaryEnable, this);
    hoverHint.reset();

    if (listeningToControls)
        for (auto* control : hintedControls())
            control->removeMouseListener (this);
}

void FooterBar::setUpOutputPill (ToggleButton& pill, bool secondary)
{
    pill.setIconSvg (speakerIcon(), iconSizePx);
    pill.setAltIconSvg (speakerMutedIcon());
    // In split-click mode the pill has an icon zone outputZoneWidthPx wide. A click there, or a
    // modified click, flips the output-enable parameter. A plain click runs onClick, which shows
    // or hides the trace.
    pill.splitClickMode = true;
    pill.setClickingTogglesState (false);
    pill.iconZoneEnabled = true;
    pill.zoneWidthPx = outputZoneWidthPx;

    // Chooses which displayState key stores this pill's trace visibility, so the visibility
    // survives through the state.
    const auto& key = secondary ? StateIds::secondaryVisible : StateIds::primaryVisible;

    pill.onClick = [this, &pill, secondary, key]
    {
        const auto visible = pill.getToggleState();
        forEachView (
            [visible, secondary] (IVisualizerControls& view)
            {
                if (secondary)
                    view.setSecondaryVisible (visible);
                else
                    view.setPrimaryVisible (visible);
            });
        processor.displayState.setProperty (key, visible, nullptr);
    };
    pill.onIconZoneClick = [this, secondary] { toggleOutputEnable (secondary); };
    pill.onModifiedClick = [this, secondary] { toggleOutputEnable (secondary); };

    const auto enabled = isOn (
        processor.apvts.getParameter (secondary ? ParamIds::outputSecondaryEnable : ParamIds::outputPrimaryEnable));
    (secondary ? secondaryOutputEnabled : primaryOutputEnabled).store (enabled, std::memory_order_relaxed);
    pill.setAudioEnabled (enabled);
    addAndMakeVisible (pill);
}

void FooterBar::applyStoredTraceVisibility()
{
    const auto primary = (bool) processor.displayState.getProperty (StateIds::primaryVisible, true);
    const auto secondary = (bool) processor.displayState.getProperty (StateIds::secondaryVisible, true);
    primaryPill.setToggleState (primary, juce::dontSendNotification);
    secondaryPill.setToggleState (secondary, juce::dontSendNotification);

    forEachView (
        [primary, secondary] (IVisualizerControls& view)
        {
            view.setPrimaryVisible (primary);
            view.setSecondaryVisible (secondary);
        });
}

// Each action runs on the spectrum first, then the oscilloscope. A null view is skipped, so
// callers need no null checks of their own.
void FooterBar::forEachView (const std::function<void (IVisualizerControls&)>& action)
{
    if (spectrum != nullptr)
        action (*spectrum);

    if (oscilloscope != nullptr)
        action (*oscilloscope);
}

void FooterBar::setViewMode (int mode)
{
    // Anything other than 1 becomes 0 (spectrum). When the result matches the current mode,
    // nothing is redone.
    mode = mode == 1 ? 1 : 0;

    if (mode == viewMode)
        return;

    viewMode = mode;
    viewModePill.setSelectedIndex (mode);
    viewModePill.setIconSvg (mode == 1 ? waveIcon() : barsIcon(), iconSizePx);

    const auto scaleIndex = verticalScalePill.getSelectedIndex();

    // On switching to the oscilloscope, the currently selected vertical scale is reapplied,
    // guarded by the size of verticalScaleValues.
    if (mode == 1 && oscilloscope != nullptr &&
        juce::isPositiveAndBelow (scaleIndex, (int) std::size (verticalScaleValues)))
        oscilloscope->setVerticalScale (verticalScaleValues[scaleIndex]);

    updateControlVisibility();
    // The flex row is built differently per mode, so a mode change needs a fresh layout, not just
    // a visibility change.
    resized();
}

void FooterBar::applyChannelMode (int mode)
{
    // A mode outside 0..2 (a restored state from elsewhere) runs as mid/side, so it is labelled so.
    const auto effectiveMode = (mode == 1 || mode == 2) ? mode : 0;

    struct Labels
    {
        const char* primary;
        const char* secondary;
        const juce::String& (*icon)();
    };

    static constexpr Labels labels[]{
        {"MID", "SIDE", midSideIcon}, {"LEFT", "RIGHT", leftRightIcon}, {"TRANS", "TONAL", transientIcon}};
    // The table is indexed by the effective mode, so labels[effectiveMode] stays in bounds. For
    // example, mode 7 runs as 0 and shows MID / SIDE with the mid/side icon.
    const auto& chosen = labels[effectiveMode];

    primaryPill.setButtonText (chosen.primary);
    secondaryPill.setButtonText (chosen.secondary);
    channelModePill.setIconSvg (chosen.icon(), iconSizePx);

    // The views and onChannelModeChanged receive mode as passed in. The DSP and displayState
    // receive the effective mode.
    forEachView ([mode] (IVisualizerControls& view) { view.setChannelMode (mode); });
    processor.dsp.setChannelMode (effectiveMode);
    processor.displayState.setProperty (StateIds::channelMode, effectiveMode, nullptr);

    if (onChannelModeChanged)
        onChannelModeChanged (mode);
}

void FooterBar::setHintManager (HintManager* manager)
{
    hintManager = manager;

    // The listener flag makes later calls only swap the manager, so no control gets this bar
    // registered twice.
    if (listeningToControls)
        return;

    listeningToControls = true;

    // false registers on each control alone, not its children. Events reaching the bar therefore
    // name the control itself as eventComponent.
    for (auto* control : hintedControls())
        control->addMouseListener (this, false);
}

juce::Array<juce::Component*> FooterBar::hintedControls()
{
    // The destructor uses this same list to remove the listeners, so a control added here is added
    // and removed alike.
    return {&viewModePill,     &channelModePill, &primaryPill,    &secondaryPill,  &referencePill, &ghostPill,
            &freezePill,       &holdPill,        &saveTargetPill, &loadTargetPill, &targetPill,    &verticalScalePill,
            &timeDivisionPill, &spectralPill,    &lufsPill,       &stereoPill};
}

void FooterBar::refreshColours()
{
    // Reads ThemeColours again on each call, so calling this after those values change recolours
    // every pill.
    for (auto* pill : {&viewModePill, &channelModePill, &verticalScalePill, &timeDivisionPill})
        pill->colour = ThemeColours::accent;

    for (auto* pill :
         {&referencePill, &freezePill, &holdPill, &saveTargetPill, &loadTargetPill, &targetPill, &lufsPill})
        pill->colour = ThemeColours::accent;

    for (auto* pill : {&primaryPill, &spectralPill, &stereoPill})
        pill->colour = ThemeColours::primaryTrace;

    secondaryPill.colour = ThemeColours::secondaryTrace;
    ghostPill.colour = ThemeColours::refPrimaryTrace;

    for (auto* control : hintedControls())
        control->repaint();

    repaint();
}

void FooterBar::setSidechainAvailable (bool available)
{
    referencePill.setEnabled (available);
    ghostPill.setEnabled (available);
    referencePill.repaint();
    ghostPill.repaint();

    // The ghost pill keeps its toggle state while disabled. The views are shown the ghost only
    // when a sidechain is present and the pill is on, so it comes back with the sidechain.
    const auto ghostVisible = available && ghostPill.getToggleState();
    forEachView ([ghostVisible] (IVisualizerControls& view) { view.setGhostVisible (ghostVisible); });
}

void FooterBar::setReferenceState (bool on)
{
    referencePill.setToggleState (on, juce::dontSendNotification);
}

void FooterBar::toggleOutputEnable (bool secondary)
{
    auto* parameter =
        processor.apvts.getParameter (secondary ? ParamIds::outputSecondaryEnable : ParamIds::outputPrimaryEnable);

    if (parameter == nullptr)
        return;

    // The value is flipped around the same 0.5 threshold as isOn. setValueNotifyingHost informs
    // the host and listeners, and the change returns to the pill through parameterChanged and the
    // timer.
    parameter->setValueNotifyingHost (parameter->getValue() >= 0.5f ? 0.0f : 1.0f);
}

void FooterBar::parameterChanged (const juce::String& parameterID, float newValue)
{
    // No message is posted from here: posting locks and can allocate, and this may be the audio
    // thread. Comparing with a char literal allocates nothing.
    const auto enabled = newValue >= 0.5f;

    // Relaxed atomics are enough here because each flag is read and written as a standalone value,
    // with no other data ordered around it.
    if (parameterID == ParamIds::outputPrimaryEnable)
        primaryOutputEnabled.store (enabled, std::memory_order_relaxed);
    else if (parameterID == ParamIds::outputSecondaryEnable)
        secondaryOutputEnabled.store (enabled, std::memory_order_relaxed);
}

// Runs on the message thread from the timer. A change takes at most outputEnablePollMs to appear
// on a pill.
void FooterBar::applyPendingOutputEnables()
{
    primaryPill.setAudioEnabled (primaryOutputEnabled.load (std::memory_order_relaxed));
    secondaryPill.setAudioEnabled (secondaryOutputEnabled.load (std::memory_order_relaxed));
}

void FooterBar::timerCallback()
{
    applyPendingOutputEnables();
}

void FooterBar::updateControlVisibility()
{
    // Anything other than 1 counts as spectrum. The hold and target group and the oscilloscope
    // group are shown in exclusive pairs.
    const auto spectrumMode = viewMode != 1;

    for (auto* c : std::initializer_list<juce::Component*>{&dividers[beforeHoldDivider], &holdPill, &saveTargetPill,
                                                           &dividers[beforeLoadDivider], &loadTargetPill, &targetPill})
        c->setVisible (spectrumMode);

    for (auto* c : std::initializer_list<juce::Component*>{&dividers[beforeScopeDivider], &verticalScalePill,
                                                           &timeDivisionPill, &spectralPill})
        c->setVisible (!spectrumMode);
}

void FooterBar::paint (juce::Graphics& g)
{
    g.fillAll (ThemeColours::background);

    // A zero-width bar skips the hairlines. The background fill has already run.
    if (getWidth() <= 0)
        return;

    g.setColour (ColourOps::withAlpha (ThemeColours::border, edgeLineAlpha));
    g.fillRect (0, 0, getWidth(), 1);
    // Hairlines run along the top and bottom edges, in the border colour at alpha 0x4c.
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
}

void FooterBar::resized()
{
    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.flexWrap = juce::FlexBox::Wrap::noWrap;
    row.alignContent = juce::FlexBox::AlignContent::stretch;
    row.alignItems = juce::FlexBox::AlignItems::center;
    row.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    const auto item = [&row] (juce::Component& c, int widthPx)
    {
        // Each item keeps its fixed width unless the row is too narrow (flex grow 0, shrink 1). In
        // that case the pills and gaps shrink together instead of overflowing.
        row.items.add (
            juce::FlexItem (c).withWidth ((float) widthPx).withHeight ((float) itemHeightPx).withFlex (0.0f, 1.0f));
    };
    const auto gap = [&row]
    { row.items.add (juce::FlexItem ((float) gapPx, (float) itemHeightPx).withFlex (0.0f, 1.0f)); };
    const auto divider = [&] (Divider d)
    {
        item (dividers[(size_t) d], dividerWidthPx);
        gap();
    };

    item (viewModePill, dropdownWidthPx);
    gap();
    divider (afterViewDivider);
    item (channelModePill, dropdownWidthPx);
    gap();
    item (primaryPill, outputPillWidthPx);
    gap();
    item (secondaryPill, outputPillWidthPx);
    gap();
    divider (afterChannelsDivider);
    item (referencePill, narrowPillWidthPx);
    gap();
    item (ghostPill, narrowPillWidthPx);
    gap();
    divider (afterGhostDivider);
    item (freezePill, widePillWidthPx);
    gap();

    // Only the current mode's group is added to the row. The hidden group takes no space. In
    // spectrum mode the fixed widths add up to 1118 px, and in oscilloscope mode to 1018 px.
    if (viewMode != 1)
    {
        divider (beforeHoldDivider);
        item (holdPill, widePillWidthPx);
        gap();
        item (saveTargetPill, narrowPillWidthPx);
        gap();
        divider (beforeLoadDivider);
        item (loadTargetPill, narrowPillWidthPx);
        gap();
        item (targetPill, widePillWidthPx);
    }
    else
    {
        divider (beforeScopeDivider);
        item (verticalScalePill, narrowPillWidthPx);
        gap();
        item (timeDivisionPill, narrowPillWidthPx);
        gap();
        item (spectralPill, widePillWidthPx);
        gap();
    }

    // The only growing item. It takes all spare width, which pins LUFS and STEREO to the right
    // end.
    row.items.add (juce::FlexItem ((float) 0, (float) itemHeightPx).withFlex (1.0f));
    item (lufsPill, narrowPillWidthPx);
    gap();
    item (stereoPill, widePillWidthPx);

    row.performLayout (getLocalBounds());
    repaint();
}

void FooterBar::pushHint (const juce::String& key, const juce::String& description)
{
    // Callers check hintManager for null before reaching here. The new handle replaces any hint
    // held in hoverHint.
    hoverHint = hintManager->pushHint (key, description);
}

juce::String FooterBar::clickHintKey (int action, bool shifted) const
{
    // A set shortcutKeyName lookup takes precedence. Otherwise the default key code at the
    // action's index is named. A result of "X", shifted, gives "CLICK | KEY Shift+X". An empty
    // name gives plain "CLICK".
    const auto name = shortcutKeyName ? shortcutKeyName (action)
                                      : ShortcutMap::getKeyName (ShortcutMap::getDefaultKeyCodes()[action]);

    if (name.isEmpty())
        return "CLICK";

    return "CLICK | KEY " + juce::String (shifted ? "Shift+" : "") + name;
}

void FooterBar::updateZoneHint (juce::Component* component, int x)
{
    // For an 85 px pill the split falls at 0.4 x 85 = 34 px. x = 20 gives zone 0 (mute) and x = 50
    // gives zone 1 (show/hide).
    const auto zone = (float) x >= displayZoneFraction * (float) component->getWidth() ? 1 : 0;

    // Within one zone, mouse moves push nothing, so a new hint is pushed only on a zone change or
    // a different pill.
    if (component == lastZoneComponent && zone == lastZone)
        return;

    lastZoneComponent = component;
    lastZone = zone;

    // Both zones use the same shortcut action. The mute hint shows it with Shift, and the
    // show/hide hint shows it without.
    const int action = component == &secondaryPill ? ShortcutMap::secondaryIndex : ShortcutMap::primaryIndex;

    if (zone == 1)
        pushHint (clickHintKey (action, false), "Show / hide display");
    else
        pushHint (clickHintKey (action, true), "Mute / unmute audio");
}

void FooterBar::mouseEnter (const juce::MouseEvent& e)
{
    auto* source = e.eventComponent;

    if (hintManager == nullptr || source == this || source == nullptr)
        return;

    if (source == &primaryPill || source == &secondaryPill)
    {
        // The output pills give a hint that depends on the pointer's zone, so they skip the fixed
        // table and follow mouseMove.
        updateZoneHint (source, e.getEventRelativeTo (source).x);
        return;
    }

    const auto fixed = [&]() -> FixedHint
    {
        if (source == &viewModePill)
            return {clickHintKey (ShortcutMap::viewModeIndex), "Spectrum  |  Oscilloscope"};
        if (source == &referencePill)
            return {clickHintKey (ShortcutMap::referenceIndex), "Reference overlay (sidechain required)"};
        if (source == &ghostPill)
            return {clickHintKey (ShortcutMap::ghostIndex), "Show / hide ghost spectrum"};
        if (source == &channelModePill)
            return {clickHintKey (ShortcutMap::cycleModeIndex), "M/S  |  L/R  |  Transient"};
        if (source == &freezePill)
            return {clickHintKey (ShortcutMap::freezeIndex), "Freeze / resume display"};
        if (source == &holdPill)
            return {clickHintKey (ShortcutMap::holdIndex), "Infinite peak hold"};
        // SAVE's hint depends on whether hold has enabled it. When disabled, it points to HOLD.
        if (source == &saveTargetPill)
            return saveTargetPill.isEnabled() ? FixedHint{"CLICK", "Save peak hold as target curve"}
                                              : FixedHint{"HOLD", "Enable HOLD to capture peaks"};
        if (source == &loadTargetPill)
            return {"CLICK", "Load target curve from file"};
        if (source == &targetPill)
            return {clickHintKey (ShortcutMap::targetIndex), "Show / hide target curve"};
        if (source == &stereoPill)
            return {"CLICK", "Stereo metering panel"};
        if (source == &lufsPill)
            return {"CLICK", "LUFS loudness meter  |  maximize coach"};
        if (source == &verticalScalePill)
            return {"CLICK", "Vertical amplitude scale"};
        if (source == &timeDivisionPill)
            return {"CLICK", "Time division (musical)"};
        if (source == &spectralPill)
            return {clickHintKey (ShortcutMap::spectralColourIndex), "Spectral coloring on waveform"};
        return {{}, nullptr};
    }();

    // A source outside the table yields a null description and no hint.
    if (fixed.description != nullptr)
        pushHint (fixed.key, fixed.description);
}

void FooterBar::mouseMove (const juce::MouseEvent& e)
{
    auto* source = e.eventComponent;

    if (hintManager == nullptr || source == this)
        return;

    // Only the two output pills change their hint as the pointer moves across them. All other
    // controls keep their enter hint.
    if (source == &primaryPill || source == &secondaryPill)
        updateZoneHint (source, e.getEventRelativeTo (source).x);
}

void FooterBar::mouseExit (const juce::MouseEvent& e)
{
    if (hintManager == nullptr || e.eventComponent == this)
        return;

    // Clearing the last zone as well makes the next entry push a fresh hint, even into the same
    // pill and zone.
    hoverHint.reset();
    lastZoneComponent = nullptr;
    lastZone = -1;
}

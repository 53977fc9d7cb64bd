/*
 * Edits the spectrum display settings, theme, UI scale, brightness, reference lines, system
 * choices and shortcut keys, applying each change as soon as a control moves. The constructor
 * copies the settings into a snapshot. Cancel puts the snapshot back, Save writes the spectrum
 * settings, theme and keys to the settings file, and Reset writes defaults. Reset also records in
 * beforeReset what it overwrote, both in memory and in the file, so that a later Cancel can undo
 * it value by value. Controls are grouped per tab by getTabComponents, which drives both their
 * creation and their visibility. Key capture arms a hook on the shortcut map, and stopKeyCapture
 * must clear that hook before the panel goes away.
 */
#include "editor/PreferencePanel.h"

#include "editor/ShortcutMap.h"
#include "engine/ParameterLayout.h"
#include "services/SettingsStore.h"
#include "ui/MonoFonts.h"
#include "ui/ThemeColours.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
    constexpr int marginPx = 8;
    constexpr int rightSparePx = 8;
    constexpr int titleHeightPx = 30;
    constexpr int titleGapPx = 4;
    constexpr int tabRowHeightPx = 28;
    constexpr int tabRowGapPx = 8;
    constexpr int rowHeightPx = 30;
    constexpr int rowGapPx = 4;
    constexpr int labelWidthPx = 120;
    constexpr int swatchGapPx = 4;
    constexpr int refLineRowGapPx = 8;
    constexpr int refLineToggleWidthPx = 64;
    constexpr int refLineSwatchWidthPx = 34;
    constexpr int refLineSliderWidthPx = 180;
    constexpr int refLineInnerGapPx = 8;
    constexpr int bottomRowHeightPx = 30;
    // Room left under the key list's viewport so that it ends above the Save, Cancel and Reset
    // row, which is pinned to the bottom.
    constexpr int bottomReservePx = 38;
    constexpr int saveWidthPx = 74;
    constexpr int cancelWidthPx = 74;
    constexpr int bottomGapPx = 4;
    // Vertical distance between key rows inside the scrolled list: one row height plus its gap.
    constexpr int keyRowPitchPx = 34;
    // Fixed height of the scrolled key list; the viewport scrolls whenever it is shorter than
    // this.
    constexpr int keyListHeightPx = 574;
    constexpr float pillFontHeight = 14.0f;
    constexpr float labelFontHeight = 14.0f;
    // Transient length that Reset asks for; setTransientLength snaps it to the parameter's legal
    // range.
    constexpr float resetTransientLengthMs = 2.0f;

    // Indexed by the tab constants; the pill captions come from here in the same order as the
    // tabs.
    const char* const tabNames[PreferencePanel::numTabs]{"Look", "Spectrum", "Ref Lines", "System", "Keys"};
    // Index order matches the switch in buildLookTab: 0 primary, 1 secondary, 2 reference primary,
    // 3 reference secondary.
    const char* const traceCaptions[PreferencePanel::numTraceColours]{"Prim", "Sec", "Ref P", "Ref S"};
    // Toggle caption for each reference line, in line index order.
    const char* const refLineTexts[PreferencePanel::numReferenceLines]{"0", "+3", "+4.5", "+6"};

    // The label and ARGB colour that Reset gives each reference line.
    struct DefaultLine
    {
        const char* label;
        juce::uint32 colour;
    };

    const DefaultLine defaultLines[PreferencePanel::numReferenceLines]{
        {"Flat", 0xff888888}, {"Pink", 0xff44aa88}, {"Beige", 0xff8844aa}, {"Brown", 0xffaa4444}};
    // Anchor level that Reset gives every reference line.
    constexpr float defaultLineAnchorDb = -30.0f;

    // The range is set before the value, so the value is clamped and snapped to the new range. The
    // value is set without notification, so configuring a slider fires no change callback.
    void setUpSlider (juce::Slider& slider, double minimum, double maximum, double step, int textBoxWidth,
                      int textBoxHeight, const juce::String& suffix, double value)
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, textBoxWidth, textBoxHeight);
        slider.setRange (minimum, maximum, step);
        slider.setTextValueSuffix (suffix);
        slider.setValue (value, juce::dontSendNotification);
    }

    void setUpLabel (juce::Label& label, const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centredRight);
    }

    // Background of a key button with no conflict. It is worked out from the current theme on each
    // call, so a theme change shows once the colours are set again.
    juce::Colour plainKeyColour()
    {
        return ThemeColours::surface.brighter (0.15f);
    }

    // Every property of the settings file as strings. Without a file the result is empty, so every
    // key reads as absent.
    juce::StringPairArray readStoredValues()
    {
        auto file = openSettings();
        return file != nullptr ? file->getAllProperties() : juce::StringPairArray();
    }

    // Tells an absent key (nullopt) apart from a key stored with an empty value; indexing the
    // array alone gives an empty string in both cases.
    std::optional<juce::String> storedValueOf (const juce::StringPairArray& values, const juce::String& key)
    {
        if (values.containsKey (key))
            return values[key];

        return std::nullopt;
    }
} // namespace

// The highlight brightens only an unarmed button, so the armed capture colour stays steady under
// the mouse. The pressed-state argument is ignored.
void PreferencePanel::KeyButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const bool on = getToggleState();
    auto background = findColour (on ? buttonOnColourId : buttonColourId);

    if (highlighted && !on)
        background = background.brighter (0.1f);

    g.setColour (background);
    g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 4.0f);
    g.setColour (findColour (on ? textColourOnId : textColourOffId));
    g.setFont (makeMonoBoldFont (14.0f));
    g.drawFittedText (getButtonText(), getLocalBounds(), juce::Justification::centred, 1);
}

// The capture callback sees the key first. When it takes the key, the button's own key handling
// never sees it.
bool PreferencePanel::KeyButton::keyPressed (const juce::KeyPress& key)
{
    if (onCaptureKey && onCaptureKey (key))
        return true;

    return juce::TextButton::keyPressed (key);
}

// Escape and Return are reported as unhandled, so they travel on to the components above instead
// of being used by the text field.
bool PreferencePanel::LabelEditor::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress (juce::KeyPress::escapeKey) || key == juce::KeyPress (juce::KeyPress::returnKey))
        return false;

    return juce::TextEditor::keyPressed (key);
}

// Returning the caret to the start scrolls a long label back to its beginning, as showLabel does.
void PreferencePanel::LabelEditor::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);

    // The edit ends when the focus goes elsewhere in the window. When the window itself loses the
    // focus, JUCE gives it back to this field later and typing goes on where the caret was.
    if (auto* peer = getPeer(); peer != nullptr && peer->isFocused())
        setCaretPosition (0);
}

// Used at construction, on Cancel and on Reset. It sends no change message, so onTextChange does
// not fire and callers write the label to the settings themselves.
void PreferencePanel::LabelEditor::showLabel (const juce::String& label)
{
    // setText leaves the caret at the end, as it always is in an empty field, which scrolls a long
    // label to its end.
    setText (label, false);
    setCaretPosition (0);
}

// Everything is read into the snapshot before any control is built, so Cancel returns exactly to
// the state the panel opened with.
PreferencePanel::PreferencePanel (ISpectrumDisplaySettings& settingsToEdit,
                                  juce::AudioProcessorValueTreeState& parameterState,
                                  IOscilloscopeControls* oscilloscopeControls, std::function<void()> themeChanged)
    : settings (settingsToEdit)
    , parameters (parameterState)
    , oscilloscope (oscilloscopeControls)
{
    snapshot.minDb = settings.getMinDb();
    snapshot.maxDb = settings.getMaxDb();
    snapshot.minFrequency = settings.getMinFrequency();
    snapshot.maxFrequency = settings.getMaxFrequency();
    snapshot.primaryColour = settings.getPrimaryColour();
    snapshot.secondaryColour = settings.getSecondaryColour();
    snapshot.refPrimaryColour = settings.getRefPrimaryColour();
    snapshot.refSecondaryColour = settings.getRefSecondaryColour();
    snapshot.smoothing = settings.getSmoothing();
    snapshot.theme = ThemeColours::currentTheme;

    // Without a transient length parameter, the snapshot's field keeps its initial value.
    if (auto* transient = parameters.getParameter (ParamIds::transientLength))
        snapshot.transientLengthMs = transient->convertFrom0to1 (transient->getValue());

    snapshot.solidFill = settings.getSolidFill();
    // With an oscilloscope its live state counts; otherwise the stored choice is used.
    snapshot.splitView = oscilloscope != nullptr ? oscilloscope->isSplitView() : loadSplitView();
    snapshot.frequencyScale = settings.getFrequencyScale();

    for (int i = 0; i < numReferenceLines; ++i)
    {
        auto& line = snapshot.referenceLines[(size_t) i];
        line.anchorDb = settings.getLineAnchorDb (i);
        line.colour = settings.getLineColour (i).getARGB();
        line.label = settings.getLineLabel (i);
        line.enabled = settings.isLineEnabled (i);
    }

    // The panel's working key codes start as the defaults until loadKeyCodes copies in the map's
    // codes.
    std::copy (std::begin (ShortcutMap::getDefaultKeyCodes()), std::end (ShortcutMap::getDefaultKeyCodes()),
               std::begin (keyCodes));

    setOpaque (true);
    buildLookTab();
    buildSpectrumTab();
    buildRefLinesTab();
    buildSystemTab();
    buildKeysTab();
    // The pills must exist before updateTabVisibility and applyControlColours, because resized and
    // the colour pass both dereference them.
    buildPills();
    onThemeChanged = std::move (themeChanged);

    updateTabVisibility();
    applyControlColours();
}

// The hook is cleared only while a row is armed, because stopKeyCapture clears it in every other
// case.
PreferencePanel::~PreferencePanel()
{
    // The capture hook points at this panel; the editor may delete an open panel mid-capture.
    if (shortcutMap != nullptr && captureIndex >= 0)
        shortcutMap->captureHook = nullptr;

    // The attachment, which listens to both the slider and the parameter, is removed first, while
    // the slider still exists.
    transientAttachment.reset();
}

// Theme, scale, colour, solid fill, brightness and split view controls. The theme and colours take
// effect at once but are written to the file only by Save or Reset, while scale, brightness and
// split view are written immediately.
void PreferencePanel::buildLookTab()
{
    setUpLabel (themeLabel, "Theme");
    // Items are numbered from 1, and itemIdForTheme and themeForItemId translate between item ids
    // and theme values.
    themeBox.addItemList ({"Balanced", "Dark", "Light"}, 1);
    themeBox.setSelectedId (itemIdForTheme (ThemeColours::currentTheme), juce::dontSendNotification);
    themeBox.onChange = [this]
    {
        applyTheme (themeForItemId (themeBox.getSelectedId()));
        applyControlColours();
        repaint();

        if (onThemeChanged)
            onThemeChanged();
    };

    setUpLabel (scaleLabel, "UI Scale");
    scaleBox.addItemList ({"75%", "100%", "125%", "150%"}, 1);
    // The stored scale falls back to 1.0 and is mapped to the nearest menu item.
    scaleBox.setSelectedId (itemIdForScale (loadUiScale (1.0f)), juce::dontSendNotification);
    scaleBox.onChange = [this]
    {
        // A choice made after a Reset is the user's own, so a later Cancel leaves it in place
        // instead of restoring the value from before the Reset.
        keepAfterReset (&BeforeReset::uiScale, SettingsKeys::uiScale);

        setUiScale (scaleForItemId (scaleBox.getSelectedId()));
    };

    setUpLabel (coloursLabel, "Colours");
    const juce::Colour traceColours[numTraceColours]{snapshot.primaryColour, snapshot.secondaryColour,
                                                     snapshot.refPrimaryColour, snapshot.refSecondaryColour};

    for (int i = 0; i < numTraceColours; ++i)
    {
        auto& swatch = traceSwatches[(size_t) i];
        swatch.label = traceCaptions[i];
        swatch.colour = traceColours[i];
        // Each swatch captures its own index; the default branch covers index 3, the reference
        // secondary colour.
        swatch.onColourChanged = [this, i] (juce::Colour c)
        {
            switch (i)
            {
            case 0:
                settings.setPrimaryColour (c);
                break;
            case 1:
                settings.setSecondaryColour (c);
                break;
            case 2:
                settings.setRefPrimaryColour (c);
                break;
            default:
                settings.setRefSecondaryColour (c);
                break;
            }

            // Lets views that copy the trace colours pick up the new colour.
            if (onSettingsChanged)
                onSettingsChanged();
        };
    }

    setUpLabel (solidFillLabel, "Solid Fill");
    solidFillToggle.setToggleState (settings.getSolidFill(), juce::dontSendNotification);
    solidFillToggle.onClick = [this] { settings.setSolidFill (solidFillToggle.getToggleState()); };

    setUpLabel (brightnessLabel, "Brightness");
    setUpSlider (brightnessSlider, 0.0, 2.0, 0.01, 50, 20, {}, settings.getBrightness());
    brightnessSlider.onValueChange = [this]
    {
        keepAfterReset (&BeforeReset::brightness, SettingsKeys::displayBrightness);

        setBrightness ((float) brightnessSlider.getValue());
    };

    setUpLabel (splitViewLabel, "Split Scope");
    // Starts from the snapshot, which already took the oscilloscope's state or the stored one.
    splitViewToggle.setToggleState (snapshot.splitView, juce::dontSendNotification);
    splitViewToggle.onClick = [this]
    {
        const bool split = splitViewToggle.getToggleState();

        if (oscilloscope != nullptr)
            oscilloscope->setSplitView (split);

        // Written to the file at once, even when no oscilloscope is attached.
        saveSplitView (split);
    };

    // Added hidden; updateTabVisibility shows them when their tab is current.
    for (auto* c : getTabComponents (lookTab))
        addChildComponent (c);
}

void PreferencePanel::buildSpectrumTab()
{
    setUpLabel (smoothingLabel, "Smooth");
    // Smoothing values 0 to 3 map to item ids 1 to 4 through itemIdForSmoothing and
    // smoothingForItemId.
    smoothingBox.addItemList ({"Off", "1/3 Oct", "1/6 Oct", "1/12 Oct"}, 1);
    smoothingBox.setSelectedId (itemIdForSmoothing (snapshot.smoothing), juce::dontSendNotification);
    smoothingBox.onChange = [this] { settings.setSmoothing (smoothingForItemId (smoothingBox.getSelectedId())); };

    setUpLabel (frequencyScaleLabel, "Freq Scale");
    frequencyScaleBox.addItemList ({"Log", "Linear"}, 1);
    // A frequency scale of 1 means Linear (item 2); any other value shows Log (item 1).
    frequencyScaleBox.setSelectedId (snapshot.frequencyScale == 1 ? 2 : 1, juce::dontSendNotification);
    frequencyScaleBox.onChange = [this]
    { settings.setFrequencyScale (frequencyScaleBox.getSelectedId() == 2 ? 1 : 0); };

    setUpLabel (transientLabel, "Trans Len");
    setUpSlider (transientSlider, 0.1, 10.0, 0.1, 90, 24, " ms", snapshot.transientLengthMs);
    transientSlider.setNumDecimalPlacesToDisplay (1);

    // Without the parameter, the slider only shows the snapshot value and moves nothing.
    if (parameters.getParameter (ParamIds::transientLength) != nullptr)
    {
        transientAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            parameters, ParamIds::transientLength, transientSlider);
        transientSlider.setNumDecimalPlacesToDisplay (1);
    }

    // Both dB sliders share this callback and pass the pair, so the range is always set as a whole
    // from the two current values; the frequency pair works the same way.
    const auto onDbChange = [this]
    { settings.setDbRange ((float) minDbSlider.getValue(), (float) maxDbSlider.getValue()); };
    const auto onFrequencyChange = [this]
    { settings.setFrequencyRange ((float) minFrequencySlider.getValue(), (float) maxFrequencySlider.getValue()); };

    setUpLabel (minDbLabel, "Min dB");
    setUpSlider (minDbSlider, -120.0, -12.0, 1.0, 90, 24, {}, snapshot.minDb);
    minDbSlider.onValueChange = onDbChange;

    setUpLabel (maxDbLabel, "Max dB");
    setUpSlider (maxDbSlider, -24.0, 12.0, 1.0, 90, 24, {}, snapshot.maxDb);
    maxDbSlider.onValueChange = onDbChange;

    setUpLabel (minFrequencyLabel, "Min Hz");
    setUpSlider (minFrequencySlider, 10.0, 200.0, 1.0, 90, 24, " Hz", snapshot.minFrequency);
    minFrequencySlider.onValueChange = onFrequencyChange;

    setUpLabel (maxFrequencyLabel, "Max Hz");
    setUpSlider (maxFrequencySlider, 5000.0, 24000.0, 100.0, 90, 24, " Hz", snapshot.maxFrequency);
    maxFrequencySlider.onValueChange = onFrequencyChange;

    for (auto* c : getTabComponents (spectrumTab))
        addChildComponent (c);
}

// Each reference line gets a toggle, a colour swatch, a label field and an anchor slider. Each
// callback captures the line index and reads its own control back.
void PreferencePanel::buildRefLinesTab()
{
    for (int i = 0; i < numReferenceLines; ++i)
    {
        const auto& line = snapshot.referenceLines[(size_t) i];
        auto& toggle = refLineToggles[(size_t) i];
        auto& swatch = refLineSwatches[(size_t) i];
        auto& editor = refLineLabelEditors[(size_t) i];
        auto& slider = refLineSliders[(size_t) i];

        toggle.setButtonText (refLineTexts[i]);
        toggle.setToggleState (line.enabled, juce::dontSendNotification);
        toggle.onClick = [this, i] { settings.setLineEnabled (i, refLineToggles[(size_t) i].getToggleState()); };

        swatch.colour = juce::Colour (line.colour);
        swatch.onColourChanged = [this, i] (juce::Colour c) { settings.setLineColour (i, c); };

        editor.setMultiLine (false);
        editor.setReturnKeyStartsNewLine (false);
        // The label is shown before onTextChange is set, and showLabel sends no change message
        // anyway, so building the row writes nothing.
        editor.showLabel (line.label);
        // Every keystroke writes the label to the settings at once.
        editor.onTextChange = [this, i] { settings.setLineLabel (i, refLineLabelEditors[(size_t) i].getText()); };

        // Anchor range is -60 to +12 dB in 1 dB steps.
        setUpSlider (slider, -60.0, 12.0, 1.0, 54, 20, "dB", line.anchorDb);
        slider.onValueChange = [this, i]
        { settings.setLineAnchorDb (i, (float) refLineSliders[(size_t) i].getValue()); };

        addChildComponent (toggle);
        addChildComponent (swatch);
        addChildComponent (editor);
        addChildComponent (slider);
    }
}

void PreferencePanel::buildSystemTab()
{
    setUpLabel (analyticsLabel, "Analytics");
    analyticsBox.addItemList ({"Off", "On"}, 1);
    // Item 2 means On and item 1 means Off, in both system menus.
    analyticsBox.setSelectedId (getAnalyticsConsent() ? 2 : 1, juce::dontSendNotification);
    analyticsBox.onChange = [this]
    {
        keepAfterReset (&BeforeReset::analyticsConsent, SettingsKeys::analyticsConsent);

        // setAnalyticsChoice stores the consent immediately, not on Save.
        setAnalyticsChoice (analyticsBox.getSelectedId() == 2);
    };

    setUpLabel (shortcutsLabel, "Shortcuts");
    shortcutsBox.addItemList ({"Off", "On"}, 1);
    shortcutsBox.setSelectedId (loadKeyboardShortcutsEnabled() ? 2 : 1, juce::dontSendNotification);
    shortcutsBox.onChange = [this]
    {
        keepAfterReset (&BeforeReset::shortcutsEnabled, SettingsKeys::keyboardShortcutsEnabled);

        setShortcutsChoice (shortcutsBox.getSelectedId() == 2);
    };

    for (auto* c : getTabComponents (systemTab))
        addChildComponent (c);
}

// Each row's label and button live inside keyList, and only the viewport belongs to the tab, so
// hiding the viewport hides every row.
void PreferencePanel::buildKeysTab()
{
    for (int i = 0; i < numKeys; ++i)
    {
        auto& row = keyRows[(size_t) i];
        setUpLabel (row.actionLabel, ShortcutMap::getActionName (i));
        row.keyButton.setButtonText (getKeyName (keyCodes[i]));
        row.keyButton.onClick = [this, i] { startKeyCapture (i); };
        // Keys reach the shortcut map only while a row is armed and the map still holds a hook.
        // The result says whether the key was taken.
        row.keyButton.onCaptureKey = [this] (const juce::KeyPress& key)
        {
            return captureIndex >= 0 && shortcutMap != nullptr && shortcutMap->captureHook &&
                   shortcutMap->handleKeyPress (key);
        };
        keyList.addAndMakeVisible (row.actionLabel);
        keyList.addAndMakeVisible (row.keyButton);
    }

    // Passing false keeps ownership of keyList with the panel, so the viewport never deletes it.
    keyViewport.setViewedComponent (&keyList, false);
    // Vertical scroll bar only; rows are laid out at the content width.
    keyViewport.setScrollBarsShown (true, false);
    addChildComponent (keyViewport);
}

void PreferencePanel::buildPills()
{
    const auto pillColour = ThemeColours::textMuted;

    for (int i = 0; i < numTabs; ++i)
    {
        auto& pill = tabPills[(size_t) i];
        // All tab pills share one radio group, so selecting one clears the others.
        pill = std::make_unique<PillButton> (tabNames[i], pillColour, pillFontHeight);
        pill->setClickingTogglesState (true);
        pill->setRadioGroupId (tabRadioGroupId, juce::dontSendNotification);
        pill->onClick = [this, i] { showTab (i); };
        addAndMakeVisible (*pill);
    }

    // Look starts selected.
    tabPills[lookTab]->setToggleState (true, juce::dontSendNotification);

    savePill = std::make_unique<PillButton> ("Save", pillColour, pillFontHeight);
    cancelPill = std::make_unique<PillButton> ("Cancel", pillColour, pillFontHeight);
    resetPill = std::make_unique<PillButton> ("Reset", pillColour, pillFontHeight);

    // Save, Cancel and Reset toggle on click but share no radio group.
    for (auto* pill : {savePill.get(), cancelPill.get(), resetPill.get()})
    {
        pill->setClickingTogglesState (true);
        addAndMakeVisible (*pill);
    }

    savePill->onClick = [this] { save(); };
    cancelPill->onClick = [this] { cancel(); };
    resetPill->onClick = [this] { resetToDefaults(); };
}

// The only record of which controls belong to which tab; building and visibility both use it. An
// unknown tab gets an empty list.
juce::Array<juce::Component*> PreferencePanel::getTabComponents (int tab)
{
    switch (tab)
    {
    case lookTab:
        return {&themeLabel,       &themeBox,         &scaleLabel,       &scaleBox,         &coloursLabel,
                &traceSwatches[0], &traceSwatches[1], &traceSwatches[2], &traceSwatches[3], &solidFillLabel,
                &solidFillToggle,  &brightnessLabel,  &brightnessSlider, &splitViewLabel,   &splitViewToggle};
    case spectrumTab:
        return {&smoothingLabel,    &smoothingBox,       &frequencyScaleLabel, &frequencyScaleBox, &transientLabel,
                &transientSlider,   &minDbLabel,         &minDbSlider,         &maxDbLabel,        &maxDbSlider,
                &minFrequencyLabel, &minFrequencySlider, &maxFrequencyLabel,   &maxFrequencySlider};
    case refLinesTab:
    {
        juce::Array<juce::Component*> result;

        for (int i = 0; i < numReferenceLines; ++i)
            result.addArray (juce::Array<juce::Component*>{&refLineToggles[(size_t) i], &refLineSwatches[(size_t) i],
                                                           &refLineLabelEditors[(size_t) i],
                                                           &refLineSliders[(size_t) i]});

        return result;
    }
    case systemTab:
        return {&analyticsLabel, &analyticsBox, &shortcutsLabel, &shortcutsBox};
    case keysTab:
        return {&keyViewport};
    default:
        return {};
    }
}

// The index is clamped, so anything past the end selects the last tab and anything below 0 selects
// the first.
void PreferencePanel::showTab (int tab)
{
    currentTab = juce::jlimit (0, numTabs - 1, tab);

    // A capture armed on the Keys tab would otherwise take the next key typed on another tab.
    if (currentTab != keysTab)
        stopKeyCapture();

    updateTabVisibility();
}

// Every tab's controls are visited, so the controls of the previous tab are hidden. resized runs
// because the layout depends on currentTab.
void PreferencePanel::updateTabVisibility()
{
    for (int tab = 0; tab < numTabs; ++tab)
        for (auto* c : getTabComponents (tab))
            c->setVisible (tab == currentTab);

    resized();
    repaint();
}

// Reads the current ThemeColours on every call, so it is run after each theme change, at
// construction and on revert. Fonts are set here too.
void PreferencePanel::applyControlColours()
{
    const auto font = makeMonoFont (labelFontHeight);

    juce::Label* labels[]{&themeLabel,     &scaleLabel,        &coloursLabel,        &solidFillLabel, &brightnessLabel,
                          &splitViewLabel, &smoothingLabel,    &frequencyScaleLabel, &transientLabel, &minDbLabel,
                          &maxDbLabel,     &minFrequencyLabel, &maxFrequencyLabel,   &analyticsLabel, &shortcutsLabel};

    const auto styleLabel = [&font] (juce::Label& label)
    {
        label.setFont (font);
        label.setMinimumHorizontalScale (1.0f);
        label.setColour (juce::Label::textColourId, ThemeColours::textStrong);
    };

    for (auto* label : labels)
        styleLabel (*label);

    for (auto& row : keyRows)
        styleLabel (row.actionLabel);

    for (auto* box : {&themeBox, &scaleBox, &smoothingBox, &frequencyScaleBox, &analyticsBox, &shortcutsBox})
    {
        box->setColour (juce::ComboBox::textColourId, ThemeColours::textStrong);
        box->setColour (juce::ComboBox::backgroundColourId, ThemeColours::surface);
        box->setColour (juce::ComboBox::arrowColourId, ThemeColours::textStrong);
        // A default juce::Colour is fully transparent, so no outline is drawn.
        box->setColour (juce::ComboBox::outlineColourId, juce::Colour());
    }

    // Brightness too: a slider's value box is a label that copies its colours only when they are set.
    juce::Slider* sliders[]{&minDbSlider,       &maxDbSlider,      &minFrequencySlider, &maxFrequencySlider,
                            &transientSlider,   &brightnessSlider, &refLineSliders[0],  &refLineSliders[1],
                            &refLineSliders[2], &refLineSliders[3]};

    for (auto* slider : sliders)
    {
        slider->setColour (juce::Slider::textBoxTextColourId, ThemeColours::textStrong);
        slider->setColour (juce::Slider::textBoxBackgroundColourId, ThemeColours::surface);
        slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour());
    }

    for (auto& editor : refLineLabelEditors)
    {
        editor.setColour (juce::TextEditor::textColourId, ThemeColours::textStrong);
        editor.setColour (juce::TextEditor::backgroundColourId, ThemeColours::surface);
        editor.setColour (juce::TextEditor::outlineColourId, juce::Colour());
        // applyFontToAllText restyles the text already in the field, and setFont covers text typed
        // later.
        editor.applyFontToAllText (font);
        editor.setFont (font);
    }

    // Only the pill colour fields change here; the callers repaint afterwards.
    for (auto& pill : tabPills)
        pill->colour = ThemeColours::textMuted;

    for (auto* pill : {savePill.get(), cancelPill.get(), resetPill.get()})
        pill->colour = ThemeColours::textMuted;

    for (auto& row : keyRows)
    {
        // Pressed and unpressed colours of the key buttons; the armed row uses the on colours.
        row.keyButton.setColour (juce::TextButton::buttonColourId, plainKeyColour());
        row.keyButton.setColour (juce::TextButton::textColourOffId, ThemeColours::textStrong);
        row.keyButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (captureColourArgb));
        row.keyButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xff000000));
    }
}

// The value is snapped to the parameter's legal range before it is compared. The host is told only
// of a real change, for example 2.0 ms while it already holds 2.0 ms sends nothing.
void PreferencePanel::setTransientLength (float milliseconds)
{
    if (auto* transient = parameters.getParameter (ParamIds::transientLength))
    {
        const auto& range = transient->getNormalisableRange();
        const float target = range.snapToLegalValue (milliseconds);

        // Writing the value it already holds would still reach the host as an edit and mark the
        // current preset modified.
        if (target != transient->convertFrom0to1 (transient->getValue()))
            transient->setValueNotifyingHost (range.convertTo0to1 (target));
    }

    // The slider is moved without notification even when no parameter exists, so it always shows
    // the requested value.
    transientSlider.setValue (milliseconds, juce::dontSendNotification);
}

// Stored at once, and the menu shows the item chosen by itemIdForScale; for example 1.3 selects
// 125%. onScaleChanged lets the owner apply the scale.
void PreferencePanel::setUiScale (float scale)
{
    saveUiScale (scale);
    scaleBox.setSelectedId (itemIdForScale (scale), juce::dontSendNotification);

    if (onScaleChanged)
        onScaleChanged (scale);
}

// Goes to the spectrum settings, the oscilloscope if present, the file and the slider. The slider
// is updated without notification, so this does not loop back through onValueChange.
void PreferencePanel::setBrightness (float brightness)
{
    settings.setBrightness (brightness);

    if (oscilloscope != nullptr)
        oscilloscope->setBrightness (brightness);

    saveDisplayBrightness (brightness);
    brightnessSlider.setValue (brightness, juce::dontSendNotification);
}

// Stores the consent and shows it in the menu without firing its onChange.
void PreferencePanel::setAnalyticsChoice (bool consent)
{
    setAnalyticsConsent (consent);
    analyticsBox.setSelectedId (consent ? 2 : 1, juce::dontSendNotification);
}

// Stores the shortcuts choice and shows it in the menu without firing its onChange.
void PreferencePanel::setShortcutsChoice (bool enabled)
{
    saveKeyboardShortcutsEnabled (enabled);
    shortcutsBox.setSelectedId (enabled ? 2 : 1, juce::dontSendNotification);
}

// Copies the codes into the panel and, if there is one, the map, then stores them and redraws
// every key button with its conflict colours.
void PreferencePanel::useKeyCodes (const int (&codes)[numKeys])
{
    std::copy (std::begin (codes), std::end (codes), std::begin (keyCodes));

    if (shortcutMap != nullptr)
        std::copy (std::begin (keyCodes), std::end (keyCodes), std::begin (shortcutMap->keyCodes));

    saveKeyRemaps (keyCodes);
    showKeyCodes();
}

// Only the first Reset since the panel opened or was cancelled records the key codes. The optional
// fields are filled only while empty, and keepAfterReset empties one when the user changes that
// setting after a Reset. For example, brightness 0.5 then Reset records 0.5 and a second Reset
// keeps 0.5, but moving the slider to 0.8 in between makes the second Reset record 0.8.
void PreferencePanel::rememberWhatResetOverwrites()
{
    if (!beforeReset.has_value())
    {
        // The keys in use: the map's, or without one what the file holds.
        auto& keys = beforeReset.emplace().keyCodes;
        // Binds a reference to either the map's array or the defaults.
        const int (&active)[numKeys] =
            shortcutMap != nullptr ? shortcutMap->keyCodes : ShortcutMap::getDefaultKeyCodes();
        std::copy (std::begin (active), std::end (active), std::begin (keys));

        // Without a map, the stored remaps replace the defaults just copied.
        if (shortcutMap == nullptr)
            loadKeyRemaps (keys);
    }

    // A second Reset finds the first one's values still here, unless the user set one since.
    auto& before = *beforeReset;

    if (!before.uiScale.has_value())
        before.uiScale = loadUiScale (1.0f);
    if (!before.brightness.has_value())
        before.brightness = settings.getBrightness();
    if (!before.analyticsConsent.has_value())
        before.analyticsConsent = getAnalyticsConsent();
    if (!before.shortcutsEnabled.has_value())
        before.shortcutsEnabled = loadKeyboardShortcutsEnabled();
}

// Compares the file before and after this Reset over the union of both key sets. For each key the
// Reset changed, it records the older value and what the Reset wrote. For example, a key at "0.5"
// set to "1" records 0.5 before and 1 written. A second Reset that finds "1" sees no change and
// skips the key. If something wrote "0.7" in between, the record becomes 0.7.
void PreferencePanel::rememberWhatResetWrote (const juce::StringPairArray& fileBefore)
{
    const auto fileAfter = readStoredValues();
    auto keys = fileBefore.getAllKeys();
    // mergeArray adds only names not already present, so each key is visited once.
    keys.mergeArray (fileAfter.getAllKeys());

    for (const auto& key : keys)
    {
        const auto old = storedValueOf (fileBefore, key);
        const auto written = storedValueOf (fileAfter, key);

        // Comparing optionals makes absent-to-absent count as unchanged, while absent-to-present
        // counts as a change.
        if (old == written)
            continue;

        // A key an earlier Reset changed keeps the value from before that one, unless something
        // wrote it since.
        const auto earlier = beforeReset->writtenByReset.find (key);

        if (earlier == beforeReset->writtenByReset.end() || earlier->second != old)
            beforeReset->storedBefore[key] = old;

        beforeReset->writtenByReset[key] = written;
    }
}

// A no-op before any Reset. Otherwise it forgets both the in-memory value and the file entries for
// this setting, so Cancel leaves the user's later choice in place.
template <typename Value>
void PreferencePanel::keepAfterReset (std::optional<Value> BeforeReset::*value, const char* settingsKey)
{
    if (!beforeReset.has_value())
        return;

    (*beforeReset.*value).reset();
    beforeReset->storedBefore.erase (settingsKey);
    beforeReset->writtenByReset.erase (settingsKey);
}

// Gives, for each key a Reset changed, the value from before it, but only if the file still holds
// exactly what the Reset wrote. Keys rewritten since then are left out. Every storedBefore key has
// a writtenByReset entry, because both are set and erased together, so at never misses.
std::map<juce::String, PreferencePanel::StoredValue> PreferencePanel::valuesBeforeReset() const
{
    std::map<juce::String, StoredValue> result;

    if (!beforeReset.has_value())
        return result;

    // The file is read once, and each key is compared against that single reading.
    const auto now = readStoredValues();

    for (const auto& [key, old] : beforeReset->storedBefore)
        if (storedValueOf (now, key) == beforeReset->writtenByReset.at (key))
            result[key] = old;

    return result;
}

// The setters below also write their own file entries. The exact file values are written after
// them, so the file ends as it was, string for string.
void PreferencePanel::undoReset (const BeforeReset& before, const std::map<juce::String, StoredValue>& fileBefore)
{
    // The revert has put the snapshot back on the screen; what the Reset wrote at once goes back too.
    useKeyCodes (before.keyCodes);

    if (before.uiScale.has_value())
        setUiScale (*before.uiScale);

    if (before.brightness.has_value())
        setBrightness (*before.brightness);

    if (before.analyticsConsent.has_value())
        setAnalyticsChoice (*before.analyticsConsent);

    if (before.shortcutsEnabled.has_value())
        setShortcutsChoice (*before.shortcutsEnabled);

    // The file as it was, value for value: the stored spectrum group, not this instance's (its FFT
    // size may come from a project), and a key that was absent is absent again.
    useSettings (
        [&fileBefore] (juce::PropertiesFile& s)
        {
            // Each key gets its old string back; a nullopt value means the key was absent before
            // the Reset, so it is removed.
            for (const auto& [key, value] : fileBefore)
            {
                if (value.has_value())
                    s.setValue (key, *value);
                else
                    s.removeValue (key);
            }
        });

    // Split view is the snapshot's on the screen: the file says the same, however it was stored.
    if (loadSplitView() != snapshot.splitView)
        saveSplitView (snapshot.splitView);
}

// The capture is stopped first, so an armed row gets its old key name back and the map loses the
// hook before the panel can close.
void PreferencePanel::cancel()
{
    stopKeyCapture();
    revertToSnapshot();

    if (onClose)
        onClose();
}

// The only place besides Reset that stores the spectrum settings and the theme. Captured keys
// reach the shortcut map here, because capture edits only the panel's own codes.
void PreferencePanel::save()
{
    stopKeyCapture();
    saveSpectrumSettings (settings);
    saveUiTheme (ThemeColours::currentTheme);
    saveKeyRemaps (keyCodes);

    if (shortcutMap != nullptr)
        std::copy (std::begin (keyCodes), std::end (keyCodes), std::begin (shortcutMap->keyCodes));

    if (onSaved)
        onSaved();

    if (onClose)
        onClose();
}

// Each setting is written to the settings object and its control is set without notification, so
// no callback writes it a second time.
void PreferencePanel::revertToSnapshot()
{
    // Read before this revert writes anything: which of the Reset's values still stand.
    const auto fileBeforeReset = valuesBeforeReset();
    const auto& s = snapshot;
    settings.setDbRange (s.minDb, s.maxDb);
    settings.setFrequencyRange (s.minFrequency, s.maxFrequency);
    minDbSlider.setValue (s.minDb, juce::dontSendNotification);
    maxDbSlider.setValue (s.maxDb, juce::dontSendNotification);
    minFrequencySlider.setValue (s.minFrequency, juce::dontSendNotification);
    maxFrequencySlider.setValue (s.maxFrequency, juce::dontSendNotification);

    settings.setPrimaryColour (s.primaryColour);
    settings.setSecondaryColour (s.secondaryColour);
    settings.setRefPrimaryColour (s.refPrimaryColour);
    settings.setRefSecondaryColour (s.refSecondaryColour);

    const juce::Colour traceColours[numTraceColours]{s.primaryColour, s.secondaryColour, s.refPrimaryColour,
                                                     s.refSecondaryColour};

    for (int i = 0; i < numTraceColours; ++i)
    {
        traceSwatches[(size_t) i].colour = traceColours[i];
        traceSwatches[(size_t) i].repaint();
    }

    settings.setSmoothing (s.smoothing);
    smoothingBox.setSelectedId (itemIdForSmoothing (s.smoothing), juce::dontSendNotification);
    settings.setFrequencyScale (s.frequencyScale);
    frequencyScaleBox.setSelectedId (s.frequencyScale == 1 ? 2 : 1, juce::dontSendNotification);
    settings.setSolidFill (s.solidFill);
    solidFillToggle.setToggleState (s.solidFill, juce::dontSendNotification);

    if (oscilloscope != nullptr)
        oscilloscope->setSplitView (s.splitView);

    splitViewToggle.setToggleState (s.splitView, juce::dontSendNotification);
    saveSplitView (s.splitView);

    // Tells the host only if the transient length differs from the snapshot value.
    setTransientLength (s.transientLengthMs);

    applyTheme (s.theme);
    themeBox.setSelectedId (itemIdForTheme (s.theme), juce::dontSendNotification);
    applyControlColours();

    for (int i = 0; i < numReferenceLines; ++i)
    {
        const auto& line = s.referenceLines[(size_t) i];
        settings.setLineEnabled (i, line.enabled);
        settings.setLineAnchorDb (i, line.anchorDb);
        settings.setLineColour (i, juce::Colour (line.colour));
        settings.setLineLabel (i, line.label);
        refLineToggles[(size_t) i].setToggleState (line.enabled, juce::dontSendNotification);
        refLineSliders[(size_t) i].setValue (line.anchorDb, juce::dontSendNotification);
        refLineLabelEditors[(size_t) i].showLabel (line.label);
        refLineSwatches[(size_t) i].colour = juce::Colour (line.colour);
        refLineSwatches[(size_t) i].repaint();
    }

    // Undoing the Reset comes after the snapshot is back on screen. Clearing beforeReset then
    // stops a later Cancel from undoing it again.
    if (beforeReset.has_value())
    {
        undoReset (*beforeReset, fileBeforeReset);
        beforeReset.reset();
    }

    repaint();

    // Owners that follow the theme are told after the colours and the repaint.
    if (onThemeChanged)
        onThemeChanged();
}

// The file is read before anything is written, and the Reset's record is taken before any setter
// changes a value. The spectrum settings and theme are saved at the end so the file holds the
// defaults, and only then is the difference recorded.
void PreferencePanel::resetToDefaults()
{
    stopKeyCapture();
    const auto fileBefore = readStoredValues();
    rememberWhatResetOverwrites();

    // Defaults: -70 to +3 dB and 20 Hz to 20 kHz, no smoothing, log scale, no solid fill, split
    // view off.
    settings.setDbRange (-70.0f, 3.0f);
    settings.setFrequencyRange (20.0f, 20000.0f);
    settings.setSmoothing (0);
    // Smoothing 0 is item 1, Off.
    smoothingBox.setSelectedId (itemIdForSmoothing (0), juce::dontSendNotification);
    settings.setFrequencyScale (0);
    // Item 1 is the Log scale.
    frequencyScaleBox.setSelectedId (1, juce::dontSendNotification);
    settings.setSolidFill (false);
    solidFillToggle.setToggleState (false, juce::dontSendNotification);

    if (oscilloscope != nullptr)
        oscilloscope->setSplitView (false);

    splitViewToggle.setToggleState (false, juce::dontSendNotification);
    saveSplitView (false);

    minDbSlider.setValue (-70.0, juce::dontSendNotification);
    maxDbSlider.setValue (3.0, juce::dontSendNotification);
    minFrequencySlider.setValue (20.0, juce::dontSendNotification);
    maxFrequencySlider.setValue (20000.0, juce::dontSendNotification);

    setTransientLength (resetTransientLengthMs);

    // The Balanced theme is applied live and then saved with the other settings at the end.
    applyTheme (ThemeColours::balancedTheme);
    themeBox.setSelectedId (itemIdForTheme (ThemeColours::balancedTheme), juce::dontSendNotification);
    applyControlColours();
    repaint();

    if (onThemeChanged)
        onThemeChanged();

    const juce::Colour traceColours[numTraceColours]{ThemeColours::primaryTrace, ThemeColours::secondaryTrace,
                                                     ThemeColours::refPrimaryTrace, ThemeColours::refSecondaryTrace};
    settings.setPrimaryColour (traceColours[0]);
    settings.setSecondaryColour (traceColours[1]);
    settings.setRefPrimaryColour (traceColours[2]);
    settings.setRefSecondaryColour (traceColours[3]);

    for (int i = 0; i < numTraceColours; ++i)
    {
        traceSwatches[(size_t) i].colour = traceColours[i];
        traceSwatches[(size_t) i].repaint();
    }

    // The views that copy the trace colours (the oscilloscope) take the defaults now, as after a pick.
    if (onSettingsChanged)
        onSettingsChanged();

    // Every reference line is switched off and given its default anchor, colour and label.
    for (int i = 0; i < numReferenceLines; ++i)
    {
        const auto colour = juce::Colour (defaultLines[i].colour);
        settings.setLineEnabled (i, false);
        settings.setLineAnchorDb (i, defaultLineAnchorDb);
        settings.setLineColour (i, colour);
        settings.setLineLabel (i, defaultLines[i].label);
        refLineToggles[(size_t) i].setToggleState (false, juce::dontSendNotification);
        refLineSliders[(size_t) i].setValue (defaultLineAnchorDb, juce::dontSendNotification);
        refLineLabelEditors[(size_t) i].showLabel (defaultLines[i].label);
        refLineSwatches[(size_t) i].colour = colour;
        refLineSwatches[(size_t) i].repaint();
    }

    // Default keys go to the map and the file at once.
    useKeyCodes (ShortcutMap::getDefaultKeyCodes());
    setUiScale (1.0f);
    setAnalyticsChoice (false);
    // Analytics off and shortcuts on; each is stored immediately.
    setShortcutsChoice (true);

    setBrightness (1.0f);
    saveSpectrumSettings (settings);
    saveUiTheme (ThemeColours::currentTheme);
    // Must run after every write above, or it would miss changes the Reset made.
    rememberWhatResetWrote (fileBefore);
}

// Only stores the pointer; loadKeyCodes copies the map's codes into the panel.
void PreferencePanel::setShortcutMap (ShortcutMap* map)
{
    shortcutMap = map;
}

// Without a map, the panel shows the default codes.
void PreferencePanel::loadKeyCodes()
{
    const int (&source)[numKeys] = shortcutMap != nullptr ? shortcutMap->keyCodes : ShortcutMap::getDefaultKeyCodes();
    std::copy (std::begin (source), std::end (source), std::begin (keyCodes));
    showKeyCodes();
}

// Clearing the toggle state ensures no row still looks armed after the codes change.
void PreferencePanel::showKeyCodes()
{
    for (int i = 0; i < numKeys; ++i)
    {
        auto& button = keyRows[(size_t) i].keyButton;
        button.setButtonText (getKeyName (keyCodes[i]));
        button.setToggleState (false, juce::dontSendNotification);
    }

    updateKeyConflictColours();
}

// Any earlier capture is stopped first, so at most one row is armed. Without a map, or for an
// index outside the rows, nothing is armed.
void PreferencePanel::startKeyCapture (int row)
{
    stopKeyCapture();

    if (shortcutMap == nullptr || row < 0 || row >= numKeys)
        return;

    captureIndex = row;
    auto& button = keyRows[(size_t) row].keyButton;
    button.setToggleState (true, juce::dontSendNotification);
    button.setButtonText ("?");

    // The hook takes whichever key arrives and always reports it as handled. captureIndex goes
    // back to -1 first, so onCaptureKey stops forwarding. Escape keeps the old code.
    shortcutMap->captureHook = [this, row] (const juce::KeyPress& key)
    {
        auto& target = keyRows[(size_t) row].keyButton;
        const int code = key.getKeyCode();
        target.setToggleState (false, juce::dontSendNotification);
        captureIndex = -1;

        if (code == juce::KeyPress::escapeKey)
        {
            target.setButtonText (getKeyName (keyCodes[row]));
            return true;
        }

        // Letters are kept in upper case whatever case the platform reports, like the defaults.
        keyCodes[row] = ShortcutMap::normaliseKeyCode (code);
        target.setButtonText (getKeyName (keyCodes[row]));
        updateKeyConflictColours();
        return true;
    };
}

// Restores the armed row's key name and clears the hook. Nothing changes on the buttons when no
// row is armed, so callers can call it at any time.
void PreferencePanel::stopKeyCapture()
{
    if (captureIndex >= 0 && captureIndex < numKeys)
    {
        auto& button = keyRows[(size_t) captureIndex].keyButton;
        button.setToggleState (false, juce::dontSendNotification);
        button.setButtonText (getKeyName (keyCodes[captureIndex]));
    }

    captureIndex = -1;

    if (shortcutMap != nullptr)
        shortcutMap->captureHook = nullptr;
}

// Every pair of rows is compared. Any two rows with the same code both get the conflict colour,
// for example two rows set to S, while every other row gets the plain colour. The inner loop stops
// at the first match.
void PreferencePanel::updateKeyConflictColours()
{
    for (int i = 0; i < numKeys; ++i)
    {
        bool conflict = false;

        for (int j = 0; j < numKeys && !conflict; ++j)
            conflict = j != i && keyCodes[j] == keyCodes[i];

        keyRows[(size_t) i].keyButton.setColour (juce::TextButton::buttonColourId,
                                                 conflict ? juce::Colour (conflictColourArgb) : plainKeyColour());
    }
}

juce::String PreferencePanel::getKeyName (int code)
{
    return ShortcutMap::getKeyName (code);
}

// Smoothing values 0 to 3 map to item ids 1 to 4. Anything else gets item 2, so for example 7
// shows 1/3 Oct.
int PreferencePanel::itemIdForSmoothing (int smoothing)
{
    switch (smoothing)
    {
    case 0:
        return 1;
    case 2:
        return 3;
    case 3:
        return 4;
    default:
        return 2;
    }
}

// The inverse of itemIdForSmoothing. Any other id, including 0 when nothing is selected, gives
// smoothing 1.
int PreferencePanel::smoothingForItemId (int id)
{
    switch (id)
    {
    case 1:
        return 0;
    case 3:
        return 2;
    case 4:
        return 3;
    default:
        return 1;
    }
}

// Any theme other than dark or light shows as Balanced.
int PreferencePanel::itemIdForTheme (int theme)
{
    if (theme == ThemeColours::darkTheme)
        return 2;
    if (theme == ThemeColours::lightTheme)
        return 3;
    return 1;
}

// Any id other than 2 or 3 gives the balanced theme.
int PreferencePanel::themeForItemId (int id)
{
    if (id == 2)
        return ThemeColours::darkTheme;
    if (id == 3)
        return ThemeColours::lightTheme;
    return ThemeColours::balancedTheme;
}

// Picks the menu item for a scale by thresholds: 1.45 gives 150%, 1.3 gives 125%, 0.95 gives 100%
// and 0.8 gives 75%. Without the finite check, NaN would fail every comparison and land on 75%,
// and infinity would land on 150%.
int PreferencePanel::itemIdForScale (float scale)
{
    if (!std::isfinite (scale))
        return 2; // 100 %, as the editor opens with an unusable stored scale
    if (scale >= 1.4f)
        return 4;
    if (scale >= 1.15f)
        return 3;
    if (scale >= 0.9f)
        return 2;
    return 1;
}

// Any id other than 1, 3 or 4 gives 1.0.
float PreferencePanel::scaleForItemId (int id)
{
    switch (id)
    {
    case 1:
        return 0.75f;
    case 3:
        return 1.25f;
    case 4:
        return 1.5f;
    default:
        return 1.0f;
    }
}

// The title sits in the top strip, clamped to the panel's height when the panel is shorter than
// the strip.
void PreferencePanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemeColours::surface);
    g.setColour (ThemeColours::textStrongTranslucent);
    g.setFont (makeMonoBoldFont (14.0f));
    g.drawText ("Settings", juce::Rectangle<int> (0, 0, getWidth(), juce::jmin (getHeight(), titleHeightPx)),
                juce::Justification::centred, true);
}

// The content area is inset by the margin on every side plus a spare strip on the right, and it is
// clamped at zero for tiny sizes. Only the current tab's controls are placed.
void PreferencePanel::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int contentWidth = juce::jmax (0, w - 2 * marginPx - rightSparePx);
    const int contentHeight = juce::jmax (0, h - 2 * marginPx);
    auto area = juce::Rectangle<int> (marginPx, marginPx, contentWidth, contentHeight);

    area.removeFromTop (titleHeightPx);
    area.removeFromTop (titleGapPx);

    auto tabRow = area.removeFromTop (tabRowHeightPx);
    // Integer division leaves a remainder, which the last pill takes. For example, 476 px over 5
    // tabs gives 95 px each and 96 px for the last.
    const int tabWidth = contentWidth / numTabs;

    for (int i = 0; i < numTabs - 1; ++i)
        tabPills[(size_t) i]->setBounds (tabRow.removeFromLeft (tabWidth));

    // The Keys pill takes whatever width the loop left.
    tabPills[keysTab]->setBounds (tabRow);
    area.removeFromTop (tabRowGapPx);

    const auto placeRow = [&area] (juce::Component* label, juce::Component* control)
    {
        auto row = area.removeFromTop (rowHeightPx);
        label->setBounds (row.removeFromLeft (labelWidthPx));
        control->setBounds (row);
        area.removeFromTop (rowGapPx);
    };

    switch (currentTab)
    {
    case lookTab:
    {
        placeRow (&themeLabel, &themeBox);
        placeRow (&scaleLabel, &scaleBox);

        auto row = area.removeFromTop (rowHeightPx);
        coloursLabel.setBounds (row.removeFromLeft (labelWidthPx));
        // Four swatches with three gaps share the width after the label. For example, 476 px gives
        // (476 - 120 - 12) / 4 = 86 px each, and the last swatch takes the rest.
        const int swatchWidth = (contentWidth - labelWidthPx - 3 * swatchGapPx) / numTraceColours;

        for (int i = 0; i < numTraceColours - 1; ++i)
        {
            traceSwatches[(size_t) i].setBounds (row.removeFromLeft (juce::jmax (0, swatchWidth)));
            row.removeFromLeft (swatchGapPx);
        }

        traceSwatches[numTraceColours - 1].setBounds (row);
        area.removeFromTop (rowGapPx);

        placeRow (&solidFillLabel, &solidFillToggle);
        placeRow (&brightnessLabel, &brightnessSlider);
        placeRow (&splitViewLabel, &splitViewToggle);
        break;
    }
    case spectrumTab:
        placeRow (&smoothingLabel, &smoothingBox);
        placeRow (&frequencyScaleLabel, &frequencyScaleBox);
        placeRow (&transientLabel, &transientSlider);
        placeRow (&minDbLabel, &minDbSlider);
        placeRow (&maxDbLabel, &maxDbSlider);
        placeRow (&minFrequencyLabel, &minFrequencySlider);
        placeRow (&maxFrequencyLabel, &maxFrequencySlider);
        break;
    case refLinesTab:
        for (int i = 0; i < numReferenceLines; ++i)
        {
            auto row = area.removeFromTop (rowHeightPx);
            refLineToggles[(size_t) i].setBounds (row.removeFromLeft (refLineToggleWidthPx));
            row.removeFromLeft (refLineInnerGapPx);
            refLineSwatches[(size_t) i].setBounds (row.removeFromLeft (refLineSwatchWidthPx));
            row.removeFromLeft (refLineInnerGapPx);
            refLineSliders[(size_t) i].setBounds (row.removeFromLeft (refLineSliderWidthPx));
            row.removeFromLeft (refLineInnerGapPx);
            refLineLabelEditors[(size_t) i].setBounds (row);
            area.removeFromTop (refLineRowGapPx);
        }
        break;
    case systemTab:
        placeRow (&analyticsLabel, &analyticsBox);
        placeRow (&shortcutsLabel, &shortcutsBox);
        break;
    case keysTab:
    {
        // The viewport stops above the bottom row. keyList keeps its fixed height, so the viewport
        // scrolls when the list is taller than it.
        keyViewport.setBounds (area.withHeight (juce::jmax (0, area.getHeight() - bottomReservePx)));
        keyList.setSize (contentWidth, keyListHeightPx);
        const int labelWidth = juce::jmin (labelWidthPx, contentWidth);

        for (int i = 0; i < numKeys; ++i)
        {
            // Row i sits at y = 34 * i inside the list, each row taking the first 30 px of its
            // pitch.
            auto row = juce::Rectangle<int> (0, keyRowPitchPx * i, contentWidth, rowHeightPx);
            keyRows[(size_t) i].actionLabel.setBounds (row.removeFromLeft (labelWidth));
            keyRows[(size_t) i].keyButton.setBounds (row);
        }
        break;
    }
    default:
        break;
    }

    // The Save, Cancel and Reset row is pinned to the bottom of the content area on every tab. It
    // is indented by the label width, and Reset takes the remaining width.
    auto bottom =
        juce::Rectangle<int> (marginPx, marginPx + contentHeight - bottomRowHeightPx, contentWidth, bottomRowHeightPx);
    bottom.removeFromLeft (labelWidthPx);
    savePill->setBounds (bottom.removeFromLeft (saveWidthPx));
    bottom.removeFromLeft (bottomGapPx);
    cancelPill->setBounds (bottom.removeFromLeft (cancelWidthPx));
    bottom.removeFromLeft (bottomGapPx);
    resetPill->setBounds (bottom);
}

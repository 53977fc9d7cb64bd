#pragma once

#include "editor/ColourSwatch.h"
#include "ui/PillButton.h"
#include "ui/ReferenceLine.h"
#include "views/IOscilloscopeControls.h"
#include "views/ISpectrumDisplaySettings.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>

struct ShortcutMap;

/** The editor's settings overlay: five tabs ("Look", "Spectrum", "Ref Lines", "System", "Keys") of
    controls that apply at once, and Save, Cancel and Reset. Cancel restores what was recorded when
    the panel opened; the spectrum group, the theme and the keys reach the settings file only through
    Save or Reset, while scale, brightness, split view, consent and the shortcut switch are written at
    once. Cancel keeps what the user wrote at once, but undoes a Reset on the screen and in the file.
    It knows no editor: it talks back through its callbacks and the ShortcutMap it is given.
    Message thread only. Controls are public so that the owner's tests can drive them.
*/
class PreferencePanel final : public juce::Component
{
public:
    using ColourSwatch = ::ColourSwatch;

    static constexpr int numTabs = 5;
    static constexpr int numTraceColours = 4;
    static constexpr int numReferenceLines = 4;
    static constexpr int numKeys = 17;
    static constexpr int tabRadioGroupId = 42;
    static constexpr juce::uint32 captureColourArgb = 0xffe8a020;
    static constexpr juce::uint32 conflictColourArgb = 0xffcc5500;

    enum Tab
    {
        lookTab = 0,
        spectrumTab,
        refLinesTab,
        systemTab,
        keysTab
    };

    struct Snapshot
    {
        float minDb = 0.0f, maxDb = 0.0f;
        float minFrequency = 0.0f, maxFrequency = 0.0f;
        juce::Colour primaryColour, secondaryColour, refPrimaryColour, refSecondaryColour;
        int smoothing = 0;
        int theme = 2;
        float transientLengthMs = 0.0f;
        bool solidFill = false;
        bool splitView = false;
        int frequencyScale = 0;
        std::array<ReferenceLine, numReferenceLines> referenceLines;
    };

    /** A key button drawn in its own colour ids: plain, amber while capturing, or the conflict
        colour, whatever the look-and-feel does for other text buttons. While a capture runs, the
        keys that reach it (it has the focus after its click) go to the capture first: as a button
        it would turn Return into a click that restarts the capture, and its viewport would take
        the arrow keys for scrolling. */
    class KeyButton final : public juce::TextButton
    {
    public:
        KeyButton() = default;
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
        bool keyPressed (const juce::KeyPress& key) override;

        /** True when the key was taken by a running capture. */
        std::function<bool (const juce::KeyPress&)> onCaptureKey;
    };

    /** A reference-line label field. It leaves a plain Escape to the editor, which closes the panel
        with it, and Return, which ends the edit there; a text field would otherwise keep both. While
        it is not being edited it shows its label from the start, as the other fields do, however
        long the label is: a field scrolled to the caret would show a long label's end, cut. */
    class LabelEditor final : public juce::TextEditor
    {
    public:
        LabelEditor() = default;
        bool keyPressed (const juce::KeyPress& key) override;
        void focusLost (FocusChangeType cause) override;

        /** Shows a label set from outside (opening, Cancel, Reset) from its start. */
        void showLabel (const juce::String& label);
    };

    struct KeyRow
    {
        juce::Label actionLabel;
        KeyButton keyButton;
    };

    PreferencePanel (ISpectrumDisplaySettings& settings, juce::AudioProcessorValueTreeState& parameters,
                     IOscilloscopeControls* oscilloscope, std::function<void()> onThemeChanged);
    ~PreferencePanel() override;

    std::function<void()> onSaved;
    std::function<void()> onClose;
    std::function<void()> onSettingsChanged;
    std::function<void (float)> onScaleChanged;

    void cancel();
    void revertToSnapshot();
    void resetToDefaults();
    void save();
    void showTab (int tab);
    int getCurrentTab() const noexcept { return currentTab; }
    const Snapshot& getSnapshot() const noexcept { return snapshot; }

    void setShortcutMap (ShortcutMap* map);
    void loadKeyCodes();
    void startKeyCapture (int row);
    void stopKeyCapture();
    void updateKeyConflictColours();
    int getCaptureIndex() const noexcept { return captureIndex; }
    int getKeyCode (int row) const noexcept { return keyCodes[row]; }
    static juce::String getKeyName (int code);

    static int itemIdForSmoothing (int smoothing);
    static int smoothingForItemId (int id);
    static int itemIdForTheme (int theme);
    static int themeForItemId (int id);
    static int itemIdForScale (float scale);
    static float scaleForItemId (int id);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    ISpectrumDisplaySettings& settings;
    juce::AudioProcessorValueTreeState& parameters;
    Snapshot snapshot;

public:
    juce::Slider minDbSlider, maxDbSlider, minFrequencySlider, maxFrequencySlider;
    std::array<ColourSwatch, numTraceColours> traceSwatches;
    juce::ComboBox smoothingBox, frequencyScaleBox;
    juce::Slider transientSlider;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> transientAttachment;
    juce::ComboBox themeBox, scaleBox, analyticsBox, shortcutsBox;
    juce::ToggleButton solidFillToggle;
    juce::Slider brightnessSlider;
    juce::ToggleButton splitViewToggle;

    juce::Label themeLabel, scaleLabel, coloursLabel, solidFillLabel, brightnessLabel, splitViewLabel;
    juce::Label smoothingLabel, frequencyScaleLabel, transientLabel, minDbLabel, maxDbLabel, minFrequencyLabel,
        maxFrequencyLabel;
    juce::Label analyticsLabel, shortcutsLabel;

private:
    IOscilloscopeControls* oscilloscope = nullptr;

public:
    std::array<juce::ToggleButton, numReferenceLines> refLineToggles;
    std::array<ColourSwatch, numReferenceLines> refLineSwatches;
    std::array<LabelEditor, numReferenceLines> refLineLabelEditors;
    std::array<juce::Slider, numReferenceLines> refLineSliders;

private:
    int currentTab = lookTab;

public:
    std::array<std::unique_ptr<PillButton>, numTabs> tabPills;
    std::array<KeyRow, numKeys> keyRows;
    juce::Component keyList;
    juce::Viewport keyViewport;

private:
    ShortcutMap* shortcutMap = nullptr;
    int keyCodes[numKeys];
    int captureIndex = -1;

public:
    std::unique_ptr<PillButton> savePill, cancelPill, resetPill;

private:
    std::function<void()> onThemeChanged;

    // A settings-file value as stored, or none where the key is absent.
    using StoredValue = std::optional<juce::String>;

    // What a Reset overwrote beyond the snapshot, for Cancel to give back. A value the user sets
    // after the Reset is theirs and is forgotten here, so Cancel keeps it.
    struct BeforeReset
    {
        int keyCodes[numKeys];
        std::optional<float> uiScale, brightness;
        std::optional<bool> analyticsConsent, shortcutsEnabled;
        // Each settings key a Reset changed: as the file held it before the first Reset that changed
        // it, and as the last Reset left it. Cancel puts back the first where the file still holds
        // the second, so a value written since (by the user, or another instance) stays.
        std::map<juce::String, StoredValue> storedBefore, writtenByReset;
    };

    std::optional<BeforeReset> beforeReset;

    void buildLookTab();
    void buildSpectrumTab();
    void buildRefLinesTab();
    void buildSystemTab();
    void buildKeysTab();
    void buildPills();
    void updateTabVisibility();
    void applyControlColours();
    void setTransientLength (float milliseconds);
    void setUiScale (float scale);
    void setBrightness (float brightness);
    void setAnalyticsChoice (bool consent);
    void setShortcutsChoice (bool enabled);
    void useKeyCodes (const int (&codes)[numKeys]);
    void rememberWhatResetOverwrites();
    void rememberWhatResetWrote (const juce::StringPairArray& fileBefore);
    /** The user set a value that is written at once after a Reset: Cancel keeps it. */
    template <typename Value> void keepAfterReset (std::optional<Value> BeforeReset::*value, const char* settingsKey);
    /** The stored values to give back after a Reset: where the file still holds what it wrote. */
    std::map<juce::String, StoredValue> valuesBeforeReset() const;
    void undoReset (const BeforeReset& before, const std::map<juce::String, StoredValue>& fileBefore);
    void showKeyCodes();
    juce::Array<juce::Component*> getTabComponents (int tab);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencePanel)
};

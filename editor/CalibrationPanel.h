#pragma once

#include "ui/HintManager.h"
#include "ui/PillButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The test-signal overlay ("Calibration"): switches the built-in generator on and off, edits its
    type, stereo arrangement, frequency, level and sweep rate through the parameter tree, and says
    what the meters should read for the chosen signal.

    Message thread only. The editor owns it and deletes it on onClose; closing leaves a running
    test signal running.
*/
class CalibrationPanel final : public juce::Component, public juce::Timer
{
public:
    static constexpr int refreshIntervalMs = 100;
    static constexpr int marginPx = 8;
    static constexpr int titleHeightPx = 30;
    static constexpr int rowHeightPx = 30;
    static constexpr int rowGapPx = 4;
    static constexpr int toggleIndentPx = 112;
    static constexpr int labelColumnPx = 120;
    static constexpr int sectionGapPx = 12;
    static constexpr int readingHeightPx = 60;
    static constexpr int closeWidthPx = 74;
    static constexpr int sliderTextBoxWidthPx = 90;
    static constexpr int sliderTextBoxHeightPx = 24;
    static constexpr int barHeightPx = 3;
    static constexpr float fontHeightPx = 14.0f;
    static constexpr juce::uint32 signalOnColour = 0xffff5050;

    /** The tree must outlive the panel; a parameter missing from it leaves its control unattached. */
    explicit CalibrationPanel (juce::AudioProcessorValueTreeState& state);
    ~CalibrationPanel() override;

    /** Rewrites the two-line reading from the type, level and frequency shown. */
    void updateExpectedReading();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void timerCallback() override;

    std::function<void()> onClose;

    juce::ToggleButton enableToggle{"Test Signal"};
    juce::ComboBox typeBox;
    juce::Label typeLabel{{}, "Type"};
    juce::ComboBox stereoBox;
    juce::Label stereoLabel{{}, "Stereo"};
    juce::Slider freqSlider;
    juce::Label freqLabel{{}, "Freq"};
    juce::Slider levelSlider;
    juce::Label levelLabel{{}, "Level"};
    juce::Slider sweepSlider;
    juce::Label sweepLabel{{}, "Sweep"};
    juce::Label readingTitle{{}, "Expected meter reading"};
    juce::Label expectedReading;
    PillButton closePill;

    HintManager* hintManager = nullptr;
    HintManager::HintHandle hoverHint;

private:
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    void setUpSlider (juce::Slider& slider, const char* suffix);
    void updateSweepEnablement();
    void applyStyles();

    juce::AudioProcessorValueTreeState& apvts;

    // Declared after the controls, so they go first; the sweep rate's goes first of all.
    std::unique_ptr<ButtonAttachment> enableAttachment;
    std::unique_ptr<ComboBoxAttachment> typeAttachment;
    std::unique_ptr<ComboBoxAttachment> stereoAttachment;
    std::unique_ptr<SliderAttachment> freqAttachment;
    std::unique_ptr<SliderAttachment> levelAttachment;
    std::unique_ptr<SliderAttachment> sweepAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CalibrationPanel)
};

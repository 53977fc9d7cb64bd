/*
 * Builds the test-signal panel, whose controls are bound to parameters in the tree, and shows the
 * meter readings that signal should produce. Each control that feeds the reading calls
 * updateExpectedReading when it changes. The type box also switches the sweep-rate row on or off.
 * A timer rewrites the reading while the sweep type is chosen. The attachments are created after
 * their controls and reset in the destructor before the controls are destroyed. The editor learns
 * of a click on the close pill only through onClose.
 */
#include "editor/CalibrationPanel.h"

#include "engine/ParameterLayout.h"
#include "ui/MonoFonts.h"
#include "ui/ThemeColours.h"

namespace
{
    // Position of the sweep in the type box's 0-based item list. It is used in three places: to
    // enable the sweep-rate row, to pick the sweep case of the reading, and to gate the timer
    // refresh.
    constexpr int sweepIndex = 1;

    // Formats with one decimal place, so 440.0 becomes "440.0". It is used both for the slider
    // text boxes and for the numbers spliced into the reading.
    juce::String number (double value)
    {
        return juce::String (value, 1);
    }

    template <typename Attachment, typename Control>
    std::unique_ptr<Attachment> attachIfPresent (juce::AudioProcessorValueTreeState& state, const char* id,
                                                 Control& control)
    {
        // The attachment constructors need the parameter to exist. A missing ID gives nullptr, and
        // the control is left working but unbound.
        if (state.getParameter (id) == nullptr)
            return nullptr;

        return std::make_unique<Attachment> (state, id, control);
    }
} // namespace

CalibrationPanel::CalibrationPanel (juce::AudioProcessorValueTreeState& state)
    : closePill ("Close", ThemeColours::textMuted, fontHeightPx)
    , apvts (state)
{
    // paint fills the whole bounds with the surface colour, so JUCE need not paint whatever lies
    // behind the panel.
    setOpaque (true);

    // The toggle's state drives both the red bar drawn in paint and the reading, so a change
    // redraws both.
    enableToggle.onStateChange = [this]
    {
        updateExpectedReading();
        repaint();
    };
    addAndMakeVisible (enableToggle);
    enableAttachment = attachIfPresent<ButtonAttachment> (apvts, ParamIds::testSignalEnable, enableToggle);

    // Item IDs start at 1 because a ComboBox treats ID 0 as no selection. getSelectedItemIndex
    // stays 0-based, which is what sweepIndex and the reading's switch compare against.
    typeBox.addItemList (ParamChoices::testSignalTypes, 1);
    typeBox.onChange = [this]
    {
        updateSweepEnablement();
        updateExpectedReading();
    };
    addAndMakeVisible (typeBox);
    typeAttachment = attachIfPresent<ComboBoxAttachment> (apvts, ParamIds::testSignalType, typeBox);
    addAndMakeVisible (typeLabel);

    stereoBox.addItemList (ParamChoices::testSignalStereoModes, 1);
    stereoBox.onChange = [this] { updateExpectedReading(); };
    addAndMakeVisible (stereoBox);
    stereoAttachment = attachIfPresent<ComboBoxAttachment> (apvts, ParamIds::testSignalStereoMode, stereoBox);
    addAndMakeVisible (stereoLabel);

    setUpSlider (freqSlider, " Hz");
    freqSlider.onValueChange = [this] { updateExpectedReading(); };
    freqAttachment = attachIfPresent<SliderAttachment> (apvts, ParamIds::testSignalFreq, freqSlider);
    addAndMakeVisible (freqLabel);

    setUpSlider (levelSlider, " dBFS");
    levelSlider.onValueChange = [this] { updateExpectedReading(); };
    levelAttachment = attachIfPresent<SliderAttachment> (apvts, ParamIds::testSignalLevelDb, levelSlider);
    addAndMakeVisible (levelLabel);

    setUpSlider (sweepSlider, " s/dec");
    // The sweep slider gets no value callback because the sweep rate does not appear in any of the
    // reading texts.
    sweepAttachment = attachIfPresent<SliderAttachment> (apvts, ParamIds::testSignalSweepRate, sweepSlider);
    addAndMakeVisible (sweepLabel);

    // The attachments show the parameters' own text, which for an unstepped range runs to seven
    // decimals; one decimal is what the boxes have room for.
    for (auto* slider : {&freqSlider, &levelSlider, &sweepSlider})
    {
        slider->textFromValueFunction = [] (double value) { return number (value); };
        // updateText applies the one-decimal formatter now. Otherwise the boxes would keep the
        // attachment's text until the value next changes.
        slider->updateText();
    }

    addAndMakeVisible (readingTitle);
    addAndMakeVisible (expectedReading);

    // The panel does not close itself. It only reports the click to the owner's onClose, if one is
    // set.
    closePill.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closePill);

    // Runs after every control and attachment exists, so the enabled sweep row and the first
    // reading match the parameter values the attachments loaded.
    applyStyles();
    updateSweepEnablement();
    updateExpectedReading();
    // The timer only matters while the sweep type is selected; timerCallback does nothing for any
    // other type.
    startTimer (refreshIntervalMs);
}

CalibrationPanel::~CalibrationPanel()
{
    // The timer is stopped first so that no callback reaches a half-destroyed panel. The hint
    // handle goes next. The attachments are then reset, sweep's first, in the reverse of their
    // creation order, while the controls they point at still exist.
    stopTimer();
    hoverHint.reset();
    sweepAttachment.reset();
    levelAttachment.reset();
    freqAttachment.reset();
    stereoAttachment.reset();
    typeAttachment.reset();
    enableAttachment.reset();
}

void CalibrationPanel::setUpSlider (juce::Slider& slider, const char* suffix)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    // The text box sits to the right of the track with a fixed 90 x 24 px size and stays editable
    // (the false), so values can be typed in as well as dragged.
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, sliderTextBoxWidthPx, sliderTextBoxHeightPx);
    slider.setTextValueSuffix (suffix);
    slider.setNumDecimalPlacesToDisplay (1);
    addAndMakeVisible (slider);
}

void CalibrationPanel::applyStyles()
{
    for (auto* label : {&typeLabel, &stereoLabel, &freqLabel, &levelLabel, &sweepLabel})
    {
        label->setFont (makeMonoFont (fontHeightPx));
        // A scale of 1.0 means the label text is never squeezed horizontally to fit.
        label->setMinimumHorizontalScale (1.0f);
        label->setJustificationType (juce::Justification::centredRight);
        label->setColour (juce::Label::textColourId, ThemeColours::textStrong);
    }

    readingTitle.setFont (makeMonoBoldFont (fontHeightPx));
    readingTitle.setJustificationType (juce::Justification::centredLeft);
    readingTitle.setColour (juce::Label::textColourId, ThemeColours::textMuted);

    expectedReading.setFont (makeMonoFont (fontHeightPx));
    expectedReading.setMinimumHorizontalScale (1.0f);
    expectedReading.setJustificationType (juce::Justification::centredLeft);
    expectedReading.setColour (juce::Label::textColourId, ThemeColours::textStrong);

    // Fully transparent, so the outlines of the combo boxes and slider text boxes below vanish
    // against the surface fill.
    const juce::Colour transparent (0x00000000);

    for (auto* box : {&typeBox, &stereoBox})
    {
        box->setColour (juce::ComboBox::textColourId, ThemeColours::textStrong);
        box->setColour (juce::ComboBox::arrowColourId, ThemeColours::textStrong);
        box->setColour (juce::ComboBox::backgroundColourId, ThemeColours::surface);
        box->setColour (juce::ComboBox::outlineColourId, transparent);
    }

    for (auto* slider : {&freqSlider, &levelSlider, &sweepSlider})
    {
        slider->setColour (juce::Slider::textBoxTextColourId, ThemeColours::textStrong);
        slider->setColour (juce::Slider::textBoxBackgroundColourId, ThemeColours::surface);
        slider->setColour (juce::Slider::textBoxOutlineColourId, transparent);
    }

    enableToggle.setColour (juce::ToggleButton::textColourId, ThemeColours::textStrong);
    enableToggle.setColour (juce::ToggleButton::tickColourId, juce::Colour (signalOnColour));
}

void CalibrationPanel::updateSweepEnablement()
{
    // Any type other than the sweep greys out both the sweep slider and its label, but leaves the
    // attachment and the parameter value as they are.
    const auto isSweep = typeBox.getSelectedItemIndex() == sweepIndex;
    sweepSlider.setEnabled (isSweep);
    sweepLabel.setEnabled (isSweep);
}

void CalibrationPanel::updateExpectedReading()
{
    // Reads the sliders' current values, not the parameters. The reading therefore follows a drag
    // as it happens, and shows the slider defaults when a parameter is absent.
    const auto level = number (levelSlider.getValue());
    const auto frequency = number (freqSlider.getValue());
    juce::String peak, spectrum;

    // Picks the two lines by the type's index. For example, index 0 with the level at -18.0 and
    // the frequency at 1000.0 gives "Peak:  -18.0 dBFS" and "FFT bin (bin-aligned):  -18.0 dB  at
    // 1000.0 Hz". The sweep case shows the level only, and the noise and silence cases show fixed
    // texts.
    switch (typeBox.getSelectedItemIndex())
    {
    case 0:
        peak = "Peak:  " + level + " dBFS";
        spectrum = "FFT bin (bin-aligned):  " + level + " dB  at  " + frequency + " Hz";
        break;
    case sweepIndex:
        peak = "Peak:  " + level + " dBFS";
        spectrum = "FFT:  flat line at " + level + " dB over 20 Hz-20 kHz";
        break;
    case 2:
        peak = "Peak:  bursts up to ~0 dBFS (random)";
        spectrum = "FFT:  flat spectrum (white); noise floor depends on bin width";
        break;
    case 3:
        peak = "Peak:  bursts (random)";
        spectrum = "FFT:  -3 dB per octave slope";
        break;
    case 4:
        peak = "Peak:  -inf dBFS";
        spectrum = "FFT:  noise floor only";
        break;
    // With no selection (index -1) or an index past 4, both strings stay empty and the label shows
    // only the line break.
    default:
        break;
    }

    // dontSendNotification keeps the label's own listeners from firing on this programmatic
    // update.
    expectedReading.setText (peak + "\n" + spectrum, juce::dontSendNotification);
}

void CalibrationPanel::timerCallback()
{
    // Every 100 ms while the sweep is chosen, the reading is rewritten from the current slider
    // values. For other types it changes only through the control callbacks.
    if (typeBox.getSelectedItemIndex() == sweepIndex)
        updateExpectedReading();
}

void CalibrationPanel::paint (juce::Graphics& g)
{
    g.fillAll (ThemeColours::surface);

    g.setColour (ThemeColours::textStrongTranslucent);
    g.setFont (makeMonoBoldFont (fontHeightPx));
    // The title band is titleHeightPx tall, clipped to the panel height when the panel is shorter.
    // resized leaves the same band free of controls.
    g.drawText ("Calibration", 0, 0, getWidth(), juce::jmin (titleHeightPx, getHeight()), juce::Justification::centred);

    // A 3 px strip in signalOnColour across the top shows that the test signal is enabled. It uses
    // the same colour as the toggle's tick.
    if (enableToggle.getToggleState())
    {
        g.setColour (juce::Colour (signalOnColour));
        g.fillRect (0, 0, getWidth(), barHeightPx);
    }
}

void CalibrationPanel::resized()
{
    // The margin is taken off all four sides, plus a second margin on the right. A 400 px wide
    // panel leaves 400 - 16 - 8 = 376 px, and the label column is min(376, 120) = 120 px.
    auto area = getLocalBounds().reduced (marginPx);
    area.removeFromRight (marginPx);
    const auto width = area.getWidth();
    const auto labelWidth = juce::jmin (width, labelColumnPx);

    // The rows stack down from below the title: the toggle (30), five rows of 4 + 30, a 12 px gap,
    // the reading title (30), the reading (60), another 12 px gap and the close row (30). The
    // total is 374 px, or 390 px with the margins. Rows past a shorter panel get zero height.
    area.removeFromTop (titleHeightPx);

    auto toggleRow = area.removeFromTop (rowHeightPx);
    // The toggle is indented by up to 112 px, capped at the inner width so a narrow panel cannot
    // make the row negative.
    toggleRow.removeFromLeft (juce::jmin (width, toggleIndentPx));
    enableToggle.setBounds (toggleRow);

    const std::pair<juce::Label*, juce::Component*> rows[]{{&typeLabel, &typeBox},
                                                           {&stereoLabel, &stereoBox},
                                                           {&freqLabel, &freqSlider},
                                                           {&levelLabel, &levelSlider},
                                                           {&sweepLabel, &sweepSlider}};

    for (const auto& [label, control] : rows)
    {
        area.removeFromTop (rowGapPx);
        auto row = area.removeFromTop (rowHeightPx);
        label->setBounds (row.removeFromLeft (labelWidth));
        control->setBounds (row);
    }

    area.removeFromTop (sectionGapPx);
    readingTitle.setBounds (area.removeFromTop (rowHeightPx));
    expectedReading.setBounds (area.removeFromTop (readingHeightPx));

    area.removeFromTop (sectionGapPx);
    auto closeRow = area.removeFromTop (rowHeightPx);
    closeRow.removeFromLeft (labelWidth);
    // The pill starts after the label column and is at most closeWidthPx wide. At an inner width
    // of 376 it is min(376 - 120, 74) = 74 px. Below 120 px the width goes negative and jmax
    // clamps it to 0.
    closePill.setBounds (closeRow.withWidth (juce::jmax (0, juce::jmin (width - labelColumnPx, closeWidthPx))));
}

void CalibrationPanel::mouseEnter (const juce::MouseEvent& e)
{
    // Nothing happens without a hint manager. Events whose source is the panel itself are ignored,
    // so only enter events reported from another component push the hint.
    if (hintManager == nullptr || e.eventComponent == this)
        return;

    // The returned handle is kept in hoverHint until the matching exit resets it.
    hoverHint = hintManager->pushHint ("CLICK | DRAG", "Test signal  |  Verify meters read expected levels");
}

void CalibrationPanel::mouseExit (const juce::MouseEvent& e)
{
    if (hintManager == nullptr || e.eventComponent == this)
        return;

    // Same filter as mouseEnter, so an exit from the panel itself does not drop a hint pushed for
    // another component.
    hoverHint.reset();
}

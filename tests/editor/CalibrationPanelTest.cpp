/*
 * Checks the calibration panel against a real processor's parameter tree. The tests cover the
 * expected-reading text for each signal type, the sweep rate being enabled for one type only, and
 * the row geometry at full size. They also cover which part gives way first as the height drops,
 * and the coloured bar and close report. Each test gets a fresh processor and a panel built on its
 * apvts, sized 380 square.
 */
#include "ui/ControlTestSupport.h"

#include "editor/CalibrationPanel.h"
#include "engine/ParameterLayout.h"
#include "engine/VornalisAudioProcessor.h"

using namespace controltest;

namespace
{
    // Both sides of the panel in every test; the layout figures below hold for this size.
    constexpr int editorPanelSize = 380;

    class CalibrationPanelTest : public testing::Test
    {
    protected:
        CalibrationPanelTest() { panel.setSize (editorPanelSize, editorPanelSize); }

        VornalisAudioProcessor processor;
        // Declared after processor, so the apvts the panel is built on exists first and outlives
        // it.
        CalibrationPanel panel{processor.apvts};
    };
} // namespace

TEST_F (CalibrationPanelTest, ReadingFollowsTypeLevelAndFrequency)
{
    // The parameters' defaults: sine, 1000 Hz, -18 dBFS.
    EXPECT_EQ (panel.expectedReading.getText(), "Peak:  -18.0 dBFS\nFFT bin (bin-aligned):  -18.0 dB  at  1000.0 Hz");
    EXPECT_EQ (panel.freqSlider.getTextFromValue (1000.0), "1000.0 Hz") << "one decimal in the text box";

    // Synchronous notification lets the reading update before the next line, with no message loop
    // run.
    panel.levelSlider.setValue (-6.0, juce::sendNotificationSync);
    panel.freqSlider.setValue (440.0, juce::sendNotificationSync);
    EXPECT_EQ (panel.expectedReading.getText(), "Peak:  -6.0 dBFS\nFFT bin (bin-aligned):  -6.0 dB  at  440.0 Hz")
        << "a slider move updates the reading at once";

    struct Case
    {
        int typeIndex;
        const char *peak, *spectrum;
    };

    // Index 0 (sine) is covered above. The -6 dB figures come from the level set earlier, and the
    // last case leaves type 4 selected.
    const Case cases[]{
        {1, "Peak:  -6.0 dBFS", "FFT:  flat line at -6.0 dB over 20 Hz-20 kHz"},
        {2, "Peak:  bursts up to ~0 dBFS (random)", "FFT:  flat spectrum (white); noise floor depends on bin width"},
        {3, "Peak:  bursts (random)", "FFT:  -3 dB per octave slope"},
        {4, "Peak:  -inf dBFS", "FFT:  noise floor only"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typeIndex);
        panel.typeBox.setSelectedItemIndex (c.typeIndex, juce::sendNotificationSync);

        EXPECT_EQ (panel.expectedReading.getText(), juce::String (c.peak) + "\n" + c.spectrum);

        // Switched away and back, so every case starts from the same stereo arrangement.
        panel.stereoBox.setSelectedItemIndex (3, juce::sendNotificationSync);
        EXPECT_EQ (panel.expectedReading.getText(), juce::String (c.peak) + "\n" + c.spectrum)
            << "the stereo arrangement does not enter the reading";
        panel.stereoBox.setSelectedItemIndex (0, juce::sendNotificationSync);
    }

    // Reads 4 because the loop's last case left that type selected.
    EXPECT_EQ ((int) processor.apvts.getRawParameterValue (ParamIds::testSignalType)->load(), 4)
        << "the type box drives the parameter";
}

TEST_F (CalibrationPanelTest, OnlySweepEnablesTheSweepRate)
{
    // Types 0 to 4; only index 1 enables both the sweep slider and its label.
    for (int type = 0; type < 5; ++type)
    {
        SCOPED_TRACE (type);
        panel.typeBox.setSelectedItemIndex (type, juce::sendNotificationSync);
        EXPECT_EQ (panel.sweepSlider.isEnabled(), type == 1);
        EXPECT_EQ (panel.sweepLabel.isEnabled(), type == 1);
    }
}

TEST_F (CalibrationPanelTest, RowsSitWhereTheEditorExpectsAndTheBottomShrinksFirst)
{
    // Rows 34 px apart, starting at 38.
    const std::pair<juce::Component*, int> rowTops[]{{&panel.enableToggle, 38}, {&panel.typeBox, 72},
                                                     {&panel.stereoBox, 106},   {&panel.freqSlider, 140},
                                                     {&panel.levelSlider, 174}, {&panel.sweepSlider, 208}};

    for (const auto& [control, y] : rowTops)
        EXPECT_EQ (control->getY(), y) << control->getName();

    EXPECT_EQ (panel.enableToggle.getX(), 120);
    EXPECT_EQ (panel.typeLabel.getBounds(), juce::Rectangle<int> (8, 72, 120, 30));
    EXPECT_EQ (panel.typeBox.getBounds(), juce::Rectangle<int> (128, 72, 236, 30));
    EXPECT_EQ (panel.readingTitle.getY(), 250);

    struct Case
    {
        int height, readingHeight, closeHeight;
    };

    // The close pill goes first, already 0 high at 350 while the reading keeps 60; only below that
    // does the reading shrink, to 32 at 320.
    for (const auto& c : {Case{editorPanelSize, 60, 20}, Case{350, 60, 0}, Case{320, 32, 0}})
    {
        SCOPED_TRACE (c.height);
        panel.setSize (editorPanelSize, c.height);
        EXPECT_EQ (panel.expectedReading.getBounds(), juce::Rectangle<int> (8, 280, 356, c.readingHeight));
        EXPECT_EQ (panel.closePill.getHeight(), c.closeHeight);
    }

    // Back at full size, the close pill's full bounds show that the layout recovers after
    // shrinking.
    panel.setSize (editorPanelSize, editorPanelSize);
    EXPECT_EQ (panel.closePill.getBounds(), juce::Rectangle<int> (128, 352, 74, 20));
}

TEST_F (CalibrationPanelTest, RedBarShowsWhileTheSignalIsOnAndCloseOnlyReports)
{
    // Samples the top edge at mid-width of a fresh render.
    const auto barPixel = [&] { return render (panel).getPixelAt (editorPanelSize / 2, 1); };
    EXPECT_EQ (barPixel(), ThemeColours::surface);

    panel.enableToggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (barPixel(), juce::Colour (CalibrationPanel::signalOnColour));
    // The parameter is a float; 0.5 or more counts as on.
    EXPECT_GE (processor.apvts.getRawParameterValue (ParamIds::testSignalEnable)->load(), 0.5f);

    int closes = 0;
    panel.onClose = [&] { ++closes; };
    panel.closePill.triggerClick();
    // Runs the message loop until the handler has run, so onClose may arrive asynchronously; it
    // must arrive exactly once.
    pumpUntil ([&] { return closes > 0; });
    EXPECT_EQ (closes, 1);

    // The test switches the signal off itself rather than relying on the close click to do so.
    panel.enableToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (barPixel(), ThemeColours::surface);
}

/*
 * Tests PerformanceDisplay, a 120 by 34 box that shows the average block time and the CPU load
 * from a VornalisAudioProcessor's performanceStats. Each line is drawn in green, yellow or red.
 * The fixture owns a processor and a display; each test attaches the processor through
 * display.processor, sets the stats, renders, and reads the lines back. The lines are read either
 * by their brightest colour or by comparing pixels with text drawn in the display's own public
 * font, inset, line height and colour functions. Other tests check that a mouse down zeroes the
 * statistics, and that without a processor the box shows a white notice and leaves clicks alone.
 */
#include "../ui/ControlTestSupport.h"

#include "editor/PerformanceDisplay.h"
#include "engine/VornalisAudioProcessor.h"
#include "ui/MonoFonts.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int boxWidth = 120;
    constexpr int boxHeight = 34;

    /** The traffic-light colour a text line was drawn in: its brightest pixel, matched to the
        nearest of the three. */
    const char* lineColour (const juce::Image& image, int top)
    {
        // Searches a 14 px high strip starting at top, inset 5 px from each side, for the pixel
        // most unlike black, which is taken as the text's colour.
        const auto pixel = controltest::mostDistinctPixel (image, {5, top, boxWidth - 10, 14}, juce::Colours::black);
        // The three reference colours are the display's public statics, so the test follows any
        // change to them.
        const std::pair<const char*, juce::Colour> lights[]{{"green", PerformanceDisplay::green},
                                                            {"yellow", PerformanceDisplay::yellow},
                                                            {"red", PerformanceDisplay::red}};

        const char* best = "none";
        // Far above the largest possible distance, 3 × 255 = 765, so the first light always
        // replaces "none" and "none" is never returned.
        int bestDistance = 1 << 30;
        for (const auto& [name, colour] : lights)
        {
            // Manhattan distance over RGB; only a strictly smaller distance replaces the best, so
            // on a tie the earlier light in green, yellow, red order wins.
            const auto d = std::abs (pixel.getRed() - colour.getRed()) +
                           std::abs (pixel.getGreen() - colour.getGreen()) +
                           std::abs (pixel.getBlue() - colour.getBlue());
            if (d < bestDistance)
            {
                bestDistance = d;
                best = name;
            }
        }
        return best;
    }

    class PerformanceDisplayTest : public ::testing::Test
    {
    protected:
        // Sized in the constructor, so every test renders the same 120 by 34 box that the pixel
        // strips and loops below assume.
        PerformanceDisplayTest() { display.setBounds (0, 0, boxWidth, boxHeight); }

        VornalisAudioProcessor processor;
        PerformanceDisplay display;
    };

    TEST_F (PerformanceDisplayTest, FiguresTakeTheirTrafficLightColours)
    {
        display.processor = &processor;

        struct Case
        {
            double averageMs;
            double loadPercent;
            const char* averageColour;
            const char* loadColour;
        };

        // The cases straddle the boundaries at 1 and 3 ms and at 25 and 75 percent: 0.999 and 24.9
        // are green, 1.0 and 25.0 yellow, 3.0 and 75.0 red. The last case shows the two lines are
        // coloured independently.
        const Case cases[]{
            {0.999, 24.9, "green", "green"}, {1.0, 25.0, "yellow", "yellow"}, {2.999, 74.9, "yellow", "yellow"},
            {3.0, 75.0, "red", "red"},       {0.0, 100.0, "green", "red"},
        };

        for (const auto& c : cases)
        {
            processor.performanceStats.averageMs = c.averageMs;
            processor.performanceStats.cpuLoadPercent = c.loadPercent;
            const auto image = controltest::render (display);
            // The average line is read from y 5 and the load line from y 19, 14 px lower.
            EXPECT_STREQ (lineColour (image, 5), c.averageColour) << c.averageMs << " ms";
            EXPECT_STREQ (lineColour (image, 19), c.loadColour) << c.loadPercent << " %";
        }
    }

    /** The display over opaque black, so its translucent box adds nothing and only the text and the
        outline remain. */
    juce::Image renderOverBlack (juce::Component& c)
    {
        // An RGB image has no alpha and is cleared to black, so the translucent box blends into
        // black and adds nothing the expected image lacks.
        juce::Image image (juce::Image::RGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        // True ignores the component's own alpha level, so the text is drawn at full strength, as
        // in the expected image.
        c.paintEntireComponent (g, true);
        return image;
    }

    // The two lines read the figures in their formats: the picture inside the outline is exactly
    // the expected texts drawn in the display's font, place and colours.
    TEST_F (PerformanceDisplayTest, ShowsTheFiguresAsText)
    {
        display.processor = &processor;

        struct Case
        {
            double averageMs;
            double loadPercent;
            const char* averageText;
            const char* loadText;
        };

        // The average is shown with three decimals and the load with one, both rounded: 1.8704
        // becomes 1.870, 41.46 becomes 41.5 and 12.3456 becomes 12.346.
        const Case cases[]{
            {0.0, 0.0, "Avg: 0.000 ms", "CPU: 0.0%"},
            {1.8704, 41.46, "Avg: 1.870 ms", "CPU: 41.5%"},
            {12.3456, 100.0, "Avg: 12.346 ms", "CPU: 100.0%"},
        };

        for (const auto& c : cases)
        {
            processor.performanceStats.averageMs = c.averageMs;
            processor.performanceStats.cpuLoadPercent = c.loadPercent;
            const auto shown = renderOverBlack (display);

            // Drawn over the same black with the display's font height, inset, line height and
            // colour functions, so any difference in text, place or colour shows up as differing
            // pixels.
            juce::Image expected (juce::Image::RGB, boxWidth, boxHeight, true);
            {
                juce::Graphics g (expected);
                g.setFont (makeMonoFont (PerformanceDisplay::fontHeightPx));
                const int inset = PerformanceDisplay::textInsetPx, line = PerformanceDisplay::lineHeightPx;
                g.setColour (PerformanceDisplay::colourForAverage (c.averageMs));
                g.drawText (c.averageText, inset, inset, boxWidth - 2 * inset, line, juce::Justification::centredLeft);
                g.setColour (PerformanceDisplay::colourForLoad (c.loadPercent));
                g.drawText (c.loadText, inset, inset + line, boxWidth - 2 * inset, line,
                            juce::Justification::centredLeft);
            }

            int differing = 0;
            // The loops skip the outermost 1 px ring, where the display draws its outline and the
            // expected image draws nothing.
            for (int y = 1; y < boxHeight - 1; ++y)
                for (int x = 1; x < boxWidth - 1; ++x)
                    differing += controltest::near (shown.getPixelAt (x, y), expected.getPixelAt (x, y), 2) ? 0 : 1;
            // Every inner pixel must be within a tolerance of 2 of the expected image.
            EXPECT_EQ (differing, 0) << "expected \"" << c.averageText << "\" and \"" << c.loadText << "\"";
        }
    }

    TEST_F (PerformanceDisplayTest, AClickZeroesTheStatistics)
    {
        display.processor = &processor;
        auto& stats = processor.performanceStats;
        // One update leaves blockCount above zero, so the reset by the click below can be
        // observed.
        stats.update (2.0, 48000.0, 64);
        ASSERT_GT (stats.blockCount.load(), 0);

        display.mouseDown (controltest::eventAt (display, 10.0f, 10.0f));

        EXPECT_EQ (stats.averageMs.load(), 0.0);
        EXPECT_EQ (stats.peakMs.load(), 0.0);
        EXPECT_EQ (stats.cpuLoadPercent.load(), 0.0);
        EXPECT_EQ (stats.blockCount.load(), 0);
        // After the reset the average of 0 must show green again.
        EXPECT_STREQ (lineColour (controltest::render (display), 5), "green");
    }

    TEST_F (PerformanceDisplayTest, WithoutAProcessorShowsSoAndIgnoresClicks)
    {
        display.mouseDown (controltest::eventAt (display, 10.0f, 10.0f)); // must not touch anything

        const auto image = controltest::render (display);
        // More than 10 near-white pixels stand for the notice, no green means no figures are
        // drawn, and the top-left pixel must carry the outline colour.
        EXPECT_GT (controltest::countNear (image, juce::Colours::white, 10), 10) << "the white notice";
        EXPECT_EQ (controltest::countNear (image, PerformanceDisplay::green, 10), 0);
        EXPECT_TRUE (controltest::pixelIs (image, 0, 0, juce::Colour (0xff808080))) << "outline";
    }
} // namespace

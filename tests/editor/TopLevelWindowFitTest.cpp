// Where the standalone's window goes and how large it may stay, as pure geometry: the cases a test
// display cannot show for real (a screen smaller than the editor's minimum, a second display).
#include "editor/TopLevelWindowFit.h"

#include <gtest/gtest.h>

namespace
{
    // Each case gives the client rectangle, the frame border around it, the usable area and the
    // minimum client size, and expects the client rectangle that fitToArea returns.
    TEST (TopLevelWindowFit, FitToAreaKeepsTheFrameOnTheAreaAtTheLargestSizeThatFits)
    {
        // JUCE takes top, left, bottom and right, so this frame adds 4 pixels to the width and 31
        // to the height; on the 1920 by 1080 screen the client can be at most 1916 by 1049, placed
        // at 2, 29.
        const juce::BorderSize<int> twm (29, 2, 2, 2); // title and border, as twm frames a window
        const juce::BorderSize<int> none;
        const juce::Rectangle<int> screen (0, 0, 1920, 1080);

        struct Case
        {
            const char* name;
            juce::Rectangle<int> client;
            juce::BorderSize<int> frame;
            juce::Rectangle<int> area;
            juce::Point<int> minimum;
            juce::Rectangle<int> expected;
        };

        // Worked: in the bottom-right case the frame ends at 1000 + 1108 + 2 = 2110 and 600 + 664
        // + 2 = 1266, which is 190 and 186 past the screen, so the client moves to 810, 414. The
        // minimum wins only where the area cannot hold it, as in the 1280 by 720 case, and a
        // client already below it keeps its size.
        const Case cases[] = {
            {"on the area: untouched", {200, 150, 1108, 664}, twm, screen, {1108, 664}, {200, 150, 1108, 664}},
            {"past the bottom right: moved, not shrunk",
             {1000, 600, 1108, 664},
             twm,
             screen,
             {1108, 664},
             {810, 414, 1108, 664}},
            {"past the top left: title bar back on the area",
             {-300, -100, 1108, 664},
             twm,
             screen,
             {1108, 664},
             {2, 29, 1108, 664}},
            {"larger both ways: the whole area", {0, 0, 1958, 1234}, twm, screen, {1658, 964}, {2, 29, 1916, 1049}},
            {"taller only: the width and the left edge stay",
             {300, 100, 1300, 1234},
             twm,
             screen,
             {1108, 664},
             {300, 29, 1300, 1049}},
            {"no frame to add", {-50, -20, 2000, 1200}, none, screen, {1108, 664}, {0, 0, 1920, 1080}},
            {"area beside a panel on a second display",
             {2500, 100, 1500, 1100},
             twm,
             {1920, 40, 1280, 984},
             {1108, 664},
             {1922, 69, 1276, 953}},
            {"minimum too large for the area: the minimum, frame at the area's top left",
             {100, 50, 1958, 1234},
             twm,
             {0, 0, 1280, 720},
             {1658, 964},
             {2, 29, 1658, 964}},
            {"minimum too tall only: as wide as the area, as tall as the minimum",
             {100, 50, 1958, 1234},
             twm,
             {0, 0, 1920, 800},
             {1658, 964},
             {2, 29, 1916, 964}},
            {"below its minimum already: never grown",
             {100, 100, 800, 500},
             twm,
             screen,
             {1108, 664},
             {100, 100, 800, 500}},
        };

        for (const auto& c : cases)
        {
            const auto fitted = TopLevelWindowFit::fitToArea (c.client, c.frame, c.area, c.minimum);
            // Rectangles are compared with == and printed through toString, so a failure names the
            // case and both rectangles.
            EXPECT_TRUE (fitted == c.expected)
                << c.name << ": " << fitted.toString() << ", not " << c.expected.toString();
        }
    }
} // namespace

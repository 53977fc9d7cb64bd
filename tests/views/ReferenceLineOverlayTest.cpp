#include "views/ReferenceLineOverlay.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
    const juce::Rectangle<float> plot{40.0f, 24.0f, 600.0f, 300.0f};

    std::array<ReferenceLine, 4> standardLines()
    {
        std::array<ReferenceLine, 4> lines;
        const std::tuple<const char*, float, juce::uint32> setup[]{{"Flat", 0.0f, 0xff888888},
                                                                   {"Pink", -3.0f, 0xff44aa88},
                                                                   {"Beige", -4.5f, 0xff8844aa},
                                                                   {"Brown", -6.0f, 0xffaa4444}};
        for (size_t i = 0; i < lines.size(); ++i)
        {
            lines[i].label = std::get<0> (setup[i]);
            lines[i].slopeDbPerOct = std::get<1> (setup[i]);
            lines[i].colour = std::get<2> (setup[i]);
            lines[i].anchorDb = 0.0f;
        }
        return lines;
    }

    juce::Image drawInto (ReferenceLineOverlay& overlay, const FrequencyAxis& axis, float slope,
                          const std::array<ReferenceLine, 4>& lines)
    {
        juce::Image image (juce::Image::ARGB, 680, 360, true);
        juce::Graphics g (image);
        overlay.draw (g, plot, axis, slope, lines.data(), (int) lines.size());
        return image;
    }
} // namespace

// The lines tilt with the display slope: at +3 dB per octave the pink line lies flat at its anchor,
// and it is drawn there in its colour.
TEST (ReferenceLineOverlay, PinkLineIsFlatUnderAMatchingDisplaySlope)
{
    auto lines = standardLines();
    lines[1].enabled = true;
    lines[1].anchorDb = -30.0f;
    FrequencyAxis axis;
    ReferenceLineOverlay overlay;
    const auto image = drawInto (overlay, axis, 3.0f, lines);

    const auto bounds = overlay.getLinePath (1).getBounds();
    const auto expectedY = plot.getY() + axis.levelToY (-30.0f, plot.getHeight());
    EXPECT_NEAR (bounds.getY(), expectedY, 0.01f);
    EXPECT_NEAR (bounds.getHeight(), 0.0f, 0.01f);
    EXPECT_NEAR (bounds.getX(), plot.getX(), 0.01f);
    EXPECT_NEAR (bounds.getRight(), plot.getRight(), 0.01f);

    const auto pixel = image.getPixelAt (340, (int) expectedY);
    EXPECT_GT (pixel.getAlpha(), 0x80) << "the line is drawn at its level";
    EXPECT_GT (pixel.getGreen(), pixel.getRed()) << "in the pink line's green-blue colour";
    EXPECT_EQ (image.getPixelAt (340, (int) expectedY + 6).getAlpha(), 0) << "and nowhere near it";
    EXPECT_TRUE (overlay.getLinePath (0).isEmpty()) << "disabled lines are not drawn";
}

// Points outside the plot break the line; a line wholly outside draws nothing and has no label.
TEST (ReferenceLineOverlay, LinesOutsideThePlotDrawNothingAndLoseTheirLabel)
{
    auto lines = standardLines();
    lines[0].enabled = true;
    lines[0].anchorDb = 20.0f; // above the +3 dB top everywhere
    lines[3].enabled = true;   // brown through 0 dB at 1 kHz rises above the plot at the low end
    ReferenceLineOverlay overlay;
    drawInto (overlay, FrequencyAxis{}, 0.0f, lines);

    EXPECT_TRUE (overlay.getLinePath (0).isEmpty());
    ASSERT_EQ (overlay.getNumLabels(), 1);
    EXPECT_EQ (overlay.getLabelText (0), "Brown");
    const auto brown = overlay.getLinePath (3).getBounds();
    EXPECT_GT (brown.getX(), plot.getX() + 10.0f) << "cut where it rises above the plot";
    EXPECT_LE (brown.getY(), plot.getY() + 1.0f);
}

// The legend stacks the labels in the order the lines have at the plot's left edge, and follows
// when a line moves.
TEST (ReferenceLineOverlay, LegendOrderFollowsTheLinesAtTheLeftEdge)
{
    auto lines = standardLines();
    FrequencyAxis axis;
    axis.minDb = -90.0f;
    axis.maxDb = 40.0f;
    for (auto& line : lines)
        line.enabled = true;
    ReferenceLineOverlay overlay;
    drawInto (overlay, axis, 0.0f, lines);
    ASSERT_EQ (overlay.getNumLabels(), 4);
    const char* expected[]{"Brown", "Beige", "Pink", "Flat"}; // steeper lines lie higher at 20 Hz
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ (overlay.getLabelText (slot), expected[slot]) << "slot " << slot;

    lines[0].anchorDb = 39.0f;
    drawInto (overlay, axis, 0.0f, lines);
    EXPECT_EQ (overlay.getLabelText (0), "Flat") << "a changed anchor rebuilds the legend";
}

/*
 * Checks the default values of a ReferenceLine: disabled, no label, colour 0, a slope of -3 dB per
 * octave and an anchor of -30 dB. It also checks that copies are separate values.
 */
#include "ui/ReferenceLine.h"

#include <gtest/gtest.h>

TEST (ReferenceLine, DefaultIsADisabledMinusThreeDbTiltThroughMinusThirtyAtOneKilohertz)
{
    const ReferenceLine line;
    EXPECT_FALSE (line.enabled);
    EXPECT_TRUE (line.label.isEmpty());
    EXPECT_EQ (line.colour, 0u);
    EXPECT_FLOAT_EQ (line.slopeDbPerOct, -3.0f);
    EXPECT_FLOAT_EQ (line.anchorDb, -30.0f);
}

TEST (ReferenceLine, CopiesAreIndependent)
{
    ReferenceLine original;
    original.label = "Pink";

    auto copy = original;
    // Changing the label and slope of the copy must leave the original's fields untouched.
    copy.label << " noise";
    copy.slopeDbPerOct = -4.5f;

    EXPECT_EQ (original.label, "Pink");
    EXPECT_FLOAT_EQ (original.slopeDbPerOct, -3.0f);
}

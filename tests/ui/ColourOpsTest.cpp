/*
 * Checks ColourOps against expected ARGB values held in a table. Each row names a case, picks
 * brighter or darker, and gives the input, the amount and the result. Expected values truncate the
 * exact result: darker by 1.0 of 0x2e3037 halves each channel, so 0x37 (55) gives 27.5 and is
 * truncated to 0x1b. A second test checks that withAlpha touches only the top byte.
 */
#include "ui/ColourOps.h"

#include <gtest/gtest.h>

namespace
{
    // Selects which of the two ColourOps functions a row calls.
    enum class Op
    {
        brighter,
        darker
    };

    struct ColourCase
    {
        const char* name;
        Op op;
        juce::uint32 input;
        double amount;
        // Full ARGB word, alpha included, so rows can check that alpha passes through unchanged.
        juce::uint32 expected;
    };

    // Results computed with exact fractions. The rows marked "float" are where juce::Colour's single
    // precision would land one step lower.
    const ColourCase colourCases[]{
        {"hover top of Balanced control background", Op::brighter, 0xff1a1c24, 0.1, 0xff2e3037},
        {"hover bottom is half of the top", Op::darker, 0xff2e3037, 1.0, 0xff17181b},
        {"brighter(0.1) of f4 is exactly f5", Op::brighter, 0xfff4f50b, 0.1, 0xfff5f521},
        {"darker(0.2) of d8 is exactly b4", Op::darker, 0xff4c8bd8, 0.2, 0xff3f73b4},
        {"darker(0.1) of 21, 84, f2 is exactly 1e, 78, dc (float)", Op::darker, 0xff2184f2, 0.1, 0xff1e78dc},
        {"darker(0.35) of 51, a2 is exactly 3c, 78 (float)", Op::darker, 0xff51a200, 0.35, 0xff3c7800},
        {"slider thumb", Op::brighter, 0xff4c8bd8, 0.5, 0xff87b1e5},
        {"combo arrow", Op::brighter, 0xff4c8bd8, 0.35, 0xff7aa9e2},
        {"menu background", Op::brighter, 0xff1a1c24, 0.08, 0xff2a2c34},
        {"alpha is kept by brighter", Op::brighter, 0x2e1a1c24, 0.1, 0x2e2e3037},
        {"alpha is kept by darker", Op::darker, 0x80ffffff, 1.0, 0x807f7f7f},
        {"white stays white", Op::brighter, 0xffffffff, 1.0, 0xffffffff},
        {"black stays black", Op::darker, 0xff000000, 0.1, 0xff000000},
    };
} // namespace

TEST (ColourOps, BrighterAndDarkerTruncateTheExactResult)
{
    for (const auto& c : colourCases)
    {
        const auto in = juce::Colour (c.input);
        // Only the RGB channels move: darker by 1.0 of 0x80ffffff gives 0x807f7f7f, where 255
        // halves to 127.5 and truncates to 127.
        const auto out = c.op == Op::brighter ? ColourOps::brighter (in, c.amount) : ColourOps::darker (in, c.amount);
        // On failure the message names the row and shows both colours in display form, not only
        // the raw words.
        EXPECT_EQ (out.getARGB(), c.expected) << c.name << ": got " << out.toDisplayString (true) << ", want "
                                              << juce::Colour (c.expected).toDisplayString (true);
    }
}

TEST (ColourOps, WithAlphaReplacesOnlyTheAlphaByte)
{
    // 0xff93a0af with alpha 0x2e becomes 0x2e93a0af, keeping the three colour bytes as they were.
    EXPECT_EQ (ColourOps::withAlpha (juce::Colour (0xff93a0afu), 0x2e).getARGB(), 0x2e93a0afu);
    EXPECT_EQ (ColourOps::withAlpha (juce::Colour (0x00000000u), 0x4c).getARGB(), 0x4c000000u)
        << "transparent black keeps its zero channels";
}

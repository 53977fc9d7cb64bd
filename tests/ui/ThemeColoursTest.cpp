/*
 * Checks the global theme palette: a table gives each ThemeColours colour with its expected ARGB
 * value in the dark, light and balanced themes. A global test environment captures every colour
 * and the theme index before any test runs, which shows the program starts in the balanced theme.
 * The tests then apply theme indices, compare every colour with the table, and check the relations
 * that hold in every theme. TearDown puts the balanced palette back after each test.
 */
#include "ui/ThemeColours.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
    struct PaletteRow
    {
        const char* name;
        juce::Colour* colour;
        juce::uint32 dark, light, balanced;
    };

    // The row count, 19, must match the size of the snapshot array in StartupPalette.
    const std::array<PaletteRow, 19> paletteTable{{
        {"background", &ThemeColours::background, 0xff0d0f0d, 0xfff2f5f2, 0xff1a1c24},
        {"controlBackground", &ThemeColours::controlBackground, 0xff0d0f0d, 0xfff2f5f2, 0xff1a1c24},
        {"surface", &ThemeColours::surface, 0xff111411, 0xfff8faf8, 0xff2c3038},
        {"grid", &ThemeColours::grid, 0xff1a1f1a, 0xffd3dbd3, 0xff363c46},
        {"border", &ThemeColours::border, 0xff2a2d2b, 0xffaab4aa, 0xff474e58},
        {"spectrumGridLine", &ThemeColours::spectrumGridLine, 0xff1e221e, 0xffbfc8bf, 0xff3c4450},
        {"bandLabel", &ThemeColours::bandLabel, 0xff807820, 0xff807820, 0xff807820},
        {"primaryTrace", &ThemeColours::primaryTrace, 0xff3dcc6e, 0xff00ff70, 0xff45b97c},
        {"secondaryTrace", &ThemeColours::secondaryTrace, 0xffffff00, 0xffffcc00, 0xffcf9a3d},
        {"accent", &ThemeColours::accent, 0xff1e6ecc, 0xff00a0ff, 0xff4c8bd8},
        {"refPrimaryTrace", &ThemeColours::refPrimaryTrace, 0xff4499ff, 0xff00c8ff, 0xff5ea9f2},
        {"refSecondaryTrace", &ThemeColours::refSecondaryTrace, 0xffff66aa, 0xffff00cc, 0xffe075ac},
        {"textStrong", &ThemeColours::textStrong, 0xffffffff, 0xff101410, 0xfff4f7fa},
        {"text", &ThemeColours::text, 0xffe0e0e0, 0xff223022, 0xffd2dae4},
        {"textDim", &ThemeColours::textDim, 0xff556055, 0xff5a675a, 0xff8893a0},
        {"textMuted", &ThemeColours::textMuted, 0xff666666, 0xff788578, 0xff93a0af},
        {"textStrongTranslucent", &ThemeColours::textStrongTranslucent, 0xccffffff, 0xcc101410, 0xccf4f7fa},
        {"textSoftTranslucent", &ThemeColours::textSoftTranslucent, 0xb3ffffff, 0xb3202a20, 0xb3f4f7fa},
        {"highlightSoft", &ThemeColours::highlightSoft, 0xb3ffb6c1, 0xb3d47896, 0xb3ffb3c7},
    }};

    juce::uint32 expectedIn (const PaletteRow& row, int theme)
    {
        // Index 1 selects light and 2 selects balanced; any other index, including out-of-range
        // ones, expects the dark values.
        return theme == 1 ? row.light : theme == 2 ? row.balanced : row.dark;
    }

    // The palette as the process starts, taken before any test can apply a theme.
    struct StartupPalette final : public ::testing::Environment
    {
        void SetUp() override
        {
            for (size_t i = 0; i < paletteTable.size(); ++i)
                colours[i] = paletteTable[i].colour->getARGB();
            // Both stay at their initial values (zeros and -1) until the environment's SetUp runs.
            theme = ThemeColours::currentTheme;
        }

        static inline std::array<juce::uint32, 19> colours{};
        static inline int theme = -1;
    };

    // Registered during static initialisation, so the environment's SetUp takes its snapshot
    // before any test; googletest takes ownership of the object.
    [[maybe_unused]] const auto* const startupPalette = ::testing::AddGlobalTestEnvironment (new StartupPalette);

    class ThemeColoursTest : public ::testing::Test
    {
    protected:
        // Restoring balanced after each test puts back the palette the startup snapshot recorded,
        // so the order tests run in does not matter.
        void TearDown() override { applyTheme (ThemeColours::balancedTheme); }
    };
} // namespace

TEST_F (ThemeColoursTest, StartsAsBalancedBeforeAnyThemeIsApplied)
{
    EXPECT_EQ (StartupPalette::theme, 2);
    for (size_t i = 0; i < paletteTable.size(); ++i)
        EXPECT_EQ (StartupPalette::colours[i], paletteTable[i].balanced) << paletteTable[i].name;
}

TEST_F (ThemeColoursTest, EachIndexSelectsItsTableAndOthersFallBackToDark)
{
    struct Case
    {
        int index, table;
    };

    // Indices 7 and -1 load the dark palette, but the index is stored as given.
    for (const auto c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{7, 0}, Case{-1, 0}})
    {
        applyTheme (c.index);
        EXPECT_EQ (ThemeColours::currentTheme, c.index) << "index is stored unchanged";

        for (const auto& row : paletteTable)
            EXPECT_EQ (row.colour->getARGB(), expectedIn (row, c.table))
                << row.name << " after applyTheme(" << c.index << ")";
    }
}

TEST_F (ThemeColoursTest, LightThenBalancedRestoresTheStartupValues)
{
    applyTheme (1);
    // Light and then balanced must give back exactly the values captured at startup.
    applyTheme (2);

    for (size_t i = 0; i < paletteTable.size(); ++i)
        EXPECT_EQ (paletteTable[i].colour->getARGB(), StartupPalette::colours[i]) << paletteTable[i].name;
    EXPECT_EQ (ThemeColours::currentTheme, 2);
}

TEST_F (ThemeColoursTest, RelationsHoldInEveryTheme)
{
    for (int theme = 0; theme < 3; ++theme)
    {
        applyTheme (theme);
        // In every theme the control background equals the background, the band label is the same
        // fixed colour, and the translucent strong text is the strong text at alpha 0xcc.
        EXPECT_EQ (ThemeColours::controlBackground, ThemeColours::background) << "theme " << theme;
        EXPECT_EQ (ThemeColours::bandLabel.getARGB(), 0xff807820u) << "theme " << theme;
        EXPECT_EQ (ThemeColours::textStrongTranslucent, ThemeColours::textStrong.withAlpha ((juce::uint8) 0xcc))
            << "theme " << theme;
    }
}

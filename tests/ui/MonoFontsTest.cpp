/*
 * Checks how the monospaced font family is chosen: chooseMonoFontName walks its candidates in
 * their own order of preference and returns the first one found in the installed list, matching
 * case-insensitively on the whole name and keeping the candidate's spelling. When no candidate
 * matches it falls back to JUCE's default monospaced name. getMonoFontName applies the same choice
 * to the typefaces found on the system, and the font makers build plain, bold and light fonts in
 * that family.
 */
#include "ui/MonoFonts.h"

#include <gtest/gtest.h>

namespace
{
    struct FamilyCase
    {
        const char* name;
        juce::StringArray installed;
        juce::String expected; // empty: JUCE's default monospaced name
    };
} // namespace

TEST (MonoFonts, PicksTheFirstInstalledCandidate)
{
    const FamilyCase cases[]{
        {"Consolas ahead of Courier New", {"Arial", "Courier New", "Consolas"}, "Consolas"},
        {"case-insensitive match keeps the candidate's spelling", {"consolas"}, "Consolas"},
        {"JetBrains Mono is preferred over all", {"Monaco", "Menlo", "JetBrains Mono"}, "JetBrains Mono"},
        {"order of the candidates, not of the installed list", {"Courier New", "DejaVu Sans Mono"}, "DejaVu Sans Mono"},
        {"last candidate", {"Courier New"}, "Courier New"},
        {"none of the candidates", {"Arial", "Times New Roman"}, {}},
        {"nothing installed", {}, {}},
        {"a longer name is not a match", {"Consolas Nerd Font"}, {}},
    };

    for (const auto& c : cases)
    {
        // An empty expected name stands for the default monospaced name, which is looked up at run
        // time rather than written into the table.
        const auto expected = c.expected.isEmpty() ? juce::Font::getDefaultMonospacedFontName() : c.expected;
        EXPECT_EQ (chooseMonoFontName (c.installed), expected) << c.name;
    }
}

TEST (MonoFonts, ProcessWideNameComesFromTheInstalledFamilies)
{
    EXPECT_EQ (getMonoFontName(), chooseMonoFontName (juce::Font::findAllTypefaceNames()));
    // Repeated calls return the same name.
    EXPECT_EQ (getMonoFontName(), getMonoFontName());
}

TEST (MonoFonts, MakersKeepFamilyAndHeight)
{
    const auto plain = makeMonoFont (14.0f);
    const auto bold = makeMonoBoldFont (14.0f);
    const auto light = makeMonoLightFont (14.0f);

    for (const auto* font : {&plain, &bold, &light})
    {
        EXPECT_EQ (font->getTypefaceName(), getMonoFontName());
        // Each maker keeps the requested height of 14 px.
        EXPECT_FLOAT_EQ (font->getHeight(), 14.0f);
    }

    EXPECT_FALSE (plain.isBold());
    EXPECT_TRUE (bold.isBold());
    // The light variant is chosen by style name rather than by a bold flag.
    EXPECT_EQ (light.getTypefaceStyle(), "Light");
}

/*
 * Picks one monospace family from a fixed preference list, falling back to JUCE's default, and
 * builds plain, bold and light fonts of it at a given pixel height.
 */
#include "ui/MonoFonts.h"

const juce::StringArray& getMonoFontCandidates()
{
    static const juce::StringArray candidates{"JetBrains Mono",   "Menlo",           "SF Mono", "Consolas",
                                              "DejaVu Sans Mono", "Liberation Mono", "Monaco",  "Courier New"};
    return candidates;
}

juce::String chooseMonoFontName (const juce::StringArray& installedFamilies)
{
    // The list order, not the installed order, decides: the first candidate present wins even if
    // others come earlier in installedFamilies.
    for (const auto& candidate : getMonoFontCandidates())
        if (installedFamilies.contains (candidate, true))
            return candidate;

    return juce::Font::getDefaultMonospacedFontName();
}

juce::String getMonoFontName()
{
    // Scanning the installed families is slow; paint code calls this on every repaint.
    static const juce::String name = chooseMonoFontName (juce::Font::findAllTypefaceNames());
    return name;
}

juce::Font makeMonoFont (float heightPx)
{
    return juce::Font (getMonoFontName(), heightPx, juce::Font::plain);
}

juce::Font makeMonoBoldFont (float heightPx)
{
    auto font = makeMonoFont (heightPx);
    // The bold flag is ORed onto the existing flags, so any other style flag of the base font
    // stays.
    return font.withStyle (font.getStyleFlags() | juce::Font::bold);
}

juce::Font makeMonoLightFont (float heightPx)
{
    auto font = makeMonoFont (heightPx);
    font.setTypefaceStyle ("Light");
    return font;
}

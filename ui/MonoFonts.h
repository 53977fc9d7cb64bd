#pragma once

#include <juce_graphics/juce_graphics.h>

/** The monospace family that every text of the product is set in, when the embedded face is not
    used (the look-and-feel maps every font to the embedded JetBrains Mono Regular when it loads).
*/

/** Families in order of preference. */
const juce::StringArray& getMonoFontCandidates();

/** The first candidate found among installedFamilies (compared case-insensitively, returned as
    the candidate list spells it), else JUCE's default monospaced name.
*/
juce::String chooseMonoFontName (const juce::StringArray& installedFamilies);

/** chooseMonoFontName over the families installed at first call; the result is kept for the life
    of the process, so fonts installed later are not seen.
*/
juce::String getMonoFontName();

/** Plain monospace font of the given height in px. */
juce::Font makeMonoFont (float heightPx);

/** makeMonoFont with the bold flag added. */
juce::Font makeMonoBoldFont (float heightPx);

/** makeMonoFont with the typeface style "Light". */
juce::Font makeMonoLightFont (float heightPx);

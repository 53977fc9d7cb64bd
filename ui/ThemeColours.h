#pragma once

#include <juce_graphics/juce_graphics.h>

/** The product's palette: process-wide colours that components read when they paint.

    Message thread only; there is no change notification. A few objects keep copies (the
    look-and-feel's colour scheme, view backgrounds and grids, the pills of the header, footer,
    hint bar and preference panel) and must be refreshed by whoever calls applyTheme.
*/
struct ThemeColours final
{
    static constexpr int darkTheme = 0;
    static constexpr int lightTheme = 1;
    static constexpr int balancedTheme = 2;

    static juce::Colour background;
    static juce::Colour controlBackground;
    static juce::Colour surface;
    static juce::Colour grid;
    static juce::Colour border;
    static juce::Colour spectrumGridLine;
    static juce::Colour bandLabel;
    static juce::Colour primaryTrace;
    static juce::Colour secondaryTrace;
    static juce::Colour accent;
    static juce::Colour refPrimaryTrace;
    static juce::Colour refSecondaryTrace;
    static juce::Colour textStrong;
    static juce::Colour text;
    static juce::Colour textDim;
    static juce::Colour textMuted;
    static juce::Colour textStrongTranslucent;
    static juce::Colour textSoftTranslucent;
    static juce::Colour highlightSoft;

    /** The index last passed to applyTheme, kept as given (7 stays 7); Balanced before any call. */
    static int currentTheme;

    ThemeColours() = delete;
};

/** Copies one built-in theme into the palette: 1 Light, 2 Balanced, anything else Dark.
    Repaints nothing; the caller refreshes the copies and repaints.
*/
void applyTheme (int theme);

/** The contrast ratio of two colours as WCAG 2 defines it, alpha ignored: 1 for equal colours up to
    21 for black on white. */
double contrastRatio (juce::Colour a, juce::Colour b);

/** The wanted text colour when it reads on the background at least as well as body text must (4.5:1,
    WCAG AA), else the theme's text colour, which reads on every background of its theme. Some of the
    palette's muted tints fall short in the Dark and Light themes. */
juce::Colour readableText (juce::Colour wanted, juce::Colour background);

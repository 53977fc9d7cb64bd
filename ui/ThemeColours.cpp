/*
 * Holds three built-in palettes as constant records and copies one of them into the shared static
 * colours on request; it also measures contrast between two colours and picks a readable text
 * colour from that measure. The statics start as the balanced record, applyTheme overwrites all
 * nineteen together, and readableText reads ThemeColours::text at call time, so its fallback
 * follows the theme last applied.
 */
#include "ui/ThemeColours.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Fields are filled by position in the records below, so a new colour must be added at the
    // same place in the struct and in all three records, and copied in applyTheme.
    struct ThemeRecord
    {
        juce::uint32 background, controlBackground, surface, grid, border, spectrumGridLine, bandLabel, primaryTrace,
            secondaryTrace, accent, refPrimaryTrace, refSecondaryTrace, textStrong, text, textDim, textMuted,
            textStrongTranslucent, textSoftTranslucent, highlightSoft;
    };

    constexpr ThemeRecord darkRecord{
        0xff0d0f0d, 0xff0d0f0d, 0xff111411, 0xff1a1f1a, 0xff2a2d2b, 0xff1e221e, 0xff807820,
        0xff3dcc6e, 0xffffff00, 0xff1e6ecc, 0xff4499ff, 0xffff66aa, 0xffffffff, 0xffe0e0e0,
        0xff556055, 0xff666666, 0xccffffff, 0xb3ffffff, 0xb3ffb6c1,
    };

    constexpr ThemeRecord lightRecord{
        0xfff2f5f2, 0xfff2f5f2, 0xfff8faf8, 0xffd3dbd3, 0xffaab4aa, 0xffbfc8bf, 0xff807820,
        0xff00ff70, 0xffffcc00, 0xff00a0ff, 0xff00c8ff, 0xffff00cc, 0xff101410, 0xff223022,
        0xff5a675a, 0xff788578, 0xcc101410, 0xb3202a20, 0xb3d47896,
    };

    constexpr ThemeRecord balancedRecord{
        0xff1a1c24, 0xff1a1c24, 0xff2c3038, 0xff363c46, 0xff474e58, 0xff3c4450, 0xff807820,
        0xff45b97c, 0xffcf9a3d, 0xff4c8bd8, 0xff5ea9f2, 0xffe075ac, 0xfff4f7fa, 0xffd2dae4,
        0xff8893a0, 0xff93a0af, 0xccf4f7fa, 0xb3f4f7fa, 0xb3ffb3c7,
    };
} // namespace

// Balanced from the start, so anything painted before the stored theme is applied shows it.
juce::Colour ThemeColours::background{balancedRecord.background};
juce::Colour ThemeColours::controlBackground{balancedRecord.controlBackground};
juce::Colour ThemeColours::surface{balancedRecord.surface};
juce::Colour ThemeColours::grid{balancedRecord.grid};
juce::Colour ThemeColours::border{balancedRecord.border};
juce::Colour ThemeColours::spectrumGridLine{balancedRecord.spectrumGridLine};
juce::Colour ThemeColours::bandLabel{balancedRecord.bandLabel};
juce::Colour ThemeColours::primaryTrace{balancedRecord.primaryTrace};
juce::Colour ThemeColours::secondaryTrace{balancedRecord.secondaryTrace};
juce::Colour ThemeColours::accent{balancedRecord.accent};
juce::Colour ThemeColours::refPrimaryTrace{balancedRecord.refPrimaryTrace};
juce::Colour ThemeColours::refSecondaryTrace{balancedRecord.refSecondaryTrace};
juce::Colour ThemeColours::textStrong{balancedRecord.textStrong};
juce::Colour ThemeColours::text{balancedRecord.text};
juce::Colour ThemeColours::textDim{balancedRecord.textDim};
juce::Colour ThemeColours::textMuted{balancedRecord.textMuted};
juce::Colour ThemeColours::textStrongTranslucent{balancedRecord.textStrongTranslucent};
juce::Colour ThemeColours::textSoftTranslucent{balancedRecord.textSoftTranslucent};
juce::Colour ThemeColours::highlightSoft{balancedRecord.highlightSoft};
int ThemeColours::currentTheme = ThemeColours::balancedTheme;

void applyTheme (int theme)
{
    ThemeColours::currentTheme = theme;

    const auto& r = theme == ThemeColours::lightTheme      ? lightRecord
                    : theme == ThemeColours::balancedTheme ? balancedRecord
                                                           : darkRecord;

    ThemeColours::background = juce::Colour (r.background);
    ThemeColours::controlBackground = juce::Colour (r.controlBackground);
    ThemeColours::surface = juce::Colour (r.surface);
    ThemeColours::grid = juce::Colour (r.grid);
    ThemeColours::border = juce::Colour (r.border);
    ThemeColours::spectrumGridLine = juce::Colour (r.spectrumGridLine);
    ThemeColours::bandLabel = juce::Colour (r.bandLabel);
    ThemeColours::primaryTrace = juce::Colour (r.primaryTrace);
    ThemeColours::secondaryTrace = juce::Colour (r.secondaryTrace);
    ThemeColours::accent = juce::Colour (r.accent);
    ThemeColours::refPrimaryTrace = juce::Colour (r.refPrimaryTrace);
    ThemeColours::refSecondaryTrace = juce::Colour (r.refSecondaryTrace);
    ThemeColours::textStrong = juce::Colour (r.textStrong);
    ThemeColours::text = juce::Colour (r.text);
    ThemeColours::textDim = juce::Colour (r.textDim);
    ThemeColours::textMuted = juce::Colour (r.textMuted);
    ThemeColours::textStrongTranslucent = juce::Colour (r.textStrongTranslucent);
    ThemeColours::textSoftTranslucent = juce::Colour (r.textSoftTranslucent);
    ThemeColours::highlightSoft = juce::Colour (r.highlightSoft);
}

namespace
{
    double relativeLuminance (juce::Colour c)
    {
        // Each 0 to 255 channel is linearised with the sRGB transfer curve: the straight segment
        // up to 0.04045, the 2.4 power above it.
        const auto linear = [] (juce::uint8 channel)
        {
            const double v = channel / 255.0;
            return v <= 0.04045 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
        };

        // The weights favour green and alpha is never read: grey 0x80 in every channel gives about
        // 0.216, white 1 and black 0.
        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    }
} // namespace

double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = relativeLuminance (a);
    const auto lb = relativeLuminance (b);
    // The larger luminance always goes on top, so argument order does not matter; the 0.05 terms
    // keep black from dividing by zero, giving 1.05 / 0.05 = 21 for black and white.
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

juce::Colour readableText (juce::Colour wanted, juce::Colour background)
{
    constexpr double bodyTextContrast = 4.5;
    // Grey 0x80 reaches about 5.3 on black and is kept, but only about 3.95 on white and is
    // replaced by the theme's text colour; a ratio of exactly 4.5 keeps the wanted colour.
    return contrastRatio (wanted, background) >= bodyTextContrast ? wanted : ThemeColours::text;
}

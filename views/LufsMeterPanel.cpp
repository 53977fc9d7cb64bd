/*
 * Implements the loudness side panel. processNewData reads the eight figures from ILufsSource on
 * each tick, compares them with the previous values, and repaints only the bar and the value
 * strips that changed. resized lays out the bar column, the reset button, the five main rows, the
 * three maxima rows and the compact rows, and it drops the cached background. paint rebuilds that
 * opaque background image when the size, render scale or theme colours differ, blits it, and then
 * draws the bar level, the marker and the values over it. Each figure painter runs twice: with
 * background true for boxes and labels into the image, and with false for values clipped to their
 * reach.
 */
#include "views/LufsMeterPanel.h"

#include "ui/ColourOps.h"
#include "ui/FigureText.h"
#include "ui/MonoFonts.h"
#include "ui/ThemeColours.h"

#include <cmath>

namespace
{
    // Traffic-light colours shared by loudnessColour, peakColour and dynamicsColour; each rule
    // picks them at its own thresholds.
    constexpr juce::uint32 redArgb = 0xffcc4444;
    constexpr juce::uint32 orangeArgb = 0xffd9881f;
    constexpr juce::uint32 greenArgb = 0xff2ea862;
    constexpr juce::uint8 barOutlineAlpha = 0x66;
    constexpr float barCornerPx = 2.0f;
    constexpr float highlightCornerPx = 4.0f;
    constexpr float maxRowCornerPx = 10.0f;
    constexpr int scaleLabelWidthPx = 24;
    constexpr int scaleLabelHeightPx = 14;
    constexpr float scaleFontPx = 12.0f;
    constexpr float tickWidthPx = 3.0f;
    constexpr float markerWidthPx = 5.0f;
    constexpr float markerHeightPx = 10.0f;
    // With the 48 px column, the bar starts 32 px in and is 34 px narrower, so it is 14 px wide.
    // Labels (24 px) and ticks (3 px) fit to its left, and the marker (tip at +1, 5 px wide) ends
    // 4 px past the column, inside the 6 px gap.
    constexpr int barLeftInsetPx = 32;
    constexpr int barWidthLossPx = 34;
    constexpr int barVerticalInsetPx = 6;
    constexpr int gapBeforeDynamicsPx = 12;
    constexpr int maxLabelHeightPx = 15;
    // The first two main figures use large rows and the other three use small rows; labelPaddingPx
    // is added to the label font height to give each row's label strip.
    constexpr int largeRowPx = 50, smallRowPx = 40, labelPaddingPx = 4;
    // Compact rows are capped at 26 px, their text is inset 4 px on each side, and the label takes
    // the top 10 px.
    constexpr int compactRowMaxPx = 26, compactTextInsetPx = 4, compactLabelPx = 10;

    // "+2" … "-15", made once.
    const juce::String& scaleLabel (int mark)
    {
        // Built on first use: one label per whole LUFS from +2 down to -15, 18 in all. Zero gets
        // no sign because only m >= 1 is prefixed.
        static const auto labels = []
        {
            juce::StringArray all;
            for (int m = (int) LufsMeterPanel::barTopLufs; m >= (int) LufsMeterPanel::barBottomLufs; --m)
                all.add (m >= 1 ? "+" + juce::String (m) : juce::String (m));
            return all;
        }();
        // Index is barTopLufs - mark, so mark -3 gives index 5, "-3". paintBarBox passes only
        // marks within the bar range.
        return labels.getReference ((int) LufsMeterPanel::barTopLufs - mark);
    }
} // namespace

//==============================================================================
LufsMeterPanel::ResetButton::ResetButton()
    : juce::Button ("LufsReset")
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip ("Reset integrated LUFS, max trackers and histogram");
}

void LufsMeterPanel::ResetButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Pressed draws strongest, hover draws normal text colour, and idle draws dim.
    g.setColour (down ? ThemeColours::textStrong : highlighted ? ThemeColours::text : ThemeColours::textDim);

    // Inset 1 px on each side and clamped at zero so a collapsed button draws a degenerate path.
    // The radius is 45% of the smaller inner side.
    const float w = (float) std::max (0, getWidth() - 2), h = (float) std::max (0, getHeight() - 2);
    const float cx = w / 2.0f + 1.0f, cy = h / 2.0f + 1.0f, r = 0.45f * std::min (w, h);

    juce::Path arc;
    // JUCE arc angles run clockwise from twelve o'clock; this span leaves an opening near the top.
    arc.addCentredArc (cx, cy, r, r, 0.0f, juce::MathConstants<float>::pi / 4.0f, 1.7f * juce::MathConstants<float>::pi,
                       true);
    g.strokePath (arc, juce::PathStrokeType (1.4f));

    juce::Path head;
    // Small upward-pointing triangle on the circle's right edge, which turns the arc into an
    // arrow.
    head.addTriangle (cx + r - 0.16f * r, cy - 0.15f * r, cx + r + 0.16f * r, cy - 0.15f * r, cx + r, cy - 0.55f * r);
    g.fillPath (head);
}

//==============================================================================
LufsMeterPanel::LufsMeterPanel (ILufsSource* source)
    : AudioVisualizerBase (fifoCapacitySamples, windowSizeSamples)
    , lufsSource (source)
    , largeStyle{makeMonoFont (14.0f), makeMonoBoldFont (24.0f), makeMonoFont (12.0f), 6}
    , smallStyle{makeMonoFont (11.0f), makeMonoBoldFont (18.0f), makeMonoFont (11.0f), 4}
    , compactStyle{makeMonoFont (9.0f), makeMonoBoldFont (13.0f), makeMonoFont (9.0f), 0}
    , scaleFont (makeMonoLightFont (scaleFontPx))
{
    // A null source makes the button inert and leaves every figure at its initial value.
    resetButton.onClick = [this]
    {
        if (lufsSource != nullptr)
            lufsSource->requestReset();
    };
    addAndMakeVisible (resetButton);
}

LufsMeterPanel::~LufsMeterPanel()
{
    // Stops the timer before members go away, so no tick reaches processNewData during
    // destruction.
    stopTimer();
}

// Deliberately empty: the figures come from lufsSource, not from pushed audio.
void LufsMeterPanel::pushSamples (const juce::AudioBuffer<float>&) {}

void LufsMeterPanel::setSampleRate (double newSampleRate)
{
    AudioVisualizerBase::setSampleRate (newSampleRate);
}

// The sample count is unused; each call is just a polling tick.
void LufsMeterPanel::processNewData (int)
{
    if (lufsSource == nullptr)
        return;

    // The order here defines the figure indexes used by valueArea and valueReach: the five main
    // rows first, then the three maxima. The field order differs from the assignment order below.
    const std::array<float, numFigures> before{shortTerm, integrated,   loudnessRange, psr,
                                               plr,       momentaryMax, shortTermMax,  peakMax};

    shortTerm = lufsSource->getShortTermLufs();
    integrated = lufsSource->getIntegratedLufs();
    psr = lufsSource->getPsr();
    loudnessRange = lufsSource->getLoudnessRange();
    plr = lufsSource->getPlr();
    momentaryMax = lufsSource->getMomentaryMax();
    shortTermMax = lufsSource->getShortTermMax();
    peakMax = lufsSource->getPeakMax();

    // Only what changed is repainted: the meter publishes ten times a second and most figures
    // hold for longer, so most ticks repaint nothing and the others a few small areas.
    const std::array<float, numFigures> after{shortTerm, integrated,   loudnessRange, psr,
                                              plr,       momentaryMax, shortTermMax,  peakMax};
    // NaN never equals itself, so without the second test a missing value would repaint on every
    // tick; 0 and -0 also count as unchanged.
    const auto changed = [] (float a, float b) { return !(a == b) && !(std::isnan (a) && std::isnan (b)); };

    // The bar fill follows shortTerm and the marker follows integrated, so either change touches
    // the bar area.
    if (changed (before[0], after[0]) || changed (before[1], after[1]))
        repaint (barLevelArea());

    for (int i = 0; i < numFigures; ++i)
        if (changed (before[(size_t) i], after[(size_t) i]))
            repaint (valueReach (i));
}

juce::Rectangle<int> LufsMeterPanel::valueArea (int figure) const noexcept
{
    // Compact mode: the 10 px label strip is removed from the inset row, so a 26 px row leaves a
    // 16 px value strip. The min stops a short row from going negative.
    if (compact)
    {
        const auto row = compactRows[(size_t) figure].reduced (compactTextInsetPx, 0);
        return row.withTrimmedTop (std::min (compactLabelPx, row.getHeight()));
    }

    // Main figure: if the label font were 14 px high, the label strip would be 18 px and a 50 px
    // row would keep 32 px for the value.
    if (figure < (int) mainRows.size())
    {
        const auto row = mainRows[(size_t) figure];
        const auto& style = figure < 2 ? largeStyle : smallStyle;
        const int labelHeight = juce::roundToInt (style.label.getHeight()) + labelPaddingPx;
        return row.withTrimmedTop (std::min (labelHeight, row.getHeight()));
    }

    // Figures 5 to 7 map to maxRows 0 to 2; the 15 px label strip leaves 25 px of a 40 px row.
    const auto row = maxRows[(size_t) (figure - (int) mainRows.size())];
    return row.withTrimmedTop (std::min (maxLabelHeightPx, row.getHeight()));
}

juce::Rectangle<int> LufsMeterPanel::valueReach (int figure) const noexcept
{
    const auto& style = compact ? compactStyle : figure < 2 ? largeStyle : smallStyle;
    // If the value font were 24 px high, the strip would grow by 13 px above and below and would
    // span the full panel width.
    return valueArea (figure)
        .expanded (0, juce::roundToInt (style.value.getHeight() / 2.0f) + 1)
        .withX (0)
        .withWidth (getWidth());
}

juce::Rectangle<int> LufsMeterPanel::barLevelArea() const noexcept
{
    // The marker's tip sits 1 px right of the bar and its half height reaches past the bar's ends;
    // one more pixel all round takes the anti-aliased edges.
    const auto bar = getBarRectangle();
    // With a 14 px bar, the area grows 6 px to the right (1 + 5), then 1 px on each side and 6 px
    // (5 + 1) above and below, and is then rounded out to whole pixels.
    return bar.withRight (bar.getRight() + 1.0f + markerWidthPx)
        .expanded (1.0f, markerHeightPx / 2.0f + 1.0f)
        .getSmallestIntegerContainer();
}

//==============================================================================
juce::String LufsMeterPanel::formatValue (float value)
{
    // NaN compares false everywhere; it reads as absent rather than "nan".
    if (!(value > absentBelow))
        return "--";

    // Initial figures of -100 therefore show "--" until the source reports a value.
    return FigureText::format (value, 1);
}

juce::Colour LufsMeterPanel::loudnessColour (float lufs)
{
    // Red at -1 LUFS and above, orange from -8, green from -23, and dim below -23: -14 is green
    // and -5 is orange.
    if (!(lufs > absentBelow))
        return ThemeColours::textDim;
    if (lufs >= -1.0f)
        return juce::Colour (redArgb);
    if (lufs >= -8.0f)
        return juce::Colour (orangeArgb);
    if (lufs >= -23.0f)
        return juce::Colour (greenArgb);
    return ThemeColours::textDim;
}

juce::Colour LufsMeterPanel::peakColour (float db)
{
    // Red at 0 dB and above, orange in [-1, 0), and green otherwise, so -0.3 dB is orange.
    if (!(db > absentBelow))
        return ThemeColours::textDim;
    if (db >= 0.0f)
        return juce::Colour (redArgb);
    if (db >= -1.0f)
        return juce::Colour (orangeArgb);
    return juce::Colour (greenArgb);
}

juce::Colour LufsMeterPanel::dynamicsColour (float lu)
{
    // Higher is better here: green at 8 LU and above, orange from 4, red below, so 6 LU is orange.
    if (!(lu > absentBelow))
        return ThemeColours::textDim;
    if (lu >= 8.0f)
        return juce::Colour (greenArgb);
    if (lu >= 4.0f)
        return juce::Colour (orangeArgb);
    return juce::Colour (redArgb);
}

juce::Colour LufsMeterPanel::colourFor (ColourRule rule, float value)
{
    switch (rule)
    {
    case ColourRule::loudness:
        return loudnessColour (value);
    case ColourRule::peak:
        return peakColour (value);
    case ColourRule::dynamics:
        return dynamicsColour (value);
    // The strong rule ignores the value, so loudness range stays textStrong even when it reads
    // "--".
    case ColourRule::strong:
        break;
    }
    return ThemeColours::textStrong;
}

//==============================================================================
void LufsMeterPanel::resized()
{
    // Example at 200 x 400: inner area 188 x 388, column 48, and rest 140 minus a 6 px gap leaves
    // 134 starting at x0 = 60. The button sits at (176, 6), the main area at y 24 is 232 high, and
    // the maxima at y 268 are 126 high.
    const int width = getWidth(), height = getHeight();
    const int innerWidth = std::max (0, width - 2 * marginPx);
    const int innerHeight = std::max (0, height - 2 * marginPx);

    const int column = std::min (barColumnWidthPx, innerWidth);
    barArea = {marginPx, marginPx, column, innerHeight};
    int rest = innerWidth - column;
    const int gap = std::min (marginPx, rest);
    rest -= gap;
    const int x0 = marginPx + column + gap;

    const int buttonHeight = std::min (buttonSizePx, innerHeight);
    const int buttonWidth = std::min (buttonSizePx, rest);
    resetButton.setBounds (x0 + rest - buttonWidth, marginPx, buttonWidth, buttonHeight);

    // Main figures take what is left after the button, and maxima take what is left after both,
    // anchored to the bottom margin.
    const int mainHeight = std::min (mainHeightPx, innerHeight - buttonHeight);
    mainArea = {x0, marginPx + buttonHeight, rest, mainHeight};

    const int maxHeight = std::min (maxHeightPx, innerHeight - buttonHeight - mainHeight);
    maxArea = {x0, height - marginPx - maxHeight, rest, maxHeight};

    // Three 40 px rows at a 43 px pitch fill the 126 px maxima area exactly (2 × 43 + 40).
    for (size_t row = 0; row < maxRows.size(); ++row)
        maxRows[row] = {x0, maxArea.getY() + (int) row * maxRowPitchPx, rest, maxRowHeightPx};

    // An invalid image forces paint to rebuild the background at the new size.
    backgroundImage = {};

    // Compact form: the figures share the height beside the bar, one row each.
    compact = height < compactBelowHeightPx;
    // The height under the button is split into eight rows capped at 26 px: at height 300, 270 / 8
    // = 33 gives 26.
    const int compactRow =
        std::min (compactRowMaxPx, std::max (0, innerHeight - buttonHeight) / (int) compactRows.size());
    for (size_t i = 0; i < compactRows.size(); ++i)
        compactRows[i] = {x0, marginPx + buttonHeight + (int) i * compactRow, rest, compactRow};

    // The five main figures stack from the top, with a gap before the third.
    int cursor = mainArea.getY(), remaining = mainArea.getHeight();
    for (size_t i = 0; i < mainRows.size(); ++i)
    {
        // The 12 px gap separates the two loudness figures from loudness range and the dynamics
        // figures; in the example, rows 0 and 1 take 24 to 124 and rows 2 to 4 take 136 to 256.
        if (i == 2)
        {
            const int skip = std::min (gapBeforeDynamicsPx, remaining);
            cursor += skip;
            remaining -= skip;
        }

        // When the area runs out, later rows shrink, down to zero height.
        const int rowHeight = std::min (remaining, i < 2 ? largeRowPx : smallRowPx);
        mainRows[i] = {mainArea.getX(), cursor, mainArea.getWidth(), rowHeight};
        cursor += rowHeight;
        remaining -= rowHeight;
    }
}

juce::Rectangle<float> LufsMeterPanel::getBarRectangle() const noexcept
{
    // For a 48 px column and a 388 px inner height, this gives x 38, y 12, width 14 and height
    // 376.
    return {(float) (barArea.getX() + barLeftInsetPx), (float) (barArea.getY() + barVerticalInsetPx),
            (float) std::max (0, barArea.getWidth() - barWidthLossPx),
            (float) std::max (0, barArea.getHeight() - 2 * barVerticalInsetPx)};
}

float LufsMeterPanel::levelToY (float lufs) const noexcept
{
    const auto bar = getBarRectangle();
    // Levels outside +2 to -15 LUFS pin to the bar's ends. Example: -6.5 gives 8.5 / 17 = 0.5 of
    // 376 px, so y = 388 - 188 = 200.
    const float limited = juce::jlimit (barBottomLufs, barTopLufs, lufs);
    return bar.getBottom() - (limited - barBottomLufs) / (barTopLufs - barBottomLufs) * bar.getHeight();
}

bool LufsMeterPanel::BackgroundColours::operator== (const BackgroundColours& other) const noexcept
{
    return background == other.background && controlBackground == other.controlBackground && border == other.border &&
           bandLabel == other.bandLabel && text == other.text && textDim == other.textDim;
}

LufsMeterPanel::BackgroundColours LufsMeterPanel::currentBackgroundColours() noexcept
{
    return {ThemeColours::background, ThemeColours::controlBackground,
            ThemeColours::border,     ThemeColours::bandLabel,
            ThemeColours::text,       ThemeColours::textDim};
}

void LufsMeterPanel::rebuildBackground (float scale)
{
    backgroundScale = scale;
    backgroundColours = currentBackgroundColours();
    // Sized in device pixels and at least 1 × 1; the scale transform lets the painters below keep
    // working in logical coordinates.
    backgroundImage =
        juce::Image (juce::Image::RGB, std::max (1, juce::roundToInt ((float) getWidth() * scale)),
                     std::max (1, juce::roundToInt ((float) getHeight() * scale)), false, juce::NativeImageType());

    juce::Graphics g (backgroundImage);
    g.addTransform (juce::AffineTransform::scale (scale));
    // The image is opaque and not cleared, so the fill must cover every pixel first.
    g.fillAll (ThemeColours::background);
    paintBarBox (g);
    // Compact mode draws only the compact rows; the main rows and maxima hold stale geometry then.
    if (compact)
    {
        paintCompactFigures (g, true);
        return;
    }
    paintMainFigures (g, true);
    paintMaxima (g, true);
}

void LufsMeterPanel::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    // Rebuilt on a size, render-scale or theme change only (resized drops it): at a high render
    // scale the fill, boxes and labels cost several times what the figures do.
    const float scale = getRenderScale();
    // The 0.01 tolerance keeps float noise in the render scale from rebuilding on every paint.
    if (!backgroundImage.isValid() || std::abs (scale - backgroundScale) > 0.01f ||
        !(backgroundColours == currentBackgroundColours()))
        rebuildBackground (scale);

    // Usually only the areas a tick marked are repainted; the figures outside the clip are skipped.
    g.drawImage (backgroundImage, getLocalBounds().toFloat());
    if (g.clipRegionIntersects (barLevelArea()))
        paintBarLevel (g);
    if (compact)
    {
        paintCompactFigures (g, false);
        return;
    }
    paintMainFigures (g, false);
    paintMaxima (g, false);
}

void LufsMeterPanel::paintBarBox (juce::Graphics& g) const
{
    const auto bar = getBarRectangle();

    g.setColour (ThemeColours::controlBackground);
    g.fillRoundedRectangle (bar, barCornerPx);
    // The outline is the border colour at alpha 0x66.
    g.setColour (ColourOps::withAlpha (ThemeColours::border, barOutlineAlpha));
    g.drawRoundedRectangle (bar, barCornerPx, 1.0f);

    // The ticks end at the bar's left edge and the labels lie left of them: the level fill drawn
    // later over the bar never touches them.
    g.setFont (scaleFont);
    for (int mark = (int) barTopLufs; mark >= (int) barBottomLufs; --mark)
    {
        const float y = levelToY ((float) mark);
        if (y < bar.getY() - 1.0f || y > bar.getBottom() + 1.0f)
            continue;

        // Rounding puts each 1 px tick on a whole pixel row; its label is centred on that row in
        // the 24 px strip at the column's left edge.
        const int row = juce::roundToInt (y);
        g.setColour (ThemeColours::border);
        g.fillRect (juce::Rectangle<float> (bar.getX() - tickWidthPx, (float) row, tickWidthPx, 1.0f));
        g.setColour (ThemeColours::bandLabel);
        g.drawText (scaleLabel (mark), barArea.getX(), row - scaleLabelHeightPx / 2, scaleLabelWidthPx,
                    scaleLabelHeightPx, juce::Justification::centredRight, false);
    }
}

void LufsMeterPanel::paintBarLevel (juce::Graphics& g) const
{
    const auto bar = getBarRectangle();
    const float level = levelToY (shortTerm);
    // At or below -15 LUFS the level is clamped to the bottom, leaving nothing to fill.
    if (shortTerm > absentBelow && level < bar.getBottom())
    {
        g.setColour (ThemeColours::primaryTrace);
        g.fillRoundedRectangle (bar.withTop (level), barCornerPx);
    }

    if (integrated > absentBelow)
    {
        // The triangle's tip is 1 px right of the bar at the integrated level, and its base is 5
        // px further out.
        const float y = levelToY (integrated), tip = bar.getRight() + 1.0f;
        juce::Path marker;
        marker.addTriangle (tip, y, tip + markerWidthPx, y - markerHeightPx / 2.0f, tip + markerWidthPx,
                            y + markerHeightPx / 2.0f);
        g.setColour (ThemeColours::secondaryTrace);
        g.fillPath (marker);
    }
}

void LufsMeterPanel::paintValueAndUnit (juce::Graphics& g, juce::Rectangle<int> area, float value, ColourRule rule,
                                        const char* unit, const FigureStyle& style)
{
    const auto text = formatValue (value);
    const auto& valueFont = style.value;
    const auto& unitFont = style.unit;
    const int valueWidth = (int) std::ceil (valueFont.getStringWidthFloat (text));
    const int unitWidth = (int) std::ceil (unitFont.getStringWidthFloat (unit));
    // Value, gap and unit are centred as one block: area 130, gap 6, unit 40 and value 60 give an
    // offset of 12.
    const int x = area.getX() + (area.getWidth() - style.gapPx - unitWidth - valueWidth) / 2;

    g.setFont (valueFont);
    g.setColour (colourFor (rule, value));
    g.drawText (text, x, area.getY(), valueWidth, area.getHeight(), juce::Justification::centredLeft, false);

    g.setFont (unitFont);
    // Units are always dim; only the value takes the rule's colour.
    g.setColour (ThemeColours::textDim);
    g.drawText (unit, x + valueWidth + style.gapPx, area.getY(), unitWidth, area.getHeight(),
                juce::Justification::centredLeft, false);
}

void LufsMeterPanel::paintMainFigures (juce::Graphics& g, bool background) const
{
    struct Figure
    {
        const char* label;
        float value;
        const char* unit;
        ColourRule rule;
        bool highlighted;
    };

    // The row order must match the snapshot in processNewData and the mainRows indexes; only
    // INTEGRATED is highlighted.
    const Figure figures[]{{"SHORT TERM", shortTerm, "LUFS", ColourRule::loudness, false},
                           {"INTEGRATED", integrated, "LUFS", ColourRule::loudness, true},
                           {"LOUDNESS RANGE", loudnessRange, "LU", ColourRule::strong, false},
                           {"DYNAMICS", psr, "LU", ColourRule::dynamics, false},
                           {"AVG DYNAMICS", plr, "LU", ColourRule::dynamics, false}};
    for (size_t i = 0; i < mainRows.size(); ++i)
    {
        const auto& figure = figures[i];
        const auto row = mainRows[i];
        const auto& style = i < 2 ? largeStyle : smallStyle;
        const int labelHeight = juce::roundToInt (style.label.getHeight()) + labelPaddingPx;

        // The background pass draws the highlight box and the label strip only; values are left to
        // the per-paint pass.
        if (background)
        {
            if (figure.highlighted)
            {
                g.setColour (ThemeColours::controlBackground);
                g.fillRoundedRectangle (row.reduced (1).toFloat(), highlightCornerPx);
            }

            g.setFont (style.label);
            g.setColour (figure.highlighted ? ThemeColours::text : ThemeColours::textDim);
            g.drawText (figure.label, row.getX(), row.getY(), row.getWidth(), labelHeight, juce::Justification::centred,
                        false);
            continue;
        }

        // Values outside the repaint clip are skipped, which is what makes the small repaints in
        // processNewData cheap.
        if (g.clipRegionIntersects (valueReach ((int) i)))
            paintValueAndUnit (g, valueArea ((int) i), figure.value, figure.rule, figure.unit, style);
    }
}

void LufsMeterPanel::paintMaxima (juce::Graphics& g, bool background) const
{
    struct Maximum
    {
        const char* label;
        float value;
        const char* unit;
        ColourRule rule;
    };

    const Maximum maxima[]{{"MOMENTARY MAX", momentaryMax, "LUFS", ColourRule::loudness},
                           {"SHORT TERM MAX", shortTermMax, "LUFS", ColourRule::loudness},
                           {"PEAK MAX", peakMax, "dB", ColourRule::peak}};
    const auto& style = smallStyle;

    for (size_t i = 0; i < maxRows.size(); ++i)
    {
        const auto row = maxRows[i];
        // Zero-sized rows are skipped on both passes.
        if (row.getWidth() <= 0 || row.getHeight() <= 0)
            continue;

        if (background)
        {
            g.setColour (ThemeColours::controlBackground);
            g.fillRoundedRectangle (row.toFloat(), maxRowCornerPx);
            g.setFont (style.label);
            g.setColour (ThemeColours::textDim);
            g.drawText (maxima[i].label, row.getX(), row.getY(), row.getWidth(), maxLabelHeightPx,
                        juce::Justification::centred, false);
            continue;
        }

        // Maxima take figure indexes 5 to 7, after the five main figures.
        if (const int figure = (int) (mainRows.size() + i); g.clipRegionIntersects (valueReach (figure)))
            paintValueAndUnit (g, valueArea (figure), maxima[i].value, maxima[i].rule, maxima[i].unit, style);
    }
}

void LufsMeterPanel::paintCompactFigures (juce::Graphics& g, bool background) const
{
    struct Figure
    {
        const char* label;
        float value;
        ColourRule rule;
    };

    const Figure figures[]{{"SHORT TERM", shortTerm, ColourRule::loudness},
                           {"INTEGRATED", integrated, ColourRule::loudness},
                           {"LOUDNESS RANGE", loudnessRange, ColourRule::strong},
                           {"DYNAMICS", psr, ColourRule::dynamics},
                           {"AVG DYNAMICS", plr, ColourRule::dynamics},
                           {"MOMENTARY MAX", momentaryMax, ColourRule::loudness},
                           {"SHORT TERM MAX", shortTermMax, ColourRule::loudness},
                           {"PEAK MAX", peakMax, ColourRule::peak}};
    // INTEGRATED, as in the full layout.
    constexpr int highlighted = 1;

    for (int i = 0; i < (int) compactRows.size(); ++i)
    {
        const auto row = compactRows[(size_t) i];
        if (row.getWidth() <= 0 || row.getHeight() <= 0)
            continue;

        const auto& figure = figures[i];

        if (background)
        {
            if (i == highlighted)
            {
                g.setColour (ThemeColours::controlBackground);
                g.fillRoundedRectangle (row.reduced (0, 1).toFloat(), highlightCornerPx);
            }

            g.setFont (compactStyle.label);
            g.setColour (i == highlighted ? ThemeColours::text : ThemeColours::textDim);
            // The label is squeezed into the top 10 px; the final true truncates it with an
            // ellipsis when the narrowed row is too short.
            g.drawText (figure.label, row.reduced (compactTextInsetPx, 0).withHeight (compactLabelPx),
                        juce::Justification::centredLeft, true);
            continue;
        }

        if (g.clipRegionIntersects (valueReach (i)))
        {
            g.setFont (compactStyle.value);
            g.setColour (colourFor (figure.rule, figure.value));
            // Right-aligned with no unit, in compactStyle's value font.
            g.drawText (formatValue (figure.value), valueArea (i), juce::Justification::centredRight, false);
        }
    }
}

//==============================================================================
void LufsMeterPanel::mouseEnter (const juce::MouseEvent&)
{
    // Without a hint manager, hovering does nothing; the handle is kept in hoverHint until
    // mouseExit resets it.
    if (hintManager != nullptr)
        hoverHint = hintManager->pushHint ("HOVER", "M=400ms  |  S=3s  |  I=gated  |  LRA=EBU 3342");
}

void LufsMeterPanel::mouseExit (const juce::MouseEvent&)
{
    hoverHint.reset();
}

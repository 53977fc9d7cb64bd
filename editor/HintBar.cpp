/*
 * Draws the editor's bottom strip, with a hint on the left and four dropdown pills with labels and
 * dividers on the right. resized places the pills from the right edge inward and records label
 * boxes that getHintTextArea and paint reuse. The hint's layout is cached: rebuildHintText and
 * visibility changes set layoutWidth to -1, and paint redoes the layout only when the width
 * differs, also rebuilding when the theme colours copied into it go stale.
 */
#include "editor/HintBar.h"

#include "ui/MonoFonts.h"
#include "ui/ThemeColours.h"

namespace
{
    constexpr juce::uint8 backgroundAlpha = 0xf2;
    constexpr int dividerToNextPillPx = 8;
    constexpr const char* pillLabels[]{"FFT", "OVL", "DCY", "SLP"};
} // namespace

HintBar::HintBar()
    : fftPill ({"2048", "4096", "8192"}, ThemeColours::textMuted)
    , overlapPill ({"2x", "4x", "8x"}, ThemeColours::textMuted)
    , decayPill ({"Off", "Fast", "Med", "Slow"}, ThemeColours::textMuted)
    , slopePill ({"0", "+3", "+4.5"}, ThemeColours::textMuted)
{
    // The strip takes no clicks itself, but its pills still do.
    setInterceptsMouseClicks (false, true);

    for (auto* pill : {&fftPill, &overlapPill, &decayPill, &slopePill})
        addAndMakeVisible (*pill);

    // The pills are built with the muted colour; this switches them to the accent.
    refreshColours();

    for (auto& divider : dividers)
        addAndMakeVisible (divider);

    rebuildHintText();
}

HintBar::~HintBar() = default;

void HintBar::refreshColours()
{
    for (auto* pill : {&fftPill, &overlapPill, &decayPill, &slopePill})
    {
        pill->colour = ThemeColours::accent;
        pill->repaint();
    }
}

void HintBar::setHint (const juce::String& key, const juce::String& description)
{
    if (key == hintKey && description == hintDescription)
        return;

    hintKey = key;
    hintDescription = description;
    rebuildHintText();
    repaint();
}

void HintBar::setControlsVisible (bool visible)
{
    for (auto* pill : {&fftPill, &overlapPill, &decayPill, &slopePill})
        pill->setVisible (visible);

    for (auto& divider : dividers)
        divider.setVisible (visible);

    // The text area depends on which pills show, so the next paint must lay the text out again.
    layoutWidth = -1.0f;
    repaint();
}

void HintBar::resized()
{
    // For a 28 px strip the pills start at (28 - 20) / 2 = 4.
    const auto pillY = (getHeight() - pillHeightPx) / 2;
    auto area = getLocalBounds();
    area.removeFromRight (rightMarginPx);

    DropdownPill* pills[]{&fftPill, &overlapPill, &decayPill, &slopePill};

    // The FFT pill is rightmost and the slope pill leftmost; on an 800 px strip the slope label
    // box spans 336 to 364.
    for (int i = 0; i < numPills; ++i)
    {
        pills[i]->setBounds (area.removeFromRight (pillWidthPx).withY (pillY).withHeight (pillHeightPx));
        area.removeFromRight (labelGapPx);
        labelBoxes[(size_t) i] = area.removeFromRight (labelWidthPx);

        if (i < numPills - 1)
        {
            dividers[(size_t) i].setBounds (area.removeFromRight (dividerWidthPx));
            area.removeFromRight (dividerToNextPillPx);
        }
    }

    updateDividers();
    layoutWidth = -1.0f;
    repaint();
}

void HintBar::updateDividers()
{
    const DropdownPill* pills[]{&fftPill, &overlapPill, &decayPill, &slopePill};

    // Divider i separates pills i and i+1 and shows only when both do.
    for (size_t i = 0; i < dividers.size(); ++i)
        dividers[i].setVisible (pills[i]->isVisible() && pills[i + 1]->isVisible());
}

juce::Rectangle<float> HintBar::getHintTextArea() const noexcept
{
    auto right = getWidth();

    // With the 800 px layout the text ends at 336 - 8 = 328, giving a width of 328 - 24 = 304. The
    // left inset is subtracted twice so the text keeps a matching right margin.
    if (slopePill.isVisible())
        right = labelBoxes[3].getX() - textGapPx;
    else if (decayPill.isVisible())
        right = labelBoxes[2].getX() - textGapPx;

    return {(float) textLeftPx, 0.0f, (float) juce::jmax (0, right - 2 * textLeftPx),
            (float) juce::jmax (0, getHeight())};
}

void HintBar::rebuildHintText()
{
    // The colours are copied so paint can spot a theme change.
    labelFont = makeMonoBoldFont (fontHeightPx);
    layoutKeyColour = ThemeColours::textStrong;
    layoutDescriptionColour = ThemeColours::textDim;

    hintText = {};
    hintText.setJustification (juce::Justification::centredLeft);

    if (hintKey.isNotEmpty())
        hintText.append (hintKey + "  ", labelFont, layoutKeyColour);

    if (hintDescription.isNotEmpty())
        hintText.append (hintDescription, makeMonoFont (fontHeightPx), layoutDescriptionColour);

    layoutWidth = -1.0f;
}

void HintBar::paint (juce::Graphics& g)
{
    g.fillAll (ThemeColours::background.withAlpha (backgroundAlpha));

    // A theme change repaints without telling the bar; the copied colours show it.
    if (layoutKeyColour != ThemeColours::textStrong || layoutDescriptionColour != ThemeColours::textDim)
        rebuildHintText();

    const auto area = getHintTextArea();

    // -1 never equals a real width, so a reset always forces a new layout.
    if (area.getWidth() != layoutWidth)
    {
        layoutWidth = area.getWidth();
        hintLayout.createLayout (hintText, layoutWidth);
    }

    hintLayout.draw (g, area);

    g.setFont (labelFont);
    g.setColour (ThemeColours::textDim);

    const DropdownPill* pills[]{&fftPill, &overlapPill, &decayPill, &slopePill};

    // Labels are drawn only for visible pills, right-aligned against the gap before each pill.
    for (size_t i = 0; i < labelBoxes.size(); ++i)
        if (pills[i]->isVisible())
            g.drawText (pillLabels[i], labelBoxes[i], juce::Justification::centredRight, true);
}

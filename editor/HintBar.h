#pragma once

#include "ui/DropdownPill.h"
#include "ui/VerticalDivider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The strip at the bottom of the editor: the hint of the control under the pointer on the left,
    the analyser's FFT, overlap, decay and slope pills on the right. It stores and draws; the editor
    decides what it shows and wires the pills. Message thread only.
*/
class HintBar final : public juce::Component
{
public:
    static constexpr int pillWidthPx = 64;
    static constexpr int pillHeightPx = 20;
    static constexpr int labelWidthPx = 28;
    static constexpr int dividerWidthPx = 12;
    static constexpr int rightMarginPx = 20;
    static constexpr int labelGapPx = 4;
    static constexpr int textLeftPx = 12;
    static constexpr int textGapPx = 8;
    static constexpr float fontHeightPx = 12.0f;

    HintBar();
    ~HintBar() override;

    /** Repaints only when the pair differs from the one shown. */
    void setHint (const juce::String& key, const juce::String& description);
    void setControlsVisible (bool visible);

    /** The pills keep a copy of the accent colour: the editor calls this after every theme change. */
    void refreshColours();

    const juce::String& getHintKey() const noexcept { return hintKey; }
    const juce::String& getHintDescription() const noexcept { return hintDescription; }

    /** Where the hint text is laid out: it stops short of the leftmost visible pill label. */
    juce::Rectangle<float> getHintTextArea() const noexcept;
    /** The hint as laid out: the key and two blanks in bold when there is a key, then the description. */
    const juce::AttributedString& getHintText() const noexcept { return hintText; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    DropdownPill fftPill;
    DropdownPill overlapPill;
    DropdownPill decayPill;
    DropdownPill slopePill;

private:
    static constexpr int numPills = 4;

    void rebuildHintText();
    void updateDividers();

    juce::String hintKey;
    juce::String hintDescription;
    std::array<juce::Rectangle<int>, numPills> labelBoxes; // FFT, OVL, DCY, SLP
    std::array<VerticalDivider, numPills - 1> dividers;

    // The laid-out hint, rebuilt when the text, the width or the palette changes rather than on
    // every paint.
    juce::AttributedString hintText;
    juce::TextLayout hintLayout;
    juce::Font labelFont; // monospace bold, for the key and the pill labels
    float layoutWidth = -1.0f;
    juce::Colour layoutKeyColour;
    juce::Colour layoutDescriptionColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HintBar)
};

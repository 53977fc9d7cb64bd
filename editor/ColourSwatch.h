#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

/** A small colour field with an optional caption; a click opens a colour selector in a call-out
    box, and every colour picked there becomes the swatch's colour and is reported.

    Message thread only. The owner sets the fields directly and repaints after setting `colour`.
*/
class ColourSwatch final : public juce::Component, public juce::ChangeListener
{
public:
    /** Component ID of the editor's scaled content root; a call-out box opened inside it scales
        with the editor. */
    static constexpr const char* contentRootId = "vornalis.contentRoot";
    static constexpr int selectorWidthPx = 200;
    static constexpr int selectorHeightPx = 260;
    static constexpr float cornerRadiusPx = 3.0f;
    static constexpr float captionFontHeight = 14.0f;

    ColourSwatch() = default;
    ~ColourSwatch() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    juce::Colour colour;
    juce::String label;
    std::function<void (juce::Colour)> onColourChanged;

private:
    // The call-out box owns the selector and may outlive the swatch; the swatch must leave the
    // selector's listeners before it goes, or a change message still queued would reach freed
    // memory.
    juce::Component::SafePointer<juce::ColourSelector> openSelector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourSwatch)
};

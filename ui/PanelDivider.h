#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The draggable bar between the active view and the side metering column. */
class PanelDivider final : public juce::Component
{
public:
    PanelDivider() = default;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    bool isHovered() const noexcept { return hovered; }
    bool isDragging() const noexcept { return dragging; }

    /** Screen pixels moved since the last step; positive means a move to the left. */
    std::function<void (int deltaX)> onDrag;

private:
    int lastX = 0; // screen x of the last press or drag step
    bool hovered = false;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelDivider)
};

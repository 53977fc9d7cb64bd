#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An invisible layer under an open overlay panel that catches clicks outside the panel. */
class PanelBackdrop final : public juce::Component
{
public:
    PanelBackdrop() = default;

    void mouseDown (const juce::MouseEvent& e) override;

    std::function<void()> onClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelBackdrop)
};

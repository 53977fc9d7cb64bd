#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A thin separator between groups of controls; clicks fall through to the bar behind it. */
class VerticalDivider final : public juce::Component
{
public:
    VerticalDivider();

    void paint (juce::Graphics& g) override;

    float insetY = 8.0f;
    float insetX = 4.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalDivider)
};

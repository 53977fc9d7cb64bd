#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The product mark and wordmark at the left of the header. A press on the drawn part starts or
    stops a wave through the five bars. Paints in a design space 60 units high. */
class Logo final : public juce::Component, private juce::Timer
{
public:
    static constexpr float designHeight = 60.0f;
    static constexpr float hitWidthInDesignUnits = 220.0f;
    static constexpr int frameIntervalMs = 16;
    static constexpr float phaseStepRadians = 0.15f;
    static constexpr float phaseWrapRadians = 628.31854f; // 200 pi: keeps the phase small while sin() stays continuous
    static constexpr float waveAmplitudeInDesignUnits = 6.0f;

    Logo() = default;
    ~Logo() override;

    bool isAnimating() const noexcept { return animating; }
    float getPhase() const noexcept { return phase; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;

    /** One animation step; the timer calls it every frameIntervalMs. */
    void advance();

private:
    void timerCallback() override;
    float scale() const noexcept { return (float) getHeight() / designHeight; }

    bool animating = false;
    float phase = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Logo)
};

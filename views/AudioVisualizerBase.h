#pragma once

#include "views/SampleFifo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// Common base of the analysis views: owns the FIFO that the audio thread fills, drains it into
// the analysis window every 16 ms on the message thread, lets the view analyse and repaints.
// Views derive from IAudioDataSink themselves and forward pushSamples and setSampleRate here.
class AudioVisualizerBase : public juce::Component, public juce::Timer
{
public:
    static constexpr int timerIntervalMs = 16;
    static constexpr double defaultSampleRate = 44100.0;

    AudioVisualizerBase (int fifoCapacity, int windowSize);
    ~AudioVisualizerBase() override;

    // Audio thread: channels 0 and 1, or channel 0 as both; empty buffers are ignored.
    virtual void pushSamples (const juce::AudioBuffer<float>& buffer);

    // Any thread: only hands the rate (Hz) to the next tick. A rate outside SampleRateLimits is
    // never adopted, and it voids a rate handed over before it that no tick has taken yet.
    virtual void setSampleRate (double newSampleRate);

    // Message thread: the rate of the samples in the window (Hz).
    double getWindowSampleRate() const noexcept { return sampleRate; }

    // Pixels per logical pixel on the display that holds most of this component.
    float getRenderScale() const;

    // A cleared ARGB image of width x height logical pixels at the given scale (each side at least 1 px).
    static juce::Image makeScaledImage (int width, int height, float scale);

protected:
    // Message thread, every tick, after numNewSamples moved into the window (also when 0). When
    // the view drains the FIFO itself, numNewSamples are ready in the FIFO instead, and the view
    // moves at most that many into the window.
    virtual void processNewData (int numNewSamples) = 0;

    // Message thread, after a new rate was adopted into sampleRate.
    virtual void sampleRateChanged() {}

    void timerCallback() override;

    // Message thread. A view that analyses on hop boundaries moves the samples itself, in pulls
    // that end on each boundary, so that no frame holds samples newer than its last one. Such a
    // view must take every waiting sample on each tick, frozen or not, or the FIFO fills and the
    // newest samples are dropped.
    void setViewDrainsFifo (bool shouldDrainItself) noexcept { viewDrainsFifo = shouldDrainItself; }

    SampleFifo fifo;
    double sampleRate = defaultSampleRate; // message thread: the rate of the samples in the window
    bool needsRepaint = false;             // message thread: makes the next tick repaint

private:
    std::atomic<double> pendingSampleRate{0.0};
    bool viewDrainsFifo = false; // message thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioVisualizerBase)
};

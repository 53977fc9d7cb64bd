/*
 * Moves samples and the sample rate from the audio side to the message thread, where a 16 ms timer
 * runs the analysis. The audio thread fills the FIFO, and any thread hands a rate over through an
 * atomic. Each tick first adopts a pending rate, then moves new samples into the window or leaves
 * them to a view that drains the FIFO itself, lets the subclass analyse, and repaints when
 * something changed. Helpers size images to the display's pixel scale.
 */
#include "views/AudioVisualizerBase.h"

#include "engine/SampleRateLimits.h"

AudioVisualizerBase::AudioVisualizerBase (int fifoCapacity, int windowSize)
    : fifo (fifoCapacity, windowSize)
{
    startTimer (timerIntervalMs);
}

AudioVisualizerBase::~AudioVisualizerBase()
{
    stopTimer();
}

void AudioVisualizerBase::pushSamples (const juce::AudioBuffer<float>& buffer)
{
    fifo.pushBuffer (buffer);
}

void AudioVisualizerBase::setSampleRate (double newSampleRate)
{
    // A refused rate hands over 0, which is never adopted and voids an earlier rate not yet taken.
    pendingSampleRate.store (SampleRateLimits::isUsable (newSampleRate) ? newSampleRate : 0.0,
                             std::memory_order_release);
}

void AudioVisualizerBase::timerCallback()
{
    // Exchanging with 0 means each handed-over rate is taken by one tick only, and a refused rate,
    // stored as 0, reads as none.
    const double newRate = pendingSampleRate.exchange (0.0, std::memory_order_acq_rel);
    const bool rateAdopted = newRate > 0.0;

    if (rateAdopted)
    {
        sampleRate = newRate;
        sampleRateChanged();
    }

    // A self-draining view gets the count waiting in the FIFO, and nothing is moved here.
    const int numNew = viewDrainsFifo ? fifo.getNumReady() : fifo.pullIntoWindow();
    processNewData (numNew);

    // needsRepaint lets a view ask for a frame with no new samples, for example after a setting
    // change.
    if (numNew > 0 || rateAdopted || needsRepaint)
    {
        needsRepaint = false;
        repaint();
    }
}

float AudioVisualizerBase::getRenderScale() const
{
    float displayScale = 1.0f;

    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        displayScale = (float) display->scale;

    // Display scale times the component's own transform scale: a 2.0 display with a 1.5 component
    // scale gives 3.0.
    return displayScale * juce::Component::getApproximateScaleFactorForComponent (this);
}

juce::Image AudioVisualizerBase::makeScaledImage (int width, int height, float scale)
{
    // A width of 100 at scale 1.25 gives 125 px, and a width of 0 still gives 1 px.
    const int pixelWidth = std::max (1, juce::roundToInt ((float) width * scale));
    const int pixelHeight = std::max (1, juce::roundToInt ((float) height * scale));
    return juce::Image (juce::Image::ARGB, pixelWidth, pixelHeight, true, juce::NativeImageType());
}

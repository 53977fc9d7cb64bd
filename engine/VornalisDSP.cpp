#include "engine/VornalisDSP.h"

void VornalisDSP::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    loudnessMeter.prepare (spec.sampleRate);
    prepared = true;
}

void VornalisDSP::process (juce::AudioBuffer<float>& buffer)
{
    if (! prepared || bypass.load (std::memory_order_relaxed))
        return;

    loudnessMeter.process (buffer);
}

void VornalisDSP::reset() {}

void VornalisDSP::setChannelMode (int mode) { channelMode.store (mode); }
void VornalisDSP::setGain (float newGainDb) { gainDb.store (newGainDb, std::memory_order_relaxed); }
void VornalisDSP::setDryWet (float wet) { wetProportion.store (juce::jlimit (0.0f, 1.0f, wet), std::memory_order_relaxed); }
void VornalisDSP::setBypass (bool shouldBypass) { bypass.store (shouldBypass, std::memory_order_relaxed); }
void VornalisDSP::setPrimaryEnable (bool enabled) { primaryEnable.store (enabled, std::memory_order_relaxed); }
void VornalisDSP::setSecondaryEnable (bool enabled) { secondaryEnable.store (enabled, std::memory_order_relaxed); }
void VornalisDSP::setTransientLength (float milliseconds) { juce::ignoreUnused (milliseconds); }

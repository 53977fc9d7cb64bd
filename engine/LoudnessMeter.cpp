#include "engine/LoudnessMeter.h"

void LoudnessMeter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
}

void LoudnessMeter::process (const juce::AudioBuffer<float>& buffer)
{
    juce::ignoreUnused (buffer);
}

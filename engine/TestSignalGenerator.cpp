#include "engine/TestSignalGenerator.h"

void TestSignalGenerator::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    reset();
}

void TestSignalGenerator::reset()
{
}

void TestSignalGenerator::render (juce::AudioBuffer<float>& buffer)
{
    if (! active || buffer.getNumSamples() == 0 || buffer.getNumChannels() == 0)
        return;

    buffer.clear();
}

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Replaces the main input with a test signal while active. Audio thread only, apart from
// prepare and reset on the preparing thread. Placeholder: renders silence.
class TestSignalGenerator final
{
public:
    TestSignalGenerator() = default;

    void prepare (double newSampleRate);
    void reset();
    void render (juce::AudioBuffer<float>& buffer);

    // Copied from the parameters by the processor at the start of every block.
    bool active = false;
    int type = 0;
    int stereoMode = 0;
    float frequencyHz = 1000.0f;
    float levelDb = -18.0f;
    float sweepRate = 10.0f;

private:
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestSignalGenerator)
};

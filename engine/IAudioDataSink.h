#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// Receives the main input from the audio thread. Implementations copy what they need into
// their own lock-free storage and return at once: they are called under the registry's spin lock.
class IAudioDataSink
{
public:
    virtual ~IAudioDataSink() = default;

    // Audio thread: a block of the main input as it enters the DSP.
    virtual void pushSamples (const juce::AudioBuffer<float>& buffer) = 0;

    // The sample rate of the blocks that follow (Hz).
    virtual void setSampleRate (double sampleRate) = 0;

    // Audio thread: host position in quarter notes at the end of the block, and whether it plays.
    virtual void setTransportInfo (double ppqAtBlockEnd, bool isPlaying)
    {
        juce::ignoreUnused (ppqAtBlockEnd, isPlaying);
    }
};

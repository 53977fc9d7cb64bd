#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The single receiver of the sidechain (or the listened reference) signal.
class IGhostDataSink
{
public:
    virtual ~IGhostDataSink() = default;

    // Audio thread: copy and return at once.
    virtual void pushGhostSamples (const juce::AudioBuffer<float>& buffer) = 0;
};

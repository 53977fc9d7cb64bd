/*
 * Test doubles for the engine's audio and ghost sinks. Each push increments blocks and copies the
 * buffer into last, so a test can read how many blocks arrived and the latest one. The rate and
 * transport calls only store their most recent arguments.
 */
#pragma once

#include "engine/IAudioDataSink.h"
#include "engine/IGhostDataSink.h"

#include <vector>

// Sinks that remember what the audio thread handed them. Test-only: they allocate.
struct RecordingSink final : IAudioDataSink
{
    void pushSamples (const juce::AudioBuffer<float>& buffer) override
    {
        ++blocks;
        last.makeCopyOf (buffer);
    }

    void setSampleRate (double rate) override { sampleRate = rate; }

    void setTransportInfo (double ppq, bool playing) override
    {
        lastPpq = ppq;
        lastPlaying = playing;
        ++transportCalls;
    }

    int blocks = 0;
    int transportCalls = 0;
    double sampleRate = 0.0;
    // Stays -1 until setTransportInfo is first called.
    double lastPpq = -1.0;
    bool lastPlaying = false;
    juce::AudioBuffer<float> last;
};

struct RecordingGhostSink final : IGhostDataSink
{
    void pushGhostSamples (const juce::AudioBuffer<float>& buffer) override
    {
        ++blocks;
        last.makeCopyOf (buffer);
    }

    int blocks = 0;
    juce::AudioBuffer<float> last;
};

/*
 * Keeps an unowned list of audio sinks plus one ghost sink behind a single spin lock, and fans
 * sample blocks, transport info and the sample rate out to them. The rate of the last broadcast is
 * stored, so a sink added after a prepare is still handed that rate.
 */
#include "engine/DataSinkRegistry.h"

#include <algorithm>

DataSinkRegistry::DataSinkRegistry()
{
    // Room for the editor's four views, so registering them does not reallocate under the lock.
    sinks.reserve (reservedSinks);
}

void DataSinkRegistry::add (IAudioDataSink* sink)
{
    if (sink == nullptr)
        return;

    const juce::SpinLock::ScopedLockType sl (lock);
    sinks.push_back (sink);

    // The rate is 0 before the first broadcast, so a sink added that early gets no rate until
    // broadcastSampleRate runs.
    if (sampleRate > 0.0)
        sink->setSampleRate (sampleRate);
}

void DataSinkRegistry::remove (IAudioDataSink* sink)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    // Erase-remove drops every copy of the pointer; removing a sink that was never added changes
    // nothing.
    sinks.erase (std::remove (sinks.begin(), sinks.end(), sink), sinks.end());
}

void DataSinkRegistry::setGhost (IGhostDataSink* ghostSink)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    // Swapped under the lock, so a send already under way finishes before this returns and the old
    // ghost is not called afterwards.
    ghost.store (ghostSink);
}

void DataSinkRegistry::broadcastSamples (const juce::AudioBuffer<float>& buffer)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    for (auto* sink : sinks)
        sink->pushSamples (buffer);
}

void DataSinkRegistry::broadcastTransportInfo (double ppqAtBlockEnd, bool isPlaying)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    for (auto* sink : sinks)
        sink->setTransportInfo (ppqAtBlockEnd, isPlaying);
}

void DataSinkRegistry::broadcastSampleRate (double newSampleRate)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    sampleRate = newSampleRate;

    for (auto* sink : sinks)
        sink->setSampleRate (newSampleRate);
}

void DataSinkRegistry::sendGhostSamples (const juce::AudioBuffer<float>& mainBuffer,
                                         const juce::AudioBuffer<float>& sidechainBuffer, bool sidechainPresent,
                                         bool referenceListen)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    auto* g = ghost.load();
    if (g == nullptr || !sidechainPresent)
        return;

    // referenceListen hands the ghost the main buffer instead of the sidechain buffer.
    g->pushGhostSamples (referenceListen ? mainBuffer : sidechainBuffer);
}

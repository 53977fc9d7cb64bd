#pragma once

#include "engine/DataSinkRegistry.h"
#include "engine/ILufsSource.h"
#include "engine/ParameterListener.h"
#include "engine/PerformanceStats.h"
#include "engine/TestSignalGenerator.h"
#include "engine/VornalisDSP.h"
#include "services/AnalyticsManager.h"
#include "services/UpdateChecker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

// The plug-in's processor. Members are public where the editor, the footer and the presets use
// them directly; their declaration order is the reverse of the teardown the destructor relies on.
class VornalisAudioProcessor final : public juce::AudioProcessor,
                                     public ILufsSource,
                                     private juce::ValueTree::Listener,
                                     private juce::AsyncUpdater
{
public:
    VornalisAudioProcessor();
    ~VornalisAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // ILufsSource: the figures of the loudness meter inside the DSP.
    float getShortTermLufs() const override;
    float getIntegratedLufs() const override;
    float getPsr() const override;
    float getLoudnessRange() const override;
    float getMomentaryMax() const override;
    float getShortTermMax() const override;
    float getPeakMax() const override;
    float getPlr() const override;
    void requestReset() override;

    // Message thread: the editor registers its views here and removes them before deleting them.
    // A view registered after a prepare is handed that prepare's rate as it is registered.
    void addDataSink (IAudioDataSink* sink);
    void removeDataSink (IAudioDataSink* sink);
    void setGhostDataSink (IGhostDataSink* ghostSink);

    juce::AudioProcessorValueTreeState apvts;
    // Message thread only: the editor and the footer write it as the view changes, a restore
    // replaces it there. The host's state calls, on whatever thread, use a copy (see below).
    juce::ValueTree displayState;
    VornalisDSP dsp;
    std::unique_ptr<ParameterListener> parameterListener;
    DataSinkRegistry sinkRegistry;
    PerformanceStats performanceStats;
    std::unique_ptr<AnalyticsManager> analytics; // users test it for null
    UpdateChecker updateChecker;                 // torn down before analytics and the engine
    TestSignalGenerator testSignal;

    // Raw values of the six test-signal parameters, read at the start of every block.
    struct TestSignalValues
    {
        std::atomic<float>* enable = nullptr;
        std::atomic<float>* type = nullptr;
        std::atomic<float>* frequency = nullptr;
        std::atomic<float>* level = nullptr;
        std::atomic<float>* stereoMode = nullptr;
        std::atomic<float>* sweepRate = nullptr;
    } testSignalValues;

    std::atomic<bool> referenceListen{false};  // written by the editor, read once per block
    std::atomic<bool> sidechainPresent{false}; // written every block, polled by the editor
    std::atomic<double> hostBpm{120.0};        // last tempo the host reported
    // The rate the engine was last prepared at (0 before the first usable prepareToPlay); an absurd
    // host rate leaves it as it was. Written by prepareToPlay, read by the audio thread.
    std::atomic<double> preparedSampleRate{0.0};

private:
    static BusesProperties makeBuses();
    void renderTestSignal (juce::AudioBuffer<float>& mainInput);

    // Message thread: every change of displayState, or its replacement, is copied for the host.
    void publishDisplayState();
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
    void valueTreeRedirected (juce::ValueTree&) override;

    // Any thread: a restored "Display" tree becomes the one the host saves at once, and
    // displayState on the message thread (at once when called there).
    void adoptRestoredDisplay (juce::ValueTree restored);
    void handleAsyncUpdate() override;

    // The host reads publishedDisplay and a restore replaces it, each under displayLock, which
    // guards only these two trees and is never taken on the audio thread. While a restore waits
    // for the message thread in pendingDisplay, changes to the older displayState are not
    // published over it.
    juce::CriticalSection displayLock;
    juce::ValueTree publishedDisplay;
    juce::ValueTree pendingDisplay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornalisAudioProcessor)
};

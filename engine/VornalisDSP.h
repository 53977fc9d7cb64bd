#pragma once

#include "engine/CascadedBandpass.h"
#include "engine/IChannelModeStrategy.h"
#include "engine/IDSPProcessor.h"
#include "engine/LoudnessMeter.h"
#include "engine/StrategyHandOver.h"

#include <atomic>
#include <memory>

// The audio-side processing, in place on the whole process buffer: dry/wet around a smoothed
// gain, the two audition band-passes in series, the channel-mode strategy with the output enables,
// and last the loudness meter. Setters may run on any thread; the audio thread reads each value
// once per block.
class VornalisDSP final : public IDSPProcessor
{
public:
    static constexpr double gainRampSeconds = 0.05;
    static constexpr double enableRampSeconds = 0.01;
    static constexpr float defaultFastCoeff = 0.02f;
    static constexpr float slowCoeff = 0.0003f;
    static constexpr float floorDb = -100.0f;

    VornalisDSP();
    ~VornalisDSP() override;

    void prepare (const juce::dsp::ProcessSpec& newSpec) override;
    void process (juce::AudioBuffer<float>& buffer) override;
    void reset() override;

    void setChannelMode (int mode) override;
    void setGain (float gainDb) override;
    void setDryWet (float wet) override;
    void setBypass (bool shouldBypass) override;
    void setPrimaryEnable (bool enabled) override;
    void setSecondaryEnable (bool enabled) override;
    void setTransientLength (float milliseconds) override;

    // Written by the editor's audition callbacks through CascadedBandpass::set.
    CascadedBandpass bandAudition;
    CascadedBandpass freeAudition;

    LoudnessMeter loudnessMeter;

private:
    using Ramp = IChannelModeStrategy::Ramp;

    static std::unique_ptr<IChannelModeStrategy> makeStrategy (int mode);
    static float toLinearGain (float gainDb) noexcept;
    static float makeFastCoeff (double sampleRate, float milliseconds) noexcept;
    void readBlockSettings() noexcept;
    void processSection (const juce::dsp::AudioBlock<float>& block) noexcept;

    // Written by prepare only; audio thread reads.
    juce::dsp::ProcessSpec spec{};
    std::atomic<bool> prepared{false};
    // The prepared spec for strategies built on the message thread.
    std::atomic<double> preparedSampleRate{0.0};
    std::atomic<juce::uint32> preparedBlockSize{0};
    std::atomic<juce::uint32> preparedChannels{0};

    // Written by whichever thread changes a parameter, read once per block by the audio thread.
    std::atomic<bool> bypass{false};
    std::atomic<bool> primaryEnable{true};
    std::atomic<bool> secondaryEnable{true};
    std::atomic<int> channelMode{0};
    std::atomic<float> gainDb{0.0f};
    std::atomic<float> wetProportion{1.0f};
    std::atomic<float> transientLengthMs{-1.0f}; // negative until a length is given

    // Audio thread only (and prepare/reset, which never run during process).
    std::unique_ptr<IChannelModeStrategy> currentStrategy;
    StrategyHandOver strategyHandOver;
    Ramp primaryRamp, secondaryRamp;
    float fastEnvelope = 0.0f, slowEnvelope = 0.0f;
    float fastCoeff = defaultFastCoeff;
    float appliedTransientLengthMs = -1.0f;
    float appliedGainDb = 0.0f;
    float appliedWetProportion = 1.0f;
    bool blockPrimaryEnable = true, blockSecondaryEnable = true;
    juce::dsp::Gain<float> gainStage;
    juce::dsp::DryWetMixer<float> mixer;
    Ramp gainSmoother; // linear gain, ramped over gainRampSeconds

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornalisDSP)
};

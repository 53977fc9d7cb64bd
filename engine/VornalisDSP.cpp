/*
 * Runs the audio chain for each block. prepare fixes the spec, seeds every stage and smoother from
 * the current atomic settings and then publishes the prepared figures. process adopts any strategy
 * handed over, reads the settings once, and runs sections no longer than the prepared block size
 * through gain, dry/wet, the two auditions and the strategy; the loudness meter then takes the
 * whole buffer. Most setters only check and store an atomic. setChannelMode builds and prepares a
 * strategy on the calling thread and passes it through strategyHandOver. Until prepare has run,
 * process and reset do nothing.
 */
#include "engine/VornalisDSP.h"
#include "engine/LRStereoStrategy.h"
#include "engine/MidSideStrategy.h"
#include "engine/TonalTransientStrategy.h"

#include <cmath>

VornalisDSP::VornalisDSP() = default;

VornalisDSP::~VornalisDSP() = default;

// Mode 1 gives L/R and 2 gives tonal/transient; any other value, including negative or
// out-of-range ones, gives Mid/Side, so this never returns null.
std::unique_ptr<IChannelModeStrategy> VornalisDSP::makeStrategy (int mode)
{
    switch (mode)
    {
    case 1:
        return std::make_unique<LRStereoStrategy>();
    case 2:
        return std::make_unique<TonalTransientStrategy>();
    default:
        return std::make_unique<MidSideStrategy>();
    }
}

// With the -100 dB floor, any value at or below -100 dB becomes a gain of exactly 0; -6 dB gives
// about 0.501.
float VornalisDSP::toLinearGain (float newGainDb) noexcept
{
    return juce::Decibels::decibelsToGain (newGainDb, floorDb);
}

// The one-pole coefficient for a time constant of rate × ms / 1000 samples: at 48000 Hz and 10 ms
// that is 480 samples, giving 1 − exp(−1/480) ≈ 0.00208.
float VornalisDSP::makeFastCoeff (double sampleRate, float milliseconds) noexcept
{
    return 1.0f - std::exp (-1.0f / ((float) sampleRate * milliseconds * 0.001f));
}

void VornalisDSP::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    // A zero or negative rate falls back to 44100 and a zero block size to 1, so the ramps, the
    // coefficient and the section loop in process never get a zero rate or step.
    if (spec.sampleRate <= 0.0)
        spec.sampleRate = 44100.0;
    spec.maximumBlockSize = juce::jmax (1u, spec.maximumBlockSize);

    // appliedGainDb is set to the value just seeded, so the first readBlockSettings sees no change
    // and does not retarget the smoother.
    const float startGainDb = gainDb.load (std::memory_order_relaxed);
    const float linearGain = toLinearGain (startGainDb);
    appliedGainDb = startGainDb;
    gainStage.setGainLinear (linearGain);
    gainStage.prepare (spec);

    appliedWetProportion = wetProportion.load (std::memory_order_relaxed);
    mixer.setWetMixProportion (appliedWetProportion);
    // The mixer is prepared only when there are channels; reset uses the same guard before
    // touching it.
    if (spec.numChannels > 0)
        mixer.prepare (spec);

    primaryRamp.reset (spec.sampleRate, enableRampSeconds);
    // The enable ramps jump straight to 1 or 0 for the current state rather than fading in from
    // the previous state.
    primaryRamp.setCurrentAndTargetValue (primaryEnable.load (std::memory_order_relaxed) ? 1.0f : 0.0f);
    secondaryRamp.reset (spec.sampleRate, enableRampSeconds);
    secondaryRamp.setCurrentAndTargetValue (secondaryEnable.load (std::memory_order_relaxed) ? 1.0f : 0.0f);

    // Start at the gain the stage already applies: starting at unity would make the next gain
    // change ramp from 0 dB, a burst of up to +60 dB at the lowest gain setting.
    gainSmoother.reset (spec.sampleRate, gainRampSeconds);
    gainSmoother.setCurrentAndTargetValue (linearGain);

    bandAudition.prepare (spec);
    freeAudition.prepare (spec);

    // The strategy is rebuilt here from the stored mode and prepared with this spec, so it matches
    // the new rate and block size.
    strategyHandOver.clear();
    currentStrategy = makeStrategy (channelMode.load (std::memory_order_relaxed));
    currentStrategy->prepare (spec);

    // A length given before the first prepare (a restored state) counts as soon as the rate is known.
    appliedTransientLengthMs = transientLengthMs.load (std::memory_order_relaxed);
    // A length that is not positive leaves fastCoeff as it is, which is defaultFastCoeff (0.02)
    // until a valid length arrives.
    if (appliedTransientLengthMs > 0.0f)
        fastCoeff = makeFastCoeff (spec.sampleRate, appliedTransientLengthMs);

    loudnessMeter.prepare (spec.sampleRate);

    // The figures are stored before the release store of prepared, so a thread that sees prepared
    // through an acquire load, as setChannelMode does, reads this prepare's figures.
    preparedSampleRate.store (spec.sampleRate, std::memory_order_relaxed);
    preparedBlockSize.store (spec.maximumBlockSize, std::memory_order_relaxed);
    preparedChannels.store (spec.numChannels, std::memory_order_relaxed);
    prepared.store (true, std::memory_order_release);
}

// Each atomic is compared with its applied copy, so the dB conversion and the exp run only when a
// value changes. Both the smoother target and the gain stage get the new gain, so whichever path
// processSection takes ends at the same gain. The enables are latched once and hold for the whole
// block.
void VornalisDSP::readBlockSettings() noexcept
{
    const float newGainDb = gainDb.load (std::memory_order_relaxed);
    if (newGainDb != appliedGainDb)
    {
        appliedGainDb = newGainDb;
        const float linearGain = toLinearGain (newGainDb);
        gainSmoother.setTargetValue (linearGain);
        gainStage.setGainLinear (linearGain);
    }

    const float newWet = wetProportion.load (std::memory_order_relaxed);
    if (newWet != appliedWetProportion)
    {
        appliedWetProportion = newWet;
        mixer.setWetMixProportion (newWet);
    }

    const float newLengthMs = transientLengthMs.load (std::memory_order_relaxed);
    if (newLengthMs != appliedTransientLengthMs && newLengthMs > 0.0f)
    {
        appliedTransientLengthMs = newLengthMs;
        fastCoeff = makeFastCoeff (spec.sampleRate, newLengthMs);
    }

    blockPrimaryEnable = primaryEnable.load (std::memory_order_relaxed);
    blockSecondaryEnable = secondaryEnable.load (std::memory_order_relaxed);
}

void VornalisDSP::process (juce::AudioBuffer<float>& buffer)
{
    // Before the first prepare, or while bypassed, the buffer passes untouched and the meter is
    // not fed.
    if (!prepared.load (std::memory_order_acquire) || bypass.load (std::memory_order_relaxed))
        return;

    // The strategy swap happens here, at a block boundary on the audio thread, before any of the
    // block is processed.
    strategyHandOver.adopt (currentStrategy);
    readBlockSettings();

    // The mixer and the filters hold state for the prepared channels and block size only; longer
    // host blocks are processed in sections, surplus channels pass unprocessed.
    const auto numChannels = juce::jmin ((size_t) buffer.getNumChannels(), (size_t) spec.numChannels);
    const auto numSamples = (size_t) buffer.getNumSamples();
    if (numChannels > 0 && numSamples > 0)
    {
        const juce::dsp::AudioBlock<float> whole (buffer.getArrayOfWritePointers(), numChannels, numSamples);
        // With a prepared block size of 512, a 1300-sample host block runs as sections of 512, 512
        // and 276.
        for (size_t start = 0; start < numSamples; start += spec.maximumBlockSize)
            processSection (whole.getSubBlock (start, juce::jmin ((size_t) spec.maximumBlockSize, numSamples - start)));
    }

    // The meter reads the whole buffer after processing, including any surplus channels that
    // passed unprocessed.
    loudnessMeter.process (buffer);
}

void VornalisDSP::processSection (const juce::dsp::AudioBlock<float>& section) noexcept
{
    auto block = section;
    const juce::dsp::ProcessContextReplacing<float> context (block);

    // The dry copy is taken before the gain, so the dry path is ungained. The auditions and the
    // strategy come after the mix and act on the blended signal.
    mixer.pushDrySamples (block);

    // While the gain ramps, the gain is applied sample by sample by hand. Once the ramp has
    // settled, the gain stage applies the same value.
    if (gainSmoother.isSmoothing())
    {
        for (size_t i = 0; i < block.getNumSamples(); ++i)
        {
            const float gain = gainSmoother.getNextValue();
            for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
                block.getChannelPointer (ch)[i] *= gain;
        }
    }
    else
    {
        gainStage.process (context);
    }

    mixer.mixWetSamples (block);

    bandAudition.process (context);
    freeAudition.process (context);

    if (currentStrategy != nullptr)
        currentStrategy->process (context, blockPrimaryEnable, blockSecondaryEnable, primaryRamp, secondaryRamp,
                                  fastCoeff, slowCoeff, fastEnvelope, slowEnvelope);
}

// The envelopes and the stage states are cleared. The ramps and the gain smoother keep their
// values.
void VornalisDSP::reset()
{
    if (!prepared.load (std::memory_order_acquire))
        return;

    fastEnvelope = 0.0f;
    slowEnvelope = 0.0f;
    gainStage.reset();
    if (spec.numChannels > 0)
        mixer.reset();
    bandAudition.reset();
    freeAudition.reset();
    if (currentStrategy != nullptr)
        currentStrategy->reset();
}

// Before the first prepare, the new strategy is published unprepared; prepare later builds and
// prepares its own strategy from channelMode.
void VornalisDSP::setChannelMode (int mode)
{
    // This first collection takes whatever the audio thread has already retired, before a new
    // strategy is published.
    strategyHandOver.collectRetired();
    channelMode.store (mode, std::memory_order_relaxed);

    auto strategy = makeStrategy (mode);
    if (prepared.load (std::memory_order_acquire))
        strategy->prepare ({preparedSampleRate.load (std::memory_order_relaxed),
                            preparedBlockSize.load (std::memory_order_relaxed),
                            preparedChannels.load (std::memory_order_relaxed)});

    strategyHandOver.publish (std::move (strategy));

    // The audio thread may have retired a strategy between the first collection and the publish;
    // collecting again lets it adopt the new one at its next block.
    strategyHandOver.collectRetired();
}

void VornalisDSP::setGain (float newGainDb)
{
    // A non-finite gain is ignored. The gain is not clamped, but any value at or below -100 dB
    // ends up as silence through toLinearGain.
    if (std::isfinite (newGainDb))
        gainDb.store (newGainDb, std::memory_order_relaxed);
}

void VornalisDSP::setDryWet (float wet)
{
    // The value is clamped to the 0–1 range, so 1.5 is stored as 1 and -0.2 as 0.
    if (std::isfinite (wet))
        wetProportion.store (juce::jlimit (0.0f, 1.0f, wet), std::memory_order_relaxed);
}

void VornalisDSP::setBypass (bool shouldBypass)
{
    bypass.store (shouldBypass, std::memory_order_relaxed);
}
void VornalisDSP::setPrimaryEnable (bool enabled)
{
    primaryEnable.store (enabled, std::memory_order_relaxed);
}
void VornalisDSP::setSecondaryEnable (bool enabled)
{
    secondaryEnable.store (enabled, std::memory_order_relaxed);
}

void VornalisDSP::setTransientLength (float milliseconds)
{
    // A non-finite, zero or negative length is ignored, so transientLengthMs stays at -1 until a
    // usable length is given.
    if (std::isfinite (milliseconds) && milliseconds > 0.0f)
        transientLengthMs.store (milliseconds, std::memory_order_relaxed);
}

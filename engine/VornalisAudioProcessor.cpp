/*
 * An audio processor with a stereo main input, an optional stereo sidechain and a stereo output.
 * Each block clears the output channels that have no input, can replace the main input with the
 * sidechain for reference listening, renders the test signal over the result, and reads the
 * transport. It then sends the main input to the data sinks, runs the DSP and records the timing.
 * The processing parameters reach the DSP through ParameterListener, while the test-signal
 * parameters are read as raw values each block. The message-thread display tree is mirrored, under
 * displayLock, into publishedDisplay for saving, and a restored display is staged in
 * pendingDisplay and applied on the message thread.
 */
#include "engine/VornalisAudioProcessor.h"
#include "editor/VornalisAudioProcessorEditor.h"
#include "engine/ParameterLayout.h"
#include "engine/PluginState.h"
#include "engine/SampleRateLimits.h"

namespace
{
    // These indices follow the input order in makeBuses: main input first, sidechain second.
    constexpr int mainInputBus = 0;
    constexpr int sidechainBus = 1;
} // namespace

juce::AudioProcessor::BusesProperties VornalisAudioProcessor::makeBuses()
{
    // The sidechain bus starts disabled; the main input and the output start enabled.
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

VornalisAudioProcessor::VornalisAudioProcessor()
    : juce::AudioProcessor (makeBuses())
    , apvts (*this, nullptr, "Parameters", createParameterLayout())
    , displayState (StateIds::display)
    , updateChecker (JucePlugin_VersionString)
{
    parameterListener = std::make_unique<ParameterListener> (apvts, dsp);
    for (auto* id : ParamIds::processing)
        apvts.addParameterListener (id, parameterListener.get());
    // Sends every processing parameter once, so the DSP starts from the tree's values rather than
    // waiting for a change.
    parameterListener->pushAllParameters();

    // These pointers are read on every block by renderTestSignal.
    testSignalValues.enable = apvts.getRawParameterValue (ParamIds::testSignalEnable);
    testSignalValues.type = apvts.getRawParameterValue (ParamIds::testSignalType);
    testSignalValues.frequency = apvts.getRawParameterValue (ParamIds::testSignalFreq);
    testSignalValues.level = apvts.getRawParameterValue (ParamIds::testSignalLevelDb);
    testSignalValues.stereoMode = apvts.getRawParameterValue (ParamIds::testSignalStereoMode);
    testSignalValues.sweepRate = apvts.getRawParameterValue (ParamIds::testSignalSweepRate);

    analytics = std::make_unique<AnalyticsManager>();
    updateChecker.checkIfDue();

    // The published copy exists from the start, so a save before any edit still includes a display
    // child.
    publishedDisplay = displayState.createCopy();
    displayState.addListener (this);
}

VornalisAudioProcessor::~VornalisAudioProcessor()
{
    // A restore handed over for the message thread must not land while the trees are destroyed.
    cancelPendingUpdate();
}

const juce::String VornalisAudioProcessor::getName() const
{
    return "Vornalis";
}

void VornalisAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // An absurd rate changes nothing: the engine and the views keep the last usable one.
    if (!SampleRateLimits::isUsable (sampleRate))
        return;

    // The block size is never given as less than 1, even if the host reports 0 or a negative size.
    dsp.prepare (
        {sampleRate, (juce::uint32) juce::jmax (1, samplesPerBlock), (juce::uint32) getTotalNumInputChannels()});
    testSignal.prepare (sampleRate);
    preparedSampleRate.store (sampleRate, std::memory_order_relaxed);
    // Sinks learn only rates that passed the check above.
    sinkRegistry.broadcastSampleRate (sampleRate);
}

void VornalisAudioProcessor::releaseResources() {}

void VornalisAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int numSamples = buffer.getNumSamples();
    if (numSamples == 0)
        return;

    const auto startTicks = juce::Time::getHighResolutionTicks();
    juce::ScopedNoDenormals noDenormals;

    // Output channels with no matching input may hold leftover data, so they are cleared.
    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    // Bus buffers refer to the process buffer's channels; building them does not allocate.
    auto sidechain = getBusBuffer (buffer, true, sidechainBus);
    const bool ref = referenceListen.load (std::memory_order_relaxed);
    const bool present = sidechain.getNumChannels() > 0;
    sidechainPresent.store (present, std::memory_order_relaxed);

    // Reference listening copies the sidechain over the main input channel by channel. For
    // example, with a mono sidechain the left channel is copied and the right is silenced.
    if (ref && present)
    {
        auto mainInput = getBusBuffer (buffer, true, mainInputBus);
        for (int ch = 0; ch < mainInput.getNumChannels(); ++ch)
        {
            if (ch < sidechain.getNumChannels())
                mainInput.copyFrom (ch, 0, sidechain, ch, 0, numSamples);
            else
                mainInput.clear (ch, 0, numSamples);
        }
    }

    {
        auto mainInput = getBusBuffer (buffer, true, mainInputBus);
        // The test signal is rendered after the reference copy, so it replaces whichever signal
        // was chosen.
        renderTestSignal (mainInput);
    }

    // The rate the engine runs at: an absurd host rate was refused by prepareToPlay.
    const double sampleRate = preparedSampleRate.load (std::memory_order_relaxed);
    const bool rateUsable = sampleRate > 0.0;
    double ppqAtBlockEnd = 0.0;
    bool isPlaying = false;
    if (auto* playHead = getPlayHead())
    {
        if (auto position = playHead->getPosition())
        {
            if (auto bpm = position->getBpm())
            {
                hostBpm.store (*bpm, std::memory_order_relaxed);
                // No usable rate (none before the first prepare): the position stays 0 rather than
                // infinite or NaN.
                if (auto ppq = position->getPpqPosition(); ppq.hasValue() && rateUsable)
                    ppqAtBlockEnd = numSamples * *bpm / (sampleRate * 60.0) + *ppq;
            }
            // The play state is read even when the host gives no tempo.
            isPlaying = position->getIsPlaying();
        }
    }

    const auto mainInput = getBusBuffer (buffer, true, mainInputBus);
    // Sinks receive the main input before the DSP runs, after any reference copy or test signal.
    sinkRegistry.broadcastSamples (mainInput);
    sinkRegistry.broadcastTransportInfo (ppqAtBlockEnd, isPlaying);
    sinkRegistry.sendGhostSamples (mainInput, sidechain, present, ref);

    dsp.process (buffer);

    const auto elapsedMs = (double) (juce::Time::getHighResolutionTicks() - startTicks) /
                           (double) juce::Time::getHighResolutionTicksPerSecond() * 1000.0;
    // A rate of 0 makes the stats skip the CPU-load figure for this block.
    performanceStats.update (elapsedMs, rateUsable ? sampleRate : 0.0, numSamples);
}

void VornalisAudioProcessor::renderTestSignal (juce::AudioBuffer<float>& mainInput)
{
    // Written so that NaN reads as off.
    if (!(testSignalValues.enable->load (std::memory_order_relaxed) > 0.5f))
    {
        testSignal.active = false;
        return;
    }

    testSignal.active = true;
    // Rounded values outside the enums fall to render's defaults: silence for the type, and the
    // same signal on both channels for the stereo mode.
    testSignal.type = juce::roundToInt (testSignalValues.type->load (std::memory_order_relaxed));
    testSignal.stereoMode = juce::roundToInt (testSignalValues.stereoMode->load (std::memory_order_relaxed));
    testSignal.frequencyHz = testSignalValues.frequency->load (std::memory_order_relaxed);
    testSignal.levelDb = testSignalValues.level->load (std::memory_order_relaxed);
    testSignal.sweepRate = testSignalValues.sweepRate->load (std::memory_order_relaxed);
    testSignal.render (mainInput);
}

double VornalisAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}
bool VornalisAudioProcessor::acceptsMidi() const
{
    return false;
}
bool VornalisAudioProcessor::producesMidi() const
{
    return false;
}
bool VornalisAudioProcessor::isMidiEffect() const
{
    return false;
}

void VornalisAudioProcessor::reset()
{
    dsp.reset();
    // Also restarts the test signal's phases, sweep and pink filters.
    testSignal.reset();
}

juce::AudioProcessorEditor* VornalisAudioProcessor::createEditor()
{
    if (analytics != nullptr)
        analytics->trackEvent (AnalyticsEvent::editorOpened());

    // The caller takes ownership of the editor.
    return new VornalisAudioProcessorEditor (*this);
}

bool VornalisAudioProcessor::hasEditor() const
{
    return true;
}
int VornalisAudioProcessor::getNumPrograms()
{
    return 1;
}
int VornalisAudioProcessor::getCurrentProgram()
{
    return 0;
}
void VornalisAudioProcessor::setCurrentProgram (int) {}
const juce::String VornalisAudioProcessor::getProgramName (int)
{
    // Hosts list the single program by this name; an empty one shows as a blank entry.
    return "Default";
}
void VornalisAudioProcessor::changeProgramName (int, const juce::String&) {}

void VornalisAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree display;

    {
        const juce::ScopedLock lock (displayLock);
        // Only the copy is made under the lock. The tree is read from the published mirror, not
        // from displayState, which the message thread edits.
        display = publishedDisplay.createCopy();
    }

    saveState (apvts, display, destData);
}

void VornalisAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The restore fills a tree of its own; an older state's "DisplaySettings" keeps its name.
    juce::ValueTree display;
    // The restore fills a local tree, and only a valid one is adopted.
    const auto parametersRestored = restoreState (apvts, display, data, sizeInBytes);

    if (display.isValid())
        adoptRestoredDisplay (display);

    // Pushes the restored values to the DSP, but only when a parameter state was actually
    // restored.
    if (parametersRestored && parameterListener != nullptr)
        parameterListener->pushAllParameters();
}

void VornalisAudioProcessor::adoptRestoredDisplay (juce::ValueTree restored)
{
    {
        const juce::ScopedLock lock (displayLock);
        // The published copy changes at once, so a save right after a restore returns the restored
        // display even before the message thread applies it.
        publishedDisplay = restored.createCopy();
        pendingDisplay = restored;
    }

    // On the message thread the restored tree is applied at once; elsewhere it waits for the async
    // update.
    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void VornalisAudioProcessor::handleAsyncUpdate()
{
    juce::ValueTree restored;

    {
        const juce::ScopedLock lock (displayLock);
        // The swap leaves pendingDisplay invalid, which lets publishDisplayState update the mirror
        // again.
        std::swap (restored, pendingDisplay);
    }

    // Listeners of displayState (an open editor) are redirected to the restored tree and show it.
    if (restored.isValid())
        displayState = restored;
}

void VornalisAudioProcessor::publishDisplayState()
{
    auto copy = displayState.createCopy();
    const juce::ScopedLock lock (displayLock);

    // While a restore is waiting, edits to the old tree are not published, so they cannot
    // overwrite the restored copy.
    if (!pendingDisplay.isValid())
        publishedDisplay = copy;
}

void VornalisAudioProcessor::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    // Every property, child or redirect change republishes a full copy of the display tree.
    publishDisplayState();
}
void VornalisAudioProcessor::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    publishDisplayState();
}
void VornalisAudioProcessor::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int)
{
    publishDisplayState();
}
void VornalisAudioProcessor::valueTreeChildOrderChanged (juce::ValueTree&, int, int)
{
    publishDisplayState();
}
void VornalisAudioProcessor::valueTreeRedirected (juce::ValueTree&)
{
    publishDisplayState();
}

bool VornalisAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto stereo = juce::AudioChannelSet::stereo();
    if (layouts.getMainOutputChannelSet() != stereo)
        return false;

    // The main input must match the stereo output.
    if (layouts.getMainInputChannelSet() != layouts.getMainOutputChannelSet())
        return false;

    if (layouts.inputBuses.size() > 1)
    {
        const auto& sidechainSet = layouts.inputBuses.getReference (sidechainBus);
        // A sidechain is accepted only when disabled or stereo.
        if (!sidechainSet.isDisabled() && sidechainSet != stereo)
            return false;
    }

    return true;
}

float VornalisAudioProcessor::getShortTermLufs() const
{
    // The loudness getters below all read the DSP's loudness meter.
    return dsp.loudnessMeter.getShortTermLufs();
}
float VornalisAudioProcessor::getIntegratedLufs() const
{
    return dsp.loudnessMeter.getIntegratedLufs();
}
float VornalisAudioProcessor::getPsr() const
{
    return dsp.loudnessMeter.getPsr();
}
float VornalisAudioProcessor::getLoudnessRange() const
{
    return dsp.loudnessMeter.getLoudnessRange();
}
float VornalisAudioProcessor::getMomentaryMax() const
{
    return dsp.loudnessMeter.getMomentaryMax();
}
float VornalisAudioProcessor::getShortTermMax() const
{
    return dsp.loudnessMeter.getShortTermMax();
}
float VornalisAudioProcessor::getPeakMax() const
{
    return dsp.loudnessMeter.getPeakMax();
}
float VornalisAudioProcessor::getPlr() const
{
    return dsp.loudnessMeter.getPlr();
}
void VornalisAudioProcessor::requestReset()
{
    // This only requests a reset; the meter itself decides when to carry it out.
    dsp.loudnessMeter.requestReset();
}

void VornalisAudioProcessor::addDataSink (IAudioDataSink* sink)
{
    // The sink calls below only pass through to sinkRegistry.
    sinkRegistry.add (sink);
}
void VornalisAudioProcessor::removeDataSink (IAudioDataSink* sink)
{
    sinkRegistry.remove (sink);
}
void VornalisAudioProcessor::setGhostDataSink (IGhostDataSink* ghostSink)
{
    sinkRegistry.setGhost (ghostSink);
}

// Both the VST3 wrapper and the standalone holder create the processor through this.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The caller owns the returned processor.
    return new VornalisAudioProcessor();
}

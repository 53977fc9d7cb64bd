#include "engine/PluginState.h"
#include "engine/VornalisAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
    juce::MemoryBlock blobOf (const juce::String& xmlText)
    {
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), blob);
        return blob;
    }

    float raw (VornalisAudioProcessor& p, const char* id)
    {
        return p.apvts.getRawParameterValue (id)->load();
    }

    void setRaw (VornalisAudioProcessor& p, const char* id, float value)
    {
        auto* param = p.apvts.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }
} // namespace

TEST (PluginState, RoundTripRestoresParametersAndDisplayAndIsStable)
{
    VornalisAudioProcessor source;
    setRaw (source, "gain", -12.5f);
    setRaw (source, "dryWet", 40.0f);
    setRaw (source, "testSignalType", 3.0f);
    source.displayState.setProperty (StateIds::channelMode, 2, nullptr);
    source.displayState.setProperty (StateIds::curveDecay, 0.8, nullptr);
    source.displayState.setProperty (StateIds::presetName, "Vocal check", nullptr);

    juce::MemoryBlock blob;
    source.getStateInformation (blob);
    ASSERT_GT (blob.getSize(), 8u);
    EXPECT_EQ (juce::String ((const char*) blob.getData(), 4), "VC2!");

    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PluginState");
    EXPECT_EQ (xml->getIntAttribute ("version"), 1);
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "Parameters");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "Display");

    VornalisAudioProcessor target;
    target.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (raw (target, "gain"), -12.5f);
    EXPECT_FLOAT_EQ (raw (target, "dryWet"), 40.0f);
    EXPECT_FLOAT_EQ (raw (target, "testSignalType"), 3.0f);
    EXPECT_EQ ((int) target.displayState[StateIds::channelMode], 2);
    EXPECT_DOUBLE_EQ ((double) target.displayState[StateIds::curveDecay], 0.8);
    EXPECT_EQ (target.displayState[StateIds::presetName].toString(), "Vocal check");

    juce::MemoryBlock again;
    target.getStateInformation (again);
    EXPECT_EQ (again, blob) << "a restored state saves back byte for byte";
}

TEST (PluginState, OlderDisplaySettingsChildIsAcceptedAndKeepsItsName)
{
    VornalisAudioProcessor processor;
    const auto blob = blobOf (R"(<PluginState version="1"><Parameters><PARAM id="gain" value="-6.0"/></Parameters>)"
                              R"(<DisplaySettings viewMode="1" fftOrder="12"/></PluginState>)");
    processor.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_FLOAT_EQ (raw (processor, "gain"), -6.0f);
    EXPECT_TRUE (processor.displayState.hasType (StateIds::displaySettingsLegacy));
    EXPECT_EQ ((int) processor.displayState[StateIds::viewMode], 1);
    EXPECT_EQ ((int) processor.displayState[StateIds::fftOrder], 12);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    EXPECT_NE (xml->getChildByName ("DisplaySettings"), nullptr);
}

TEST (PluginState, MalformedOrForeignBlobsChangeNothing)
{
    const juce::String cases[] = {
        R"(<Preset><Parameters><PARAM id="gain" value="-30.0"/></Parameters><Display channelMode="1"/></Preset>)",
        R"(<SomethingElse/>)",
    };

    for (const auto& text : cases)
    {
        SCOPED_TRACE (text);
        VornalisAudioProcessor processor;
        const auto blob = blobOf (text);
        EXPECT_FALSE (restoreState (processor.apvts, processor.displayState, blob.getData(), (int) blob.getSize()));
        EXPECT_FLOAT_EQ (raw (processor, "gain"), 0.0f);
        EXPECT_EQ (processor.displayState.getNumProperties(), 0);
    }

    VornalisAudioProcessor processor;
    const char eightBytes[8] = {'V', 'C', '2', '!', 4, 0, 0, 0};
    EXPECT_FALSE (restoreState (processor.apvts, processor.displayState, eightBytes, 8));
    EXPECT_FALSE (restoreState (processor.apvts, processor.displayState, eightBytes, 0));
    EXPECT_FALSE (restoreState (processor.apvts, processor.displayState, nullptr, 0));
    const char garbage[] = "not a state blob at all";
    EXPECT_FALSE (restoreState (processor.apvts, processor.displayState, garbage, (int) sizeof (garbage)));
    EXPECT_FLOAT_EQ (raw (processor, "gain"), 0.0f);
}

TEST (PluginState, DisplayOnlyBlobRestoresDisplayButReportsNoParameters)
{
    VornalisAudioProcessor processor;
    setRaw (processor, "gain", -3.0f);
    const auto blob = blobOf (R"(<PluginState version="1"><Display channelMode="1" presetName="A"/></PluginState>)");
    EXPECT_FALSE (restoreState (processor.apvts, processor.displayState, blob.getData(), (int) blob.getSize()));
    EXPECT_EQ ((int) processor.displayState[StateIds::channelMode], 1);
    EXPECT_FLOAT_EQ (raw (processor, "gain"), -3.0f);
}

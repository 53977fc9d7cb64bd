/*
 * Forwards the six processing parameters to the DSP. Dry/wet is turned from percent into a
 * proportion and booleans are split at 0.5; pushAllParameters sends the current values through the
 * same path.
 */
#include "engine/ParameterListener.h"
#include "engine/ParameterLayout.h"

ParameterListener::ParameterListener (juce::AudioProcessorValueTreeState& tree, IDSPProcessor& dspToDrive)
    : apvts (tree)
    , dsp (dspToDrive)
{
}

ParameterListener::~ParameterListener()
{
    // Removes the listener from each processing ID, so the tree cannot call into a destroyed
    // object.
    for (auto* id : ParamIds::processing)
        apvts.removeParameterListener (id, this);
}

void ParameterListener::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Bool parameters arrive as 0 or 1, so > 0.5 maps them to false or true; a dry/wet of 75 %
    // becomes 0.75.
    if (parameterID == ParamIds::gain)
        dsp.setGain (newValue);
    else if (parameterID == ParamIds::dryWet)
        dsp.setDryWet (newValue / 100.0f);
    else if (parameterID == ParamIds::bypass)
        dsp.setBypass (newValue > 0.5f);
    else if (parameterID == ParamIds::outputPrimaryEnable)
        dsp.setPrimaryEnable (newValue > 0.5f);
    else if (parameterID == ParamIds::outputSecondaryEnable)
        dsp.setSecondaryEnable (newValue > 0.5f);
    else if (parameterID == ParamIds::transientLength)
        dsp.setTransientLength (newValue);
}

void ParameterListener::pushAllParameters()
{
    // An ID with no parameter gives null and is skipped.
    for (auto* id : ParamIds::processing)
        if (auto* value = apvts.getRawParameterValue (id))
            parameterChanged (id, value->load());
}

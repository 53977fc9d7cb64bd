/*
 * Builds the plugin's parameter set: six processing parameters, then six test-signal parameters
 * that hosts cannot automate. The two choice lists defined here give the label for each index of
 * the test-type and stereo-mode choices.
 */
#include "engine/ParameterLayout.h"

// A choice parameter holds an index, so inserting or reordering entries changes what saved states
// and the generator read; the defaults of 0 below select Sine and Mono.
const juce::StringArray ParamChoices::testSignalTypes{"Sine", "Sweep", "White Noise", "Pink Noise", "Silence"};
const juce::StringArray ParamChoices::testSignalStereoModes{"Mono",   "Anti-Phase",   "L Only",
                                                            "R Only", "Decorrelated", "Quadrature"};

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    using Float = juce::AudioParameterFloat;
    using Bool = juce::AudioParameterBool;
    using Choice = juce::AudioParameterChoice;
    using FloatAttributes = juce::AudioParameterFloatAttributes;
    using BoolAttributes = juce::AudioParameterBoolAttributes;
    using ChoiceAttributes = juce::AudioParameterChoiceAttributes;
    // All twelve parameters carry the same hint, 1, so they count as introduced together.
    constexpr int versionHint = 1;
    auto id = [] (const char* name) { return juce::ParameterID{name, versionHint}; };

    // 1000 Hz sits at the middle of the control's travel.
    juce::NormalisableRange<float> testFrequencyRange (20.0f, 20000.0f);
    // The skew is computed so that normalised 0.5 lands on 1000 Hz: the lower half of travel spans
    // 20 to 1000 Hz (about 1.7 decades), the upper half 1000 to 20000 Hz (about 1.3 decades).
    testFrequencyRange.setSkewForCentre (1000.0f);

    // Parameters are added in ParamIds order, which is the order hosts list them in. Dry/wet runs
    // 0 to 100 % in steps of 1, and the listener turns it into 0..1; gain runs -60 to +12 dB in
    // 0.1 dB steps.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (
        std::make_unique<Float> (id (ParamIds::gain), "Gain", juce::NormalisableRange<float> (-60.0f, 12.0f, 0.1f),
                                 0.0f, FloatAttributes().withLabel (" dB")),
        std::make_unique<Float> (id (ParamIds::dryWet), "Dry/Wet", juce::NormalisableRange<float> (0.0f, 100.0f, 1.0f),
                                 100.0f, FloatAttributes().withLabel ("%")),
        std::make_unique<Bool> (id (ParamIds::bypass), "Bypass", false),
        std::make_unique<Bool> (id (ParamIds::outputPrimaryEnable), "mid", true),
        std::make_unique<Bool> (id (ParamIds::outputSecondaryEnable), "Side", true),
        std::make_unique<Float> (id (ParamIds::transientLength), "Transient Length",
                                 juce::NormalisableRange<float> (0.1f, 10.0f, 0.1f), 1.0f,
                                 FloatAttributes().withLabel (" ms")),
        // The test signal is set up from its own panel; hosts do not automate it.
        std::make_unique<Bool> (id (ParamIds::testSignalEnable), "Test Signal", false,
                                BoolAttributes().withAutomatable (false)),
        std::make_unique<Choice> (id (ParamIds::testSignalType), "Test Type", ParamChoices::testSignalTypes, 0,
                                  ChoiceAttributes().withAutomatable (false)),
        std::make_unique<Float> (id (ParamIds::testSignalFreq), "Test Freq", testFrequencyRange, 1000.0f,
                                 FloatAttributes().withLabel (" Hz").withAutomatable (false)),
        std::make_unique<Float> (id (ParamIds::testSignalLevelDb), "Test Level",
                                 juce::NormalisableRange<float> (-60.0f, 0.0f, 0.1f), -18.0f,
                                 FloatAttributes().withLabel (" dBFS").withAutomatable (false)),
        std::make_unique<Choice> (id (ParamIds::testSignalStereoMode), "Stereo", ParamChoices::testSignalStereoModes, 0,
                                  ChoiceAttributes().withAutomatable (false)),
        std::make_unique<Float> (id (ParamIds::testSignalSweepRate), "Sweep Rate",
                                 juce::NormalisableRange<float> (1.0f, 60.0f, 0.5f), 10.0f,
                                 FloatAttributes().withLabel (" s/dec").withAutomatable (false)));
    return layout;
}

/*
 * Checks the processor's parameter set against a table of expected ids, names, ranges, defaults
 * and flags in host order, and checks that ParameterListener forwards only the ids in
 * ParamIds::processing to an IDSPProcessor. RecordingDsp turns each forwarded setter call into one
 * text line, so the order and values of calls compare as a single StringArray. setRaw moves a
 * parameter by its plain value through the same notifying call a host uses. Each test registers
 * the listener itself, and the last one expects nothing to arrive once the listener's scope has
 * ended.
 */
#include "engine/ParameterLayout.h"
#include "engine/ParameterListener.h"
#include "engine/VornalisAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // One row per parameter in host order; start, end and interval are compared with the
    // parameter's NormalisableRange, and defaultValue is in plain units, not 0..1.
    struct ParameterRow
    {
        const char* id;
        const char* name;
        // An interval of 0, as for testSignalFreq, means a continuous range with no snapping.
        float start, end, interval, defaultValue;
        const char* label;
        // Every test-signal row is expected to be non-automatable; the processing rows are
        // automatable.
        bool automatable;
    };

    // The host's parameter order; bool and choice parameters span their index range.
    const ParameterRow expectedParameters[] = {
        {"gain", "Gain", -60.0f, 12.0f, 0.1f, 0.0f, " dB", true},
        {"dryWet", "Dry/Wet", 0.0f, 100.0f, 1.0f, 100.0f, "%", true},
        {"bypass", "Bypass", 0.0f, 1.0f, 1.0f, 0.0f, "", true},
        {"outputPrimaryEnable", "mid", 0.0f, 1.0f, 1.0f, 1.0f, "", true},
        {"outputSecondaryEnable", "Side", 0.0f, 1.0f, 1.0f, 1.0f, "", true},
        {"transientLength", "Transient Length", 0.1f, 10.0f, 0.1f, 1.0f, " ms", true},
        {"testSignalEnable", "Test Signal", 0.0f, 1.0f, 1.0f, 0.0f, "", false},
        {"testSignalType", "Test Type", 0.0f, 4.0f, 1.0f, 0.0f, "", false},
        {"testSignalFreq", "Test Freq", 20.0f, 20000.0f, 0.0f, 1000.0f, " Hz", false},
        {"testSignalLevelDb", "Test Level", -60.0f, 0.0f, 0.1f, -18.0f, " dBFS", false},
        {"testSignalStereoMode", "Stereo", 0.0f, 5.0f, 1.0f, 0.0f, "", false},
        {"testSignalSweepRate", "Sweep Rate", 1.0f, 60.0f, 0.5f, 10.0f, " s/dec", false},
    };

    // Records what the listener forwards.
    struct RecordingDsp final : IDSPProcessor
    {
        void prepare (const juce::dsp::ProcessSpec&) override {}
        void process (juce::AudioBuffer<float>&) override {}
        void reset() override {}
        void setChannelMode (int) override {}
        void setGain (float v) override { calls.add ("gain " + juce::String (v)); }
        // The expected strings show dryWet arriving as a fraction: 100 % gives "wet 1" and 50 %
        // gives "wet 0.5".
        void setDryWet (float v) override { calls.add ("wet " + juce::String (v)); }
        // Bools are cast to int so they print as 0 or 1 rather than as words.
        void setBypass (bool v) override { calls.add ("bypass " + juce::String ((int) v)); }
        void setPrimaryEnable (bool v) override { calls.add ("primary " + juce::String ((int) v)); }
        void setSecondaryEnable (bool v) override { calls.add ("secondary " + juce::String ((int) v)); }
        void setTransientLength (float v) override { calls.add ("transient " + juce::String (v)); }
        juce::StringArray calls;
    };

    // Converts the plain value into the parameter's 0..1 range first, so dryWet 50 on its 0..100
    // range is sent as 0.5.
    void setRaw (juce::AudioProcessorValueTreeState& apvts, const char* id, float raw)
    {
        auto* p = apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (raw));
    }
} // namespace

TEST (Parameters, TwelveInHostOrderWithNamesRangesDefaultsAndFlags)
{
    VornalisAudioProcessor processor;
    const auto& params = processor.getParameters();
    // Asserting the count first keeps expectedParameters[i] in bounds for the loop below.
    ASSERT_EQ (params.size(), (int) std::size (expectedParameters));

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& row = expectedParameters[i];
        SCOPED_TRACE (row.id);
        // getParameters yields base-class pointers; a null cast here means a parameter is not
        // ranged, and the assert stops that row.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row.id);
        // A length limit of 100 keeps getName from shortening any of the expected names.
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getLabel(), row.label);
        EXPECT_EQ (p->isAutomatable(), row.automatable);
        EXPECT_EQ (p->getVersionHint(), 1);
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        // The default is read in normalised form and mapped back to plain units; the 1e-3
        // tolerance absorbs the float round trip.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue, 1e-3f);
        // Also checks the live value, so construction must leave every parameter at its default.
        EXPECT_NEAR (processor.apvts.getRawParameterValue (row.id)->load(), row.defaultValue, 1e-3f);
    }

    auto* freq = processor.apvts.getParameter ("testSignalFreq");
    EXPECT_NEAR (freq->convertFrom0to1 (0.5f), 1000.0f, 0.01f) << "1 kHz at the middle of the travel";
    // JUCE maps proportion p to start + (end - start) * p^(1/skew); for p = 0.5 to give 1000 Hz,
    // 0.5^(1/skew) = 980/19980, so skew = log 0.5 / log(980/19980), about 0.23.
    EXPECT_NEAR (freq->getNormalisableRange().skew, std::log (0.5) / std::log (980.0 / 19980.0), 1e-4);

    auto* type = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("testSignalType"));
    auto* stereo = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("testSignalStereoMode"));
    // Choice order sets the index: testSignalType 3 is Pink Noise, and the 0..4 and 0..5 ranges in
    // the table match these five and six entries.
    EXPECT_EQ (type->choices, juce::StringArray ({"Sine", "Sweep", "White Noise", "Pink Noise", "Silence"}));
    EXPECT_EQ (stereo->choices,
               juce::StringArray ({"Mono", "Anti-Phase", "L Only", "R Only", "Decorrelated", "Quadrature"}));
}

TEST (ParameterListener, PushesDefaultsInOrderAndForwardsOnlyProcessingParameters)
{
    VornalisAudioProcessor processor;
    RecordingDsp dsp;
    ParameterListener listener (processor.apvts, dsp);
    for (auto* id : ParamIds::processing)
        processor.apvts.addParameterListener (id, &listener);

    // Expects the six processing values in fixed order at their defaults: 0 dB gain, 100 % as 1,
    // bypass off, both outputs on and a 1 ms transient.
    listener.pushAllParameters();
    EXPECT_EQ (dsp.calls,
               juce::StringArray ({"gain 0", "wet 1", "bypass 0", "primary 1", "secondary 1", "transient 1"}));

    dsp.calls.clear();
    setRaw (processor.apvts, "dryWet", 50.0f);
    setRaw (processor.apvts, "gain", -12.0f);
    setRaw (processor.apvts, "outputSecondaryEnable", 0.0f);
    // These two test-signal ids were never registered with the listener, so they must add nothing
    // to calls.
    setRaw (processor.apvts, "testSignalEnable", 1.0f);
    setRaw (processor.apvts, "testSignalFreq", 440.0f);
    // The calls appear in the order the changes were made, so each change is expected to be
    // forwarded as soon as it happens.
    EXPECT_EQ (dsp.calls, juce::StringArray ({"wet 0.5", "gain -12", "secondary 0"}))
        << "test-signal parameters reach no listener";
}

TEST (ParameterListener, RemovesItselfSoLaterChangesReachNothing)
{
    VornalisAudioProcessor processor;
    RecordingDsp dsp;
    {
        // The listener is destroyed at the closing brace while still named in the tree's listener
        // lists.
        ParameterListener listener (processor.apvts, dsp);
        for (auto* id : ParamIds::processing)
            processor.apvts.addParameterListener (id, &listener);
    }
    setRaw (processor.apvts, "gain", -6.0f); // would touch a dead listener under ASan
    EXPECT_TRUE (dsp.calls.isEmpty());
}

#include "EditorTestSupport.h"

#include "views/OscilloscopeViewProbe.h"

namespace
{
    std::array<juce::Colour, 4> spectrumTraceColours (VornalisAudioProcessorEditor& e)
    {
        auto& c = static_cast<IColorSettings&> (e.spectrum);
        return {c.getPrimaryColour(), c.getSecondaryColour(), c.getRefPrimaryColour(), c.getRefSecondaryColour()};
    }

    TEST_F (EditorTest, ShortcutWithThePreferencesOpenStoresNoneOfTheirUnsavedEdits)
    {
        auto& e = openEditor();
        const float minDb = static_cast<IRangeSettings&> (e.spectrum).getMinDb();
        e.togglePreferencePanel();
        auto* panel = e.getPreferencePanel();
        panel->minDbSlider.setValue (-100.0, juce::sendNotificationSync);
        panel->traceSwatches[0].onColourChanged (juce::Colours::red);

        EXPECT_TRUE (e.keyPressed (juce::KeyPress ('s', {}, 's'), nullptr)); // Cycle Slope
        panel->cancel();
        EXPECT_FLOAT_EQ ((float) (double) stored ("slopeDb"), 3.0f) << "the shortcut stores its own value";
        EXPECT_TRUE (stored ("minDb").isVoid()) << "the cancelled range never reached the file";
        EXPECT_TRUE (stored ("midColour").isVoid()) << "nor the cancelled colour";

        closeEditor();
        auto& next = openEditor();
        EXPECT_FLOAT_EQ (static_cast<IRangeSettings&> (next.spectrum).getMinDb(), minDb);
        EXPECT_FLOAT_EQ (static_cast<IFftSettings&> (next.spectrum).getSlope(), 3.0f);
    }

    TEST_F (EditorTest, ResetGivesTheOscilloscopeTheResetTraceColoursAtOnce)
    {
        auto& e = openEditor();
        e.togglePreferencePanel();
        auto* panel = e.getPreferencePanel();

        for (auto& swatch : panel->traceSwatches)
            swatch.onColourChanged (juce::Colours::red);

        ASSERT_EQ (OscilloscopeViewProbe::traceColours (e.oscilloscope)[0], juce::Colours::red);
        panel->resetToDefaults();
        EXPECT_NE (spectrumTraceColours (e)[0], juce::Colours::red);
        EXPECT_EQ (OscilloscopeViewProbe::traceColours (e.oscilloscope), spectrumTraceColours (e));
    }
} // namespace

/*
 * Tests that edits in the preference panel reach the settings file only on Save. A shortcut
 * pressed while the panel is open stores its own value but none of the panel's unsaved edits;
 * closing the editor with the panel open restores the file as it stood before a Reset. Closing the
 * panel unchanged, by Cancel, Escape or a backdrop click, must not change the preset's state and
 * must not report any parameter edit to the host. Further tests check that reset colours reach the
 * oscilloscope at once and that a small FFT size leaves the set lowest frequency alone.
 */
#include "EditorTestSupport.h"

#include "engine/ParameterLayout.h"
#include "views/OscilloscopeViewProbe.h"

namespace
{
    // The four trace colours in a fixed order, so the whole set compares at once with the
    // oscilloscope's.
    std::array<juce::Colour, 4> spectrumTraceColours (VornalisAudioProcessorEditor& e)
    {
        auto& c = static_cast<IColorSettings&> (e.spectrum);
        return {c.getPrimaryColour(), c.getSecondaryColour(), c.getRefPrimaryColour(), c.getRefSecondaryColour()};
    }

    // What a host hears of parameter edits (the VST3 wrapper listens the same way).
    struct HostEdits final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            // Records every change the processor reports, in order, so a test can count them and
            // check each index and value.
            edited.emplace_back (index, value);
        }
        // Required by the listener interface; other processor changes are ignored here.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        std::vector<std::pair<int, float>> edited; // parameter index, normalised value
    };

    TEST_F (EditorTest, ShortcutWithThePreferencesOpenStoresNoneOfTheirUnsavedEdits)
    {
        auto& e = openEditor();
        const float minDb = static_cast<IRangeSettings&> (e.spectrum).getMinDb();
        e.togglePreferencePanel();
        auto* panel = e.getPreferencePanel();
        panel->minDbSlider.setValue (-100.0, juce::sendNotificationSync);
        panel->traceSwatches[0].onColourChanged (juce::Colours::red);

        // The key press returns true when the editor handles it; the slope is stored at once,
        // while the panel's range and colour edits are still pending.
        EXPECT_TRUE (e.keyPressed (juce::KeyPress ('s', {}, 's'), nullptr)); // Cycle Slope
        panel->cancel();
        // The stored var is read as a double first, then narrowed for the float comparison.
        EXPECT_FLOAT_EQ ((float) (double) stored ("slopeDb"), 3.0f) << "the shortcut stores its own value";
        EXPECT_TRUE (stored ("minDb").isVoid()) << "the cancelled range never reached the file";
        EXPECT_TRUE (stored ("midColour").isVoid()) << "nor the cancelled colour";

        closeEditor();
        auto& next = openEditor();
        // A fresh editor reads only the file, so it shows the original minimum level with the
        // shortcut's slope.
        EXPECT_FLOAT_EQ (static_cast<IRangeSettings&> (next.spectrum).getMinDb(), minDb);
        EXPECT_FLOAT_EQ (static_cast<IFftSettings&> (next.spectrum).getSlope(), 3.0f);
    }

    // The standalone's window closed, or a host's editor, with the settings open: a close without Save is a
    // Cancel, so after a Reset the file holds again what it held, and the next editor shows it.
    TEST_F (EditorTest, ClosingTheEditorWithTheSettingsOpenAfterAResetGivesTheFileBack)
    {
        store (SettingsKeys::uiTheme, ThemeColours::darkTheme);
        store (SettingsKeys::displayBrightness, 0.42);
        store ("keyRemap_3", 'Q');
        store (SettingsKeys::uiScale, 1.25);
        store (SettingsKeys::splitView, true);
        openEditor();
        // After this first close, the file already holds everything an editor writes on closing,
        // so the snapshot can match exactly after the later close.
        closeEditor(); // what every editor writes when it closes (its size, the side panels) is stored once
        const auto before = describeStoredSettings();

        auto& e = openEditor();
        preferencesOn (e, PreferencePanel::lookTab).resetToDefaults();
        // The reset must reach the file while the panel is open; otherwise the check after closing
        // would prove nothing.
        ASSERT_NE (describeStoredSettings(), before);
        closeEditor();
        EXPECT_EQ (describeStoredSettings(), before);

        auto& next = openEditor();
        EXPECT_EQ (ThemeColours::currentTheme, ThemeColours::darkTheme);
        EXPECT_FLOAT_EQ (static_cast<ISpectrumDisplaySettings&> (next.spectrum).getBrightness(), 0.42f);
        EXPECT_EQ (next.shortcuts.keyCodes[3], 'Q');
        EXPECT_FLOAT_EQ (next.getUiScale(), 1.25f);
        EXPECT_TRUE (static_cast<IOscilloscopeControls&> (next.oscilloscope).isSplitView());
    }

    TEST_F (EditorTest, ResetGivesTheOscilloscopeTheResetTraceColoursAtOnce)
    {
        auto& e = openEditor();
        e.togglePreferencePanel();
        auto* panel = e.getPreferencePanel();

        for (auto& swatch : panel->traceSwatches)
            swatch.onColourChanged (juce::Colours::red);

        // Setting the colours in the panel already reaches the oscilloscope, so the reset must
        // replace them there too.
        ASSERT_EQ (OscilloscopeViewProbe::traceColours (e.oscilloscope)[0], juce::Colours::red);
        panel->resetToDefaults();
        EXPECT_NE (spectrumTraceColours (e)[0], juce::Colours::red);
        // The oscilloscope must hold the spectrum's reset colours straight away, with no
        // reopening.
        EXPECT_EQ (OscilloscopeViewProbe::traceColours (e.oscilloscope), spectrumTraceColours (e));
    }

    TEST_F (EditorTest, ClosingThePreferencesWithNothingChangedIsNoEdit)
    {
        struct Case
        {
            const char* name;
            std::function<void (VornalisAudioProcessorEditor&)> close;
        };

        const Case cases[]{
            {"Cancel", [] (auto& e) { e.getPreferencePanel()->cancelPill->onClick(); }},
            {"Escape", [] (auto& e) { e.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), nullptr); }},
            {"a click outside", [] (auto& e) { e.getBackdrop()->onClick(); }},
        };

        auto& e = openEditor();
        HostEdits host;
        // The listener is a local, so it is removed at the end before it goes out of scope while
        // the processor still points to it.
        processor.addListener (&host);
        auto* transient = processor.apvts.getParameter (ParamIds::transientLength);

        for (const auto& c : cases)
        {
            // Each case starts from the Init preset, unmodified, with no recorded edits.
            e.presetManager.loadInit();
            host.edited.clear();
            e.togglePreferencePanel();
            c.close (e);
            ASSERT_EQ (e.getPreferencePanel(), nullptr) << c.name;
            EXPECT_FALSE (e.presetManager.isModified()) << c.name;
            EXPECT_TRUE (host.edited.empty()) << c.name << ": the host heard " << host.edited.size() << " edits";

            // A length changed and then cancelled is put back, and that is an edit as before. The
            // slider has reported its own edit already; taken as saved with the preset, what follows
            // is the close's own doing.
            e.togglePreferencePanel();
            // Compared in the parameter's own units, since the slider moves in those units.
            const float before = transient->convertFrom0to1 (transient->getValue());
            e.getPreferencePanel()->transientSlider.setValue (before + 3.0, juce::sendNotificationSync);
            e.presetManager.setCurrentPresetName (e.presetManager.currentPresetName);
            // Edits up to here are dropped, so only what the close reports is counted.
            host.edited.clear();
            c.close (e);
            EXPECT_FLOAT_EQ (transient->convertFrom0to1 (transient->getValue()), before) << c.name;
            // Exactly one report, carrying the transient length's index and its old value.
            EXPECT_EQ (host.edited.size(), 1u) << c.name << ": the close reports the length going back, once";

            for (const auto& [index, value] : host.edited)
            {
                EXPECT_EQ (index, transient->getParameterIndex()) << c.name;
                EXPECT_FLOAT_EQ (transient->convertFrom0to1 (value), before) << c.name;
            }

            EXPECT_TRUE (e.presetManager.isModified()) << c.name << ": the length differs from the preset's again";
        }

        processor.removeListener (&host);
    }

    TEST_F (EditorTest, OpeningThePreferencesAtASmallFftSizeLeavesTheLowestFrequencyAsSet)
    {
        auto& e = openEditor();
        // The axis starts at the first bin, above 20 Hz, but the setting must still read 20 when
        // the panel opens, when it reopens after Cancel, and in the file after Save.
        e.hintBar.fftPill.onChange (0); // 2048 points: the first bin lies above 20 Hz
        ASSERT_GT (e.spectrum.getAxis().minHz, 20.0f) << "the drawing starts at the first bin";

        e.togglePreferencePanel();
        EXPECT_FLOAT_EQ ((float) e.getPreferencePanel()->minFrequencySlider.getValue(), 20.0f);
        e.getPreferencePanel()->cancel();
        e.togglePreferencePanel();
        EXPECT_FLOAT_EQ ((float) e.getPreferencePanel()->minFrequencySlider.getValue(), 20.0f);
        e.getPreferencePanel()->save();
        EXPECT_FLOAT_EQ ((float) (double) stored ("minFreq"), 20.0f);

        e.hintBar.fftPill.onChange (2); // 8192 points
        // A larger FFT size brings the first bin below 20 Hz, so the axis returns to the set 20
        // Hz.
        EXPECT_FLOAT_EQ (e.spectrum.getAxis().minHz, 20.0f);
    }
} // namespace

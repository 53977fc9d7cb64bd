/*
 * Tests that the editor reads the processor's Display value tree when it opens, writes its view
 * back into that same tree, and keeps the host-visible state in step with what it shows. A
 * parameter table writes one stored value into the tree before opening, including out-of-range,
 * non-finite and unknown ones, and checks every control the editor then shows. Other tests drive
 * pills, keys and preset actions and read back what getStateInformation emits. Restore tests call
 * setStateInformation with the editor open, once from a second thread, and pump the message loop
 * until the view follows.
 */
#include "EditorTestSupport.h"
#include "FakeDisplaySettings.h"

#include "engine/PluginState.h"
#include "services/LoopbackHttpServer.h"
#include "support/DisplayLock.h"

#include <thread>

namespace
{
    // One stored property and the complete editor state expected after opening with it.
    struct DisplayCase
    {
        const char* name;
        const char* property; // a name, not a juce::Identifier: this table is built before StateIds
        // Written into the tree before the editor opens; a juce::var so one table carries ints,
        // doubles, NaN and infinity.
        juce::var stored;
        // What the editor shows afterwards.
        int fftOrder, fftPill, overlapPill, decayPill, slopePill, viewMode, vScalePill, timeDivisionPill, channelPill;
        // Compared with the spectrum's getDecay within 1e-6.
        float decay;
    };

    // Defaults at open: order 13 (pill 2), overlap 4 (1), decay 0.95 (2), slope 0 (0), spectrum,
    // vertical scale pill 1, time division pill 2, channel mode 0.
    const DisplayCase displayCases[]{
        {"FftOrderBelowRange", "fftOrder", 9, 11, 0, 1, 2, 0, 0, 1, 2, 0, 0.95f},
        {"OverlapNotInList", "overlapFactor", 3, 13, 2, 1, 2, 0, 0, 1, 2, 0, 0.95f},
        {"DecayBetweenSteps", "curveDecay", 0.9, 13, 2, 1, 2, 0, 0, 1, 2, 0, 0.9f},
        {"SlopeNotInList", "slope", 6.0, 13, 2, 1, 2, 0, 0, 1, 2, 0, 0.95f},
        {"ViewModeUnknown", "viewMode", 5, 13, 2, 1, 2, 0, 0, 1, 2, 0, 0.95f},
        {"ViewModeScope", "viewMode", 1, 13, 2, 1, 2, 0, 1, 1, 2, 0, 0.95f},
        {"DecayNaN", "curveDecay", std::numeric_limits<double>::quiet_NaN(), 13, 2, 1, 2, 0, 0, 1, 2, 0, 0.95f},
        {"DecayHuge", "curveDecay", 1.0e300, 13, 2, 1, 2, 0, 0, 1, 2, 0, 0.95f},
        {"FftOrderInfinite", "fftOrder", std::numeric_limits<double>::infinity(), 13, 2, 1, 2, 0, 0, 1, 2, 0, 0.95f},
        {"VerticalScaleOutside", "vScale", 99, 13, 2, 1, 2, 0, 0, 1, 2, 0, 0.95f},
        {"TimeDivisionNegative", "timeDivision", -3, 13, 2, 1, 2, 0, 0, 1, 2, 0, 0.95f},
        {"TimeDivisionLast", "timeDivision", 7, 13, 2, 1, 2, 0, 0, 1, 7, 0, 0.95f},
        {"ChannelModeOutside", "channelMode", 7, 13, 2, 1, 2, 0, 0, 1, 2, 0, 0.95f},
        {"ChannelModeLeftRight", "channelMode", 1, 13, 2, 1, 2, 0, 0, 1, 2, 1, 0.95f},
    };

    // Adds nothing to EditorTest except the DisplayCase parameter.
    class EditorDisplayTree : public EditorTest, public testing::WithParamInterface<DisplayCase>
    {
    };

    TEST_P (EditorDisplayTree, AppliedAtOpen)
    {
        const auto& c = GetParam();
        // The property is set before openEditor, so the editor must pick it up during
        // construction. The nullptr undo manager keeps the change out of any undo history.
        processor.displayState.setProperty (c.property, c.stored, nullptr);
        auto& e = openEditor();
        // Reached through the IFftSettings interface, which exposes getFftOrder and getDecay.
        auto& fft = static_cast<IFftSettings&> (e.spectrum);

        EXPECT_EQ (fft.getFftOrder(), c.fftOrder) << c.name;
        EXPECT_NEAR (fft.getDecay(), c.decay, 1.0e-6f) << c.name;
        EXPECT_EQ (e.hintBar.fftPill.getSelectedIndex(), c.fftPill) << c.name;
        EXPECT_EQ (e.hintBar.overlapPill.getSelectedIndex(), c.overlapPill) << c.name;
        EXPECT_EQ (e.hintBar.decayPill.getSelectedIndex(), c.decayPill) << c.name;
        EXPECT_EQ (e.hintBar.slopePill.getSelectedIndex(), c.slopePill) << c.name;
        EXPECT_EQ (e.getViewMode(), c.viewMode) << c.name;
        // The oscilloscope is visible only in view mode 1. ViewModeUnknown stores 5 and expects
        // mode 0, so it must stay hidden.
        EXPECT_EQ (e.oscilloscope.isVisible(), c.viewMode == 1) << c.name;
        EXPECT_EQ (e.footerBar.getViewMode(), c.viewMode) << c.name;
        EXPECT_EQ (e.footerBar.verticalScalePill.getSelectedIndex(), c.vScalePill) << c.name;
        EXPECT_EQ (e.footerBar.timeDivisionPill.getSelectedIndex(), c.timeDivisionPill) << c.name;
        EXPECT_EQ (e.footerBar.channelModePill.getSelectedIndex(), c.channelPill) << c.name;
    }

    // Each instantiation is named after its case, so a failure reads as
    // Stored/EditorDisplayTree.AppliedAtOpen/DecayNaN.
    INSTANTIATE_TEST_SUITE_P (Stored, EditorDisplayTree, testing::ValuesIn (displayCases),
                              [] (const testing::TestParamInfo<DisplayCase>& info)
                              { return std::string (info.param.name); });

    // A full round trip: the editor changes the view, closes, and a second editor opens on the
    // same processor.
    TEST_F (EditorTest, DisplayTreeKeepsTheViewAcrossACloseAndComesBackAtOpen)
    {
        processor.displayState.setProperty (StateIds::presetName, "Mix", nullptr);
        // A juce::ValueTree copy refers to the same shared data, and == compares that identity.
        // The check further down therefore fails if the editor assigned a new tree instead of
        // writing into this one.
        auto oldTree = processor.displayState;

        {
            auto& e = openEditor();
            EXPECT_EQ (e.presetManager.currentPresetName, "Mix");
            // Calling onChange directly runs the pill's handler without touching its index. Index
            // 1 becomes order 12, which is then found both in the tree and in the settings file.
            e.hintBar.fftPill.onChange (1);   // 4096 points, written to the file at once
            e.hintBar.slopePill.onChange (2); // 4.5 dB per octave
            // Only the index changes here and no handler runs, yet the tree must hold 5 after the
            // close.
            e.footerBar.timeDivisionPill.setSelectedIndex (5);
            // The editor and the footer each keep their own view mode, so both are set, as a real
            // switch does.
            e.setViewMode (1);
            e.footerBar.setViewMode (1);
            e.footerBar.primaryPill.triggerClick(); // hides the MID trace
            // The click takes effect through the message loop. ASSERT stops the test if pumpUntil
            // gives up.
            ASSERT_TRUE (pumpUntil ([&e] { return !e.footerBar.primaryPill.getToggleState(); }));
            closeEditor();
        }

        const auto& tree = processor.displayState;
        EXPECT_TRUE (tree == oldTree) << "written into, not replaced";
        EXPECT_EQ ((int) tree[StateIds::fftOrder], 12);
        EXPECT_DOUBLE_EQ ((double) tree[StateIds::slope], 4.5);
        EXPECT_EQ ((int) tree[StateIds::viewMode], 1);
        EXPECT_EQ ((int) tree[StateIds::timeDivision], 5);
        EXPECT_EQ (tree[StateIds::presetName].toString(), "Mix");
        EXPECT_FALSE ((bool) tree[StateIds::primaryVisible]) << "the footer's key survives the close";
        // An exact count, so an extra or missing key in the tree after the close fails.
        EXPECT_EQ (tree.getNumProperties(), 11);

        // Shows that the FFT order also reached the settings file, not only the tree.
        FakeDisplaySettings file;
        loadSpectrumSettings (file);
        EXPECT_EQ (file.fftOrder, 12);

        // The second editor has only the processor's tree and the settings file to restore from.
        auto& e = openEditor();
        EXPECT_EQ (e.getViewMode(), 1);
        EXPECT_EQ (e.footerBar.timeDivisionPill.getSelectedIndex(), 5);
        EXPECT_EQ (static_cast<IFftSettings&> (e.spectrum).getFftOrder(), 12);
        EXPECT_FALSE (e.footerBar.primaryPill.getToggleState()) << "the hidden trace stays hidden";
    }

    // What a host stores: the "Display" child of the state it asks for.
    juce::ValueTree savedDisplay (VornalisAudioProcessor& p)
    {
        // If the blob does not parse, the function returns an invalid tree. Indexing an invalid
        // tree gives a void var, so a check fails instead of crashing.
        juce::MemoryBlock blob;
        p.getStateInformation (blob);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        return xml == nullptr ? juce::ValueTree()
                              : juce::ValueTree::fromXml (*xml).getChildWithName (StateIds::display);
    }

    // Builds a host state blob holding one Display element. The attributes are pasted in raw, so
    // the caller must write them already quoted.
    juce::MemoryBlock stateWithDisplay (const juce::String& attributes)
    {
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (
            *juce::parseXML ("<PluginState version=\"1\"><Display " + attributes + "/></PluginState>"), blob);
        return blob;
    }

    // A choice from the pill's menu.
    void pick (DropdownPill& pill, int index)
    {
        // Sets the index and then runs the handler, so the pill both shows the choice and acts on
        // it.
        pill.setSelectedIndex (index);
        pill.onChange (index);
    }

    bool press (VornalisAudioProcessorEditor& e, char key)
    {
        // No modifiers, and the text character equals the key code.
        return e.keyPressed (juce::KeyPress (key, {}, (juce::juce_wchar) key), nullptr);
    }

    // A host that saves while the editor is open (the usual "save project") stores what is shown,
    // whichever control changed it.
    TEST_F (EditorTest, SaveWithTheEditorOpenHoldsWhatIsShown)
    {
        auto& e = openEditor();
        auto& header = *e.headerBar;

        // One user action, the Display key it should change, and the value a host save must then
        // hold.
        struct Change
        {
            const char* what;
            std::function<void()> act;
            // A reference is enough because the StateIds identifiers outlive the table.
            const juce::Identifier& key;
            juce::var expected;
        };

        // The steps run in order, and each starts from the state the previous ones left. The V key
        // follows the view pill's 1 and gives 0. "C key in the scope view" presses V to return to
        // 1 and then C, clearing the coloring set to 1 just before. "Mix" is therefore saved with
        // view 1, so "Init's view" reads 0 and "the preset's view" reads 1 again.
        const Change changes[]{
            {"view pill", [&] { pick (e.footerBar.viewModePill, 1); }, StateIds::viewMode, 1},
            {"V key", [&] { press (e, 'v'); }, StateIds::viewMode, 0},
            {"vertical scale pill", [&] { pick (e.footerBar.verticalScalePill, 3); }, StateIds::vScale, 3},
            {"time division pill", [&] { pick (e.footerBar.timeDivisionPill, 6); }, StateIds::timeDivision, 6},
            {"SPECTRAL pill", [&] { e.footerBar.spectralPill.setToggleState (true, juce::sendNotificationSync); },
             StateIds::spectralColoring, 1},
            {"C key in the scope view",
             [&]
             {
                 press (e, 'v');
                 press (e, 'c');
             },
             StateIds::spectralColoring, 0},
            {"FFT pill", [&] { pick (e.hintBar.fftPill, 1); }, StateIds::fftOrder, 12},
            {"D key", [&] { press (e, 'd'); }, StateIds::curveDecay, (double) 0.99f},
            {"channel pill", [&] { pick (e.footerBar.channelModePill, 2); }, StateIds::channelMode, 2},
            {"preset saved", [&] { e.handleSavePresetResult (1, "Mix"); }, StateIds::presetName, "Mix"},
            {"Init chosen", [&] { header.handlePresetMenuResult (HeaderBar::initItemId, {}); }, StateIds::presetName,
             "Init"},
            {"Init's view", [] {}, StateIds::viewMode, 0},
            {"preset chosen",
             [&] { header.handlePresetMenuResult (HeaderBar::firstPresetItemId, e.presetManager.getPresetList()); },
             StateIds::presetName, "Mix"},
            {"the preset's view", [] {}, StateIds::viewMode, 1},
            {"current preset deleted", [&] { e.presetManager.deletePreset (e.presetManager.getPresetList()[0]); },
             StateIds::presetName, "Init"},
        };

        for (const auto& c : changes)
        {
            c.act();
            // Fresh state is taken after every action, as a host saving at that moment would get
            // it.
            const auto stored = savedDisplay (processor)[c.key];

            // Strings are compared exactly. Numbers are compared as doubles within 1e-9, so int,
            // bool and float-derived values compare the same way; the D key's 0.99f is widened for
            // this reason.
            if (c.expected.isString())
                EXPECT_EQ (stored.toString(), c.expected.toString()) << c.what;
            else
                EXPECT_NEAR ((double) stored, (double) c.expected, 1.0e-9) << c.what << ": " << stored.toString();
        }
    }

    // The standalone saves the plug-in state before it deletes the editor.
    TEST_F (EditorTest, StateSavedBeforeTheEditorGoesKeepsViewAndPresetName)
    {
        auto& e = openEditor();
        press (e, 'v');
        e.handleSavePresetResult (1, "Mix");
        juce::MemoryBlock blob;
        // The state is taken while the editor still exists and is closed only afterwards, the same
        // order the standalone uses.
        processor.getStateInformation (blob);
        closeEditor();

        // A fresh processor without analytics, as in the fixture's SetUp, restores from the blob
        // alone.
        VornalisAudioProcessor next;
        next.analytics.reset();
        next.setStateInformation (blob.getData(), (int) blob.getSize());
        // Declared after the processor, so this editor is destroyed first.
        VornalisAudioProcessorEditor reopened (next);
        EXPECT_EQ (reopened.getViewMode(), 1);
        EXPECT_EQ (reopened.presetManager.currentPresetName, "Mix");
        EXPECT_EQ (reopened.headerBar->getPresetPill().getButtonText(), "Mix");
    }

    // Undo, A/B compare, a host preset: the open editor shows the restored view, and a later close
    // or save keeps it. Hosts may call from a thread other than the message thread.
    TEST_F (EditorTest, RestoreWithTheEditorOpenIsShownAndKeptAtClose)
    {
        auto& e = openEditor();
        // The MID trace is hidden first, so the restore below has to turn it back on through
        // primaryVisible="1".
        e.footerBar.primaryPill.triggerClick(); // hides the MID trace
        ASSERT_TRUE (pumpUntil ([&e] { return !e.footerBar.primaryPill.getToggleState(); }));

        const auto live = stateWithDisplay (R"(channelMode="1" viewMode="1" timeDivision="6" presetName="Live" )"
                                            R"(primaryVisible="1" secondaryVisible="0")");
        processor.setStateInformation (live.getData(), (int) live.getSize());

        EXPECT_EQ (e.footerBar.channelModePill.getSelectedIndex(), 1);
        // Channel mode 1 relabels the primary pill as LEFT.
        EXPECT_EQ (e.footerBar.primaryPill.getButtonText(), "LEFT");
        EXPECT_EQ (e.getViewMode(), 1);
        EXPECT_EQ (e.footerBar.getViewMode(), 1);
        EXPECT_TRUE (e.oscilloscope.isVisible());
        EXPECT_EQ (e.footerBar.timeDivisionPill.getSelectedIndex(), 6);
        EXPECT_TRUE (e.footerBar.primaryPill.getToggleState());
        EXPECT_FALSE (e.footerBar.secondaryPill.getToggleState());
        EXPECT_EQ (e.headerBar->getPresetPill().getButtonText(), "Live");

        // This state carries no timeDivision, primaryVisible or secondaryVisible.
        const auto fromHostThread = stateWithDisplay (R"(channelMode="2" viewMode="0" presetName="Other")");
        std::thread host (
            [&] { processor.setStateInformation (fromHostThread.getData(), (int) fromHostThread.getSize()); });
        host.join();
        // The saved state already holds the restored value before the message loop runs. The
        // editor catches up only during the pumpUntil below.
        EXPECT_EQ ((int) savedDisplay (processor)[StateIds::channelMode], 2) << "saved as restored at once";
        ASSERT_TRUE (pumpUntil ([&e] { return e.getViewMode() == 0; }));
        EXPECT_EQ (e.footerBar.channelModePill.getSelectedIndex(), 2);
        EXPECT_EQ (e.presetManager.currentPresetName, "Other");
        // The previous restore set secondaryVisible to 0; this state omits it, and it must read as
        // shown.
        EXPECT_TRUE (e.footerBar.secondaryPill.getToggleState()) << "absent reads as shown";

        processor.setStateInformation (live.getData(), (int) live.getSize());
        closeEditor();

        // Every value checked here comes from the live state, not from the "Other" state the
        // editor showed in between.
        const auto& tree = processor.displayState;
        EXPECT_EQ ((int) tree[StateIds::channelMode], 1);
        EXPECT_EQ ((int) tree[StateIds::viewMode], 1);
        EXPECT_EQ ((int) tree[StateIds::timeDivision], 6);
        EXPECT_EQ (tree[StateIds::presetName].toString(), "Live");
        EXPECT_FALSE ((bool) tree[StateIds::secondaryVisible]);

        const auto saved = savedDisplay (processor);
        EXPECT_EQ ((int) saved[StateIds::viewMode], 1);
        EXPECT_EQ (saved[StateIds::presetName].toString(), "Live");
    }

    TEST_F (EditorTest, NonFiniteBrightnessFallsBackToOne)
    {
        // A non-numeric text is stored as the brightness, and both views must fall back to 1.
        store (SettingsKeys::displayBrightness, "nan");
        auto& e = openEditor();
        EXPECT_FLOAT_EQ (static_cast<ISpectrumDisplaySettings&> (e.spectrum).getBrightness(), 1.0f);
        EXPECT_FLOAT_EQ (static_cast<IOscilloscopeControls&> (e.oscilloscope).getBrightness(), 1.0f);
    }

    // A band clicked or a free audition held when the editor closes must not keep filtering the
    // output: with M/S, both parts on and no gain change, the processor then passes noise unchanged.
    TEST_F (EditorTest, ClosingEndsBothAuditions)
    {
        // Both auditions are started and never released before the close.
        auto& e = openEditor();
        e.spectrum.onBandAudition (true, 1000.0f, 4.0f);
        e.spectrum.onFreeAudition (true, 200.0f, 8.0f);
        closeEditor();

        processor.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512), input;
        // The fixed seed makes the noise repeatable.
        juce::Random random (7);
        juce::MidiBuffer midi;
        for (int block = 0; block < 8; ++block)
        {
            buffer.clear();
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);
            // processBlock works in place, so the input is copied first. Only the last of the
            // eight blocks is compared.
            input.makeCopyOf (buffer, true);
            processor.processBlock (buffer, midi);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_NEAR (buffer.getSample (ch, i), input.getSample (ch, i), 1.0e-4f) << "channel " << ch;
    }

    TEST_F (EditorTest, FirstTickReportsTheMissingSidechain)
    {
        auto& e = openEditor();
        // The toggle is set without notification, so a single timer tick must both disable the
        // pills and clear the processor's atomic listen flag.
        e.footerBar.referencePill.setToggleState (true, juce::dontSendNotification);
        processor.referenceListen = true;
        e.runTimerTick();
        EXPECT_FALSE (e.footerBar.referencePill.isEnabled());
        EXPECT_FALSE (e.footerBar.ghostPill.isEnabled());
        EXPECT_FALSE (e.footerBar.referencePill.getToggleState());
        EXPECT_FALSE (processor.referenceListen.load());
    }

    // A host that reports an absurd rate after a usable one: the engine runs on at the usable rate,
    // and an editor opened then gives its views that rate, not the refused one.
    TEST_F (EditorTest, ViewsOpenAtTheRateTheEngineRunsAt)
    {
        // Each prepareToPlay is preceded by a setRateAndBufferSizeDetails with the same rate, as a
        // host would do.
        processor.setRateAndBufferSizeDetails (96000.0, 512);
        processor.prepareToPlay (96000.0, 512);
        processor.setRateAndBufferSizeDetails (1.0e300, 512);
        processor.prepareToPlay (1.0e300, 512);

        auto& e = openEditor();
        for (AudioVisualizerBase* view :
             {static_cast<AudioVisualizerBase*> (&e.spectrum), static_cast<AudioVisualizerBase*> (&e.oscilloscope),
              static_cast<AudioVisualizerBase*> (&e.stereoPanel), static_cast<AudioVisualizerBase*> (&e.lufsPanel)})
        {
            // Calling timerCallback through the juce::Timer base makes each view pick up the rate
            // now, without waiting for its timer.
            static_cast<juce::Timer*> (view)->timerCallback();
            EXPECT_EQ (view->getWindowSampleRate(), 96000.0);
        }
    }

    int count (const juce::StringArray& names, const char* name)
    {
        // An exact count, used to show an event was queued once and not merely present.
        return (int) std::count (names.begin(), names.end(), juce::String (name));
    }

    // Events reach a loopback collector, so a test can see which ones were queued.
    class EditorEventsTest : public EditorTest
    {
    protected:
        // Does not call EditorTest::SetUp, so processor.analytics is kept and events are actually
        // posted.
        void SetUp() override
        {
            // The server answers every request with an empty 204.
            server = std::make_unique<LoopbackHttpServer> (
                [] (const LoopbackHttpServer::Request&)
                { return LoopbackHttpServer::Response::text (204, "", "text/plain"); });
            // Points analytics at the loopback server and gives consent.
            useSettings (
                [this] (juce::PropertiesFile& s)
                {
                    s.setValue (SettingsKeys::analyticsHost, server->getBaseUrl());
                    s.setValue (SettingsKeys::analyticsConsent, true);
                });
        }

        // Reads only the first event of each POST body, so a batch holding several events counts
        // once.
        juce::StringArray eventNames() const
        {
            juce::StringArray names;

            for (const auto& r : server->getRequests())
                if (r.method == "POST")
                    names.add (juce::JSON::parse (r.bodyText())["events"][0]["name"].toString());

            return names;
        }

        std::unique_ptr<LoopbackHttpServer> server;
    };

    TEST_F (EditorEventsTest, FailedPresetSaveIsReportedAndNotTracked)
    {
        const DisplayLock displayLock; // the warning is a window of its own, which takes the keyboard focus
        auto& e = openEditor();
        auto* modal = juce::ModalComponentManager::getInstance();

        e.handleSavePresetResult (1, "../escape"); // refused: it would leave the preset folder
        // The warning appears through the message loop. The wait ends once exactly one modal
        // component exists.
        ASSERT_TRUE (pumpUntil ([modal] { return modal->getNumModalComponents() == 1; }));
        auto* alert = dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (0));
        ASSERT_NE (alert, nullptr);
        EXPECT_EQ (alert->getName(), "Save Preset");
        EXPECT_EQ (alert->getAlertType(), juce::MessageBoxIconType::WarningIcon);
        // The warning is dismissed and the test waits until no modal remains, so the saves below
        // do not run while it is open.
        alert->exitModalState (0);
        ASSERT_TRUE (pumpUntil ([modal] { return modal->getNumModalComponents() == 0; }));

        e.handleSavePresetResult (1, "   ");      // blank: nothing
        e.handleSavePresetResult (0, "Other");    // Cancel: nothing
        e.handleSavePresetResult (1, "  Keep  "); // saved trimmed
        EXPECT_EQ (e.presetManager.currentPresetName, "Keep");
        // The test waits until the event has reached the server before closing.
        ASSERT_TRUE (pumpUntil ([this] { return eventNames().contains ("preset_saved"); }));
        closeEditor();
        processor.analytics.reset(); // drains the queue: every queued event has been sent or dropped

        const auto names = eventNames();
        // Exactly one event is expected: the refused, blank and cancelled saves must queue none.
        EXPECT_EQ (count (names, "preset_saved"), 1) << names.joinIntoString (",");
        const auto body = server->getRequests().back().bodyText();
        // The last request carries the trimmed name.
        EXPECT_TRUE (body.contains ("Keep")) << body;
    }

    TEST_F (EditorEventsTest, StoredScopeViewQueuesOneViewEventAndNoChannelEvent)
    {
        // Both values are stored before opening, so the editor applies them at construction.
        processor.displayState.setProperty (StateIds::viewMode, 1, nullptr);
        processor.displayState.setProperty (StateIds::channelMode, 1, nullptr);
        auto& e = openEditor();
        // Sets the view mode the editor already opened with.
        e.setViewMode (1);
        ASSERT_TRUE (pumpUntil ([this] { return eventNames().contains ("view_mode_changed"); }));
        closeEditor();
        processor.analytics.reset();

        const auto names = eventNames();
        // One view event and no channel event, even though channel mode 1 was applied at open.
        EXPECT_EQ (count (names, "view_mode_changed"), 1) << names.joinIntoString (",");
        EXPECT_FALSE (names.contains ("channel_mode_changed")) << names.joinIntoString (",");
    }
} // namespace

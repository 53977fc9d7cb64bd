/*
 * Drives a FooterBar wired to a real processor and to FakeSpectrum and FakeScope, checking that
 * clicks, view switches and automation reach the parameters, the display state tree and both fake
 * views. The fixture declares the processor and the fakes before the footer that receives their
 * addresses, so they are built first and destroyed last. A fixed bar width makes the pixel
 * positions asserted below exact. Output-enable changes are read only after
 * applyPendingOutputEnables runs, and mouse input comes either through a mapped desktop window or
 * straight into the footer's handlers.
 */
#include "FakeViewControls.h"
#include "support/AllocationCounter.h"
#include "ui/ControlTestSupport.h"

#include "editor/FooterBar.h"
#include "engine/ParameterLayout.h"
#include "engine/PluginState.h"
#include "engine/VornalisAudioProcessor.h"

#include <utility>
#include <vector>

using namespace controltest;

namespace
{
    constexpr int barWidth = 1200; // wide enough that no item has to shrink
    // Vertical offset that centres an item in the bar; the expected rectangles below use it as
    // their y.
    constexpr int pillY = (FooterBar::barHeightPx - FooterBar::itemHeightPx) / 2;

    class FooterBarTest : public testing::Test
    {
    protected:
        FooterBarTest() { footer.setSize (barWidth, FooterBar::barHeightPx); }

        // Reads a boolean parameter's normalised value as on from 0.5 up.
        bool outputOn (const char* id) { return processor.apvts.getParameter (id)->getValue() >= 0.5f; }

        /** A real click through JUCE's button logic; the footer's pills post nothing async. */
        void clickOn (juce::Component& target)
        {
            // dynamic_cast to a reference throws std::bad_cast if the target is not a Button, so
            // passing a non-button fails loudly.
            static_cast<juce::Button&> (dynamic_cast<juce::Button&> (target)).triggerClick();
            // Runs the message loop for 20 ms so any message the click posts is handled before the
            // test checks its results.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }

        VornalisAudioProcessor processor;
        FakeSpectrum spectrum;
        FakeScope scope;
        FooterBar footer{processor, &spectrum, &scope};
    };
} // namespace

TEST_F (FooterBarTest, MidClickTargetsOutputOrTraceByZoneAndModifier)
{
    struct Case
    {
        float x;
        juce::ModifierKeys mods;
        bool outputFlips, traceFlips;
        const char* name;
    };

    // x 10 lies in the icon zone and x 50 in the display zone: a plain click flips only the output
    // in the icon zone and only the trace in the display zone, while shift in the display zone and
    // alt in the icon zone both flip the output.
    const Case cases[]{{10.0f, {}, true, false, "icon zone"},
                       {50.0f, {}, false, true, "display zone"},
                       {50.0f, juce::ModifierKeys::shiftModifier, true, false, "shift in the display zone"},
                       {10.0f, juce::ModifierKeys::altModifier, true, false, "alt in the icon zone"}};

    // The clicks go through a real desktop window, and the assertion stops the test if that window
    // could not be mapped.
    DesktopHost host (footer, barWidth, FooterBar::barHeightPx);
    ASSERT_TRUE (host.isMapped());
    ASSERT_EQ (spectrum.primaryVisible, 1) << "views take the pill's state at construction";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Expectations are measured against the state before each click, so the cases run in order
        // on one footer without any reset.
        const auto outputBefore = outputOn (ParamIds::outputPrimaryEnable);
        const auto traceBefore = footer.primaryPill.getToggleState();

        host.click ((float) footer.primaryPill.getX() + c.x, (float) footer.primaryPill.getBounds().getCentreY(),
                    c.mods);
        footer.applyPendingOutputEnables();

        // != works as XOR: the value must match its earlier state when no flip is expected and be
        // its opposite when one is.
        EXPECT_EQ (outputOn (ParamIds::outputPrimaryEnable), outputBefore != c.outputFlips);
        EXPECT_EQ (footer.primaryPill.isAudioEnabled(), outputBefore != c.outputFlips) << "speaker icon follows";
        EXPECT_EQ (footer.primaryPill.getToggleState(), traceBefore != c.traceFlips);
        EXPECT_EQ (spectrum.primaryVisible, (int) footer.primaryPill.getToggleState());
        EXPECT_EQ (scope.primaryVisible, (int) footer.primaryPill.getToggleState());
        // The property falls back to true if absent; in each case it must equal the pill's toggle
        // state.
        EXPECT_EQ ((bool) processor.displayState.getProperty (StateIds::primaryVisible, true),
                   footer.primaryPill.getToggleState());
        // The secondary output stays on throughout, so clicks on the primary pill reach only the
        // primary enable.
        EXPECT_TRUE (outputOn (ParamIds::outputSecondaryEnable)) << "SIDE untouched";
    }
}

TEST_F (FooterBarTest, ScopeSwapsTheControlGroupsAndReappliesTheScale)
{
    std::vector<ViewMode> viewEvents;
    footer.onViewModeChanged = [&] (ViewMode m) { viewEvents.push_back (m); };

    juce::Component* spectrumGroup[]{&footer.holdPill, &footer.saveTargetPill, &footer.loadTargetPill,
                                     &footer.targetPill};
    juce::Component* scopeGroup[]{&footer.verticalScalePill, &footer.timeDivisionPill, &footer.spectralPill};

    for (auto* c : spectrumGroup)
        EXPECT_TRUE (c->isVisible());
    for (auto* c : scopeGroup)
        EXPECT_FALSE (c->isVisible());

    // Calls the selector's change handler directly, as picking index 1 would, without any mouse
    // event.
    footer.viewModePill.onChange (1);

    EXPECT_EQ (viewEvents, std::vector<ViewMode>{ViewMode::Oscilloscope});
    EXPECT_EQ (footer.getViewMode(), 1);
    EXPECT_EQ (footer.viewModePill.getSelectedIndex(), 1);
    for (auto* c : spectrumGroup)
        EXPECT_FALSE (c->isVisible());
    for (auto* c : scopeGroup)
        EXPECT_TRUE (c->isVisible());
    // Entering the scope view sends the stored scale exactly once.
    EXPECT_EQ (scope.scaleCalls, 1);
    EXPECT_FLOAT_EQ (scope.scale, 0.75f) << "the pill's 0.75x again";

    // The scope group follows FREEZE and its gap (ending at 626 px) after a divider and its gap.
    EXPECT_EQ (footer.freezePill.getBounds(), juce::Rectangle<int> (538, pillY, 84, 28));
    // FREEZE ends at 538 + 84 = 622, its 4 px gap reaches 626, and the divider with its gap adds
    // 16 px, so the first scope pill starts at 642.
    EXPECT_EQ (footer.verticalScalePill.getBounds(), juce::Rectangle<int> (642, pillY, 64, 28));
    // The 64 px scale pill ends at 706, and a 4 px gap puts time division at 710.
    EXPECT_EQ (footer.timeDivisionPill.getX(), 710);
    // The 68 px from 710 to 778 hold the time-division pill and one 4 px gap.
    EXPECT_EQ (footer.spectralPill.getBounds(), juce::Rectangle<int> (778, pillY, 84, 28));
    EXPECT_EQ (footer.stereoPill.getRight(), barWidth) << "the spacer pushes the panel pills right";
    // LUFS ends one 84 px stereo pill and a 4 px gap before the edge: 1200 - 88 = 1112.
    EXPECT_EQ (footer.lufsPill.getRight(), barWidth - 84 - 4);

    footer.setViewMode (1);
    EXPECT_EQ (scope.scaleCalls, 1) << "the current view again does nothing";

    footer.viewModePill.onChange (0);
    EXPECT_EQ (viewEvents.back(), ViewMode::Spectrum);
    EXPECT_EQ (footer.getViewMode(), 0);
    EXPECT_TRUE (footer.holdPill.isVisible());
    // Back in the spectrum view, HOLD takes the first slot after the divider, the same 642 the
    // scale pill used.
    EXPECT_EQ (footer.holdPill.getX(), 642);
}

TEST_F (FooterBarTest, SaveIsUsableOnlyWhileHoldIsOn)
{
    HintManager hints;
    footer.setHintManager (&hints);
    // Entering the save pill pushes its hint; the lambda joins key and description so one
    // comparison checks both.
    const auto hintOverSave = [&]
    {
        footer.mouseEnter (eventAt (footer.saveTargetPill, 5.0f, 5.0f));
        return hints.getCurrentHint().key + " / " + hints.getCurrentHint().description;
    };

    // SAVE starts disabled because HOLD starts off, and its hint then points to HOLD instead of
    // describing the save.
    EXPECT_FALSE (footer.saveTargetPill.isEnabled());
    EXPECT_EQ (hintOverSave(), "HOLD / Enable HOLD to capture peaks");

    clickOn (footer.holdPill);
    EXPECT_TRUE (spectrum.hold);
    EXPECT_TRUE (footer.saveTargetPill.isEnabled());
    EXPECT_EQ (hintOverSave(), "CLICK / Save peak hold as target curve");

    clickOn (footer.saveTargetPill);
    EXPECT_EQ (spectrum.saves, 1);
    // One click saves once and leaves the pill off rather than latched.
    EXPECT_FALSE (footer.saveTargetPill.getToggleState()) << "SAVE is momentary";

    clickOn (footer.holdPill);
    EXPECT_FALSE (spectrum.hold);
    // Turning HOLD off disables SAVE again.
    EXPECT_FALSE (footer.saveTargetPill.isEnabled());
}

TEST_F (FooterBarTest, LoadEnablesTargetOnlyWhenACurveLoaded)
{
    // The click leaves the completion callback parked in the fake, and the assertion checks that
    // it arrived.
    clickOn (footer.loadTargetPill);
    ASSERT_TRUE (spectrum.pendingLoad);
    // std::exchange empties pendingLoad before the old callback runs, so the next click starts
    // from an empty slot; false acts out a cancelled choice.
    std::exchange (spectrum.pendingLoad, {}) (false);
    EXPECT_FALSE (footer.targetPill.isEnabled()) << "a cancelled load changes nothing";
    EXPECT_FALSE (spectrum.targetVisible);

    clickOn (footer.loadTargetPill);
    // true acts out a successful load, which must enable and switch on the target pill and show
    // the curve.
    std::exchange (spectrum.pendingLoad, {}) (true);
    EXPECT_TRUE (footer.targetPill.isEnabled());
    EXPECT_TRUE (footer.targetPill.getToggleState());
    EXPECT_TRUE (spectrum.targetVisible);
    EXPECT_FALSE (footer.loadTargetPill.getToggleState()) << "LOAD is momentary";
}

TEST (FooterBarLoad, ACurveThatLoadsAfterTheBarIsGoneIsDropped)
{
    VornalisAudioProcessor processor;
    FakeSpectrum spectrum;
    FakeScope scope;
    {
        FooterBar footer (processor, &spectrum, &scope);
        static_cast<juce::Button&> (footer.loadTargetPill).triggerClick();
        // Pumps messages until the callback reaches the fake, in case the click hands it over
        // asynchronously.
        pumpUntil ([&] { return (bool) spectrum.pendingLoad; });
    }
    // The footer was destroyed at the end of the block, but the fake still holds the callback it
    // was given.
    ASSERT_TRUE (spectrum.pendingLoad);
    spectrum.pendingLoad (true); // ASan reports a use of the freed bar here if the callback kept it
    // A load that completes after the footer is gone must not make the target visible.
    EXPECT_FALSE (spectrum.targetVisible);
}

TEST_F (FooterBarTest, PillsTheEditorWiresFireTheOnClickItInstalls)
{
    // The product's ToggleButton::onClick hides JUCE's, which alone fires outside split-click mode.
    for (auto* pill : {&footer.referencePill, &footer.lufsPill, &footer.stereoPill})
    {
        SCOPED_TRACE (pill->getButtonText());
        int clicks = 0;
        // Installed through the pill's own onClick member, the one the editor's wiring assigns.
        pill->onClick = [&] { ++clicks; };
        clickOn (*pill);
        EXPECT_EQ (clicks, 1);
        // Each pill toggles, so a single click leaves it on.
        EXPECT_TRUE (pill->getToggleState());
    }
}

TEST_F (FooterBarTest, WithoutASidechainGhostIsHiddenButRemembered)
{
    footer.setSidechainAvailable (false);
    EXPECT_FALSE (footer.referencePill.isEnabled());
    EXPECT_FALSE (footer.ghostPill.isEnabled());
    // 0 means hidden in the fakes, so both views were told to hide the ghost explicitly, not just
    // left unset.
    EXPECT_EQ (spectrum.ghostVisible, 0);
    EXPECT_EQ (scope.ghostVisible, 0);
    EXPECT_TRUE (footer.ghostPill.getToggleState()) << "kept for when the sidechain returns";

    footer.setSidechainAvailable (true);
    EXPECT_TRUE (footer.ghostPill.isEnabled());
    // When the sidechain returns, the remembered toggle state makes both views show the ghost
    // again.
    EXPECT_EQ (spectrum.ghostVisible, 1);
    EXPECT_EQ (scope.ghostVisible, 1);
}

TEST_F (FooterBarTest, ChannelModeRelabelsAndReachesViewsDspAndDisplayTree)
{
    struct Case
    {
        int mode;
        const char *primary, *secondary;
        int stored;
    };

    // A mode outside 0..2 runs as mid/side everywhere, so it is labelled so too.
    const Case cases[]{{1, "LEFT", "RIGHT", 1}, {2, "TRANS", "TONAL", 2}, {0, "MID", "SIDE", 0}, {7, "MID", "SIDE", 0}};
    int reported = -1;
    // The callback's value is compared to the mode passed in, so out-of-range modes must be
    // reported unchanged.
    footer.onChannelModeChanged = [&] (int m) { reported = m; };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        // Mode 7 reaches the views and the callback as 7, while the display tree stores 0, as the
        // stored column shows.
        footer.applyChannelMode (c.mode);
        EXPECT_EQ (footer.primaryPill.getButtonText(), c.primary);
        EXPECT_EQ (footer.secondaryPill.getButtonText(), c.secondary);
        EXPECT_EQ (spectrum.channelMode, c.mode);
        EXPECT_EQ (scope.channelMode, c.mode);
        // -1 as the fallback keeps a missing property from passing as mode 0.
        EXPECT_EQ ((int) processor.displayState.getProperty (StateIds::channelMode, -1), c.stored);
        EXPECT_EQ (reported, c.mode);
    }
}

TEST_F (FooterBarTest, ZoneHintChangesOnlyWhenThePointerCrossesFortyPercent)
{
    HintManager hints;
    int changes = 0;
    hints.setOnHintChanged ([&] (const HintManager::HintContent&) { ++changes; });
    footer.setHintManager (&hints);
    // Zeroed after the manager is attached so only notifications from the pointer movements below
    // are counted.
    changes = 0;

    struct Step
    {
        int x;
        const char* key;
        int changesSoFar;
    };

    // 40 % of 85 px is 34 px. Replacing a hint notifies twice (the new one, the old one gone).
    const Step steps[]{{5, "CLICK | KEY Shift+1", 1},
                       {33, "CLICK | KEY Shift+1", 1},
                       {34, "CLICK | KEY 1", 3},
                       {80, "CLICK | KEY 1", 3},
                       {20, "CLICK | KEY Shift+1", 5}};

    // Entering at x 5 pushes the first hint, the one change already counted at the first step.
    footer.mouseEnter (eventAt (footer.primaryPill, (float) steps[0].x, 10.0f));
    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.x);
        // Moves within one zone leave the count alone; each crossing of 34 px adds two.
        footer.mouseMove (eventAt (footer.primaryPill, (float) s.x, 10.0f));
        EXPECT_EQ (hints.getCurrentHint().key, s.key);
        EXPECT_EQ (changes, s.changesSoFar);
    }

    // Leaving the pill removes the footer's hint, so the manager ends with none.
    footer.mouseExit (eventAt (footer.primaryPill, 90.0f, 10.0f));
    EXPECT_EQ (hints.getNumHints(), 0u);
}

// Host automation reaches parameterChanged on the audio thread, inside a block: it must neither
// allocate nor post there, and the pill must still follow on the message thread.
TEST_F (FooterBarTest, OutputEnableChangedInsideAProcessedBlockAllocatesNothingAndReachesThePill)
{
    // The counting hooks depend on a sanitizer runtime; without it the test is skipped, not
    // failed.
    if (!allocationcount::hooksAvailable())
        GTEST_SKIP() << "needs the address or thread sanitizer runtime";
    ASSERT_TRUE (allocationcount::installAllocationHooks());

    // The processor calls pushSamples while processing a block, so the parameter changes inside
    // the block whose allocations are counted.
    struct AutomatingSink final : IAudioDataSink
    {
        void pushSamples (const juce::AudioBuffer<float>&) override { parameter->setValueNotifyingHost (value); }
        void setSampleRate (double) override {}
        juce::RangedAudioParameter* parameter = nullptr;
        float value = 0.0f;
    } sink;

    constexpr int blockSize = 256;
    processor.prepareToPlay (48000.0, blockSize);
    // Set after prepareToPlay and before the sink is added, so pushSamples never runs with a null
    // parameter.
    sink.parameter = processor.apvts.getParameter (ParamIds::outputSecondaryEnable);
    processor.addDataSink (&sink);

    juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi); // settles what the first block creates lazily

    for (const auto value : {0.0f, 1.0f, 0.0f})
    {
        SCOPED_TRACE (value);
        sink.value = value;
        {
            // Counts only allocations made while this counter exists, which covers just the one
            // processBlock call.
            allocationcount::CountAllocations counter;
            processor.processBlock (buffer, midi);
            EXPECT_EQ (allocationcount::count, 0);
        }
        // The pill is read only after the pending enables are applied on this thread.
        footer.applyPendingOutputEnables();
        EXPECT_EQ (footer.secondaryPill.isAudioEnabled(), value >= 0.5f);
    }

    EXPECT_TRUE (footer.primaryPill.isAudioEnabled()) << "MID untouched";
    // Removed before the test body ends because the sink is a local, destroyed before the
    // fixture's processor.
    processor.removeDataSink (&sink);
}

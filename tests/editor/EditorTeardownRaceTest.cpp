#include "AudioThreadRunner.h"

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

// Editors opened and closed while the audio thread pushes blocks into their views: the views
// leave the processor's registry before they are destroyed, so no block reaches a dead view.
// Runs under AddressSanitizer with the editor tests and under ThreadSanitizer with the race tests.
TEST (EditorTeardownRace, OpenAndCloseWhileAudioRuns)
{
    TemporaryHome home;
    OfflineSettings offline;
    VornalisAudioProcessor processor;
    processor.analytics.reset();
    saveMeteringPanelState (180, true); // the stereo panel open as well
    AudioThreadRunner audio (processor);

    for (int round = 0; round < 12; ++round)
    {
        auto editor = std::make_unique<VornalisAudioProcessorEditor> (processor);
        audio.waitForBlocks (4);
        editor->runTimerTick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (40); // the views tick on what arrived
        audio.waitForBlocks (2);
        editor.reset();
        audio.waitForBlocks (2);
    }

    SUCCEED();
}

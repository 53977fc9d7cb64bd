#include "EditorTestSupport.h"

#include "engine/PluginState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    juce::MemoryBlock stateWithViewMode (int mode)
    {
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (
            *juce::parseXML ("<PluginState version=\"1\"><Parameters><PARAM id=\"gain\" value=\"-" +
                             juce::String (mode + 3) + "\"/></Parameters><Display viewMode=\"" + juce::String (mode) +
                             "\" presetName=\"Host " + juce::String (mode) + "\"/></PluginState>"),
            blob);
        return blob;
    }

    int savedViewMode (VornalisAudioProcessor& processor)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        return xml == nullptr ? -1 : xml->getChildByName ("Display")->getIntAttribute ("viewMode", -1);
    }
} // namespace

// A host saving and restoring the plug-in state on its own thread while the user changes the view:
// the "Display" tree the host reads and replaces never races with the editor's writes, and once
// the host is done the editor shows what the host saves. Runs under AddressSanitizer with the
// editor tests and under ThreadSanitizer with the race tests.
TEST (EditorStateRace, HostStateCallsWhileTheEditorChangesViews)
{
    TemporaryHome home;
    OfflineSettings offline;
    VornalisAudioProcessor processor;
    processor.analytics.reset();
    auto editor = std::make_unique<VornalisAudioProcessorEditor> (processor);
    const juce::MemoryBlock states[]{stateWithViewMode (0), stateWithViewMode (1)};

    std::atomic<int> rounds{0};
    std::thread host (
        [&]
        {
            for (int i = 0; i < 300; ++i)
            {
                juce::MemoryBlock saved;
                processor.getStateInformation (saved);
                const auto& state = states[i % 2];
                processor.setStateInformation (state.getData(), (int) state.getSize());
                rounds.store (i + 1);
            }
        });

    for (int i = 0; rounds.load() < 300; ++i)
    {
        auto& footer = editor->footerBar;
        footer.viewModePill.setSelectedIndex (i % 2);
        footer.viewModePill.onChange (i % 2);
        footer.timeDivisionPill.setSelectedIndex (i % 8);
        footer.timeDivisionPill.onChange (i % 8);
        footer.spectralPill.setToggleState (i % 3 == 0, juce::sendNotificationSync);
        footer.channelModePill.setSelectedIndex (i % 3);
        footer.channelModePill.onChange (i % 3);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1); // restores reach the editor
    }

    host.join();

    // A last restore on the message thread takes over any that still waits for it.
    processor.setStateInformation (states[1].getData(), (int) states[1].getSize());
    EXPECT_EQ (editor->getViewMode(), 1);
    EXPECT_EQ (savedViewMode (processor), 1);
    EXPECT_EQ (editor->presetManager.currentPresetName, "Host 1");

    editor.reset();
    EXPECT_EQ (savedViewMode (processor), 1);
}

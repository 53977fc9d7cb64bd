#include "engine/ParameterLayout.h"
#include "engine/VornalisAudioProcessor.h"
#include "services/PresetManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Host automation moves a parameter on its own thread while the message thread asks for the
// modified marker and makes a preset current, as the header's 200 ms refresh does. Run under
// ThreadSanitizer.
TEST (PresetManagerRace, AutomationWhileTheMessageThreadReadsAndClearsTheFlag)
{
    VornalisAudioProcessor processor;
    PresetManager manager (processor.apvts);
    auto* gain = processor.apvts.getParameter (ParamIds::gain);

    std::atomic<bool> running{true};
    std::thread automation (
        [&]
        {
            for (int i = 0; running.load (std::memory_order_relaxed); ++i)
                gain->setValueNotifyingHost ((float) (i % 100) / 100.0f);
        });

    for (int i = 0; i < 2000; ++i)
    {
        [[maybe_unused]] const auto modified = manager.isModified();
        manager.setCurrentPresetName ("Automated");
    }

    running = false;
    automation.join();

    EXPECT_FALSE ((manager.setCurrentPresetName ("Quiet"), manager.isModified()));
    std::thread ([&] { gain->setValueNotifyingHost (0.5f); }).join();
    EXPECT_TRUE (manager.isModified());
}

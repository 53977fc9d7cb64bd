#include "EditorTestSupport.h"

#include "support/DisplayLock.h"

namespace
{
    // A name the save dialog cannot save is refused before anything is written, with a warning that
    // says why and gives the rules, the length limit among them.
    TEST_F (EditorTest, RefusedPresetNameSaysWhyAndWritesNothing)
    {
        struct Case
        {
            juce::String typed;
            const char* why;
        };

        const Case cases[]{
            {"Bass/Kick", "cannot contain \"/\" or \"\\\""},
            {"Bass\\Kick", "cannot contain \"/\" or \"\\\""},
            {" .. ", "cannot be \".\" or \"..\""},
            {juce::String::repeatedString ("a", 243), "at most 50 characters, and this one has 243"},
        };

        const DisplayLock displayLock; // each warning is a window of its own, which takes the keyboard focus
        auto& e = openEditor();
        auto* modal = juce::ModalComponentManager::getInstance();
        const auto folder = e.presetManager.getPresetFolder();

        for (const auto& c : cases)
        {
            e.handleSavePresetResult (1, c.typed);
            ASSERT_TRUE (pumpUntil ([modal] { return modal->getNumModalComponents() == 1; })) << c.typed;
            auto* alert = dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (0));
            ASSERT_NE (alert, nullptr);

            // JUCE's alert window gives its title and message to accessibility as "title. message".
            const auto text = alert->getDescription();
            EXPECT_TRUE (text.contains (c.why)) << text;
            EXPECT_TRUE (text.contains ("Preset names have at most 50 characters")) << text;
            EXPECT_LT (text.length(), 400) << "a long name is shortened in the message";
            EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << c.typed;
            EXPECT_EQ (e.presetManager.currentPresetName, "Init");

            alert->exitModalState (0);
            ASSERT_TRUE (pumpUntil ([modal] { return modal->getNumModalComponents() == 0; }));
        }
    }
} // namespace

#include "editor/ModifierKeyRouter.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
    // An editor closed while Ctrl was held never hears the release; the next editor's first Ctrl
    // press must still reach it as a change.
    TEST (ModifierKeyRouter, APressAfterTheLastOwnerWentIsANewChange)
    {
        const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
        juce::Component first, second;
        int calls = 0;

        {
            ModifierKeyRouter router (first, [&] (const juce::ModifierKeys&, bool) { ++calls; });
            ModifierKeyRouter::modifiersChanged (ctrl);
            EXPECT_EQ (calls, 1);
        }

        std::optional<juce::ModifierKeys> heard;
        ModifierKeyRouter router (second, [&] (const juce::ModifierKeys& m, bool) { heard = m; });
        ModifierKeyRouter::modifiersChanged (ctrl);
        ASSERT_TRUE (heard.has_value());
        EXPECT_TRUE (heard->isCtrlDown());

        // A detached router hears nothing more.
        heard.reset();
        router.detach();
        ModifierKeyRouter::modifiersChanged ({});
        EXPECT_FALSE (heard.has_value());
    }
} // namespace

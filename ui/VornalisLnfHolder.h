#pragma once

#include "ui/VornalisLookAndFeel.h"

#include <memory>

/** Owns the process's look-and-feel and keeps it installed as JUCE's default while it lives, so
    JUCE's own windows (alerts, menus, file choosers) follow the theme too.
*/
struct VornalisLnfHolder final
{
    VornalisLnfHolder();
    ~VornalisLnfHolder();

    VornalisLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornalisLnfHolder)
};

/** The shared look-and-feel, created from the current palette when no owner holds one. Every open
    editor keeps an owner, and so does a dialog that can outlive its editor; the last owner to let go
    destroys it and JUCE's default reverts to JUCE's own.
*/
std::shared_ptr<VornalisLnfHolder> getSharedLookAndFeel();

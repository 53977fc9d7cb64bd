#pragma once

#include "support/UniqueTempFolder.h"
#include <juce_core/juce_core.h>

#include <cstdlib>

// Points HOME at a fresh empty folder for the lifetime of the object, so the per-user settings file
// (resolved from HOME at every access) lives in it; restores HOME and deletes the folder afterwards.
// Child processes started meanwhile inherit the same HOME.
class TemporaryHome final
{
public:
    TemporaryHome()
    {
        if (const char* home = std::getenv ("HOME"))
            previousHome = home;

        folder = makeUniqueTempFolder ("vornalis-home");
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        if (previousHome.isNotEmpty())
            ::setenv ("HOME", previousHome.toRawUTF8(), 1);
        else
            ::unsetenv ("HOME");

        folder.deleteRecursively();
    }

    const juce::File& getFolder() const { return folder; }

private:
    juce::File folder;
    juce::String previousHome;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemporaryHome)
};

#pragma once

#include "UniqueTempFolder.h"
#include <juce_core/juce_core.h>

#include <cstdlib>

// Used by the test runner and the developer tools (gallery, benchmarks), which construct the
// processor and so its online services.
namespace vornalis_testing
{
    // Every test process runs with a private HOME whose settings file sends the update check and
    // analytics to a closed loopback port and marks today's update check as done, so constructing
    // the processor never reaches the network or the developer's own settings. Tests that need
    // other settings point HOME at their own folder.
    class OfflineHome final
    {
    public:
        OfflineHome()
        {
            // A test's child process keeps the HOME its parent test chose.
            if (std::getenv (markerVariable) != nullptr)
                return;

            ::setenv (markerVariable, "1", 1);
            folder = makeUniqueTempFolder ("vornalis-test-home");
            ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
            ::unsetenv ("XDG_CONFIG_HOME"); // it would override HOME for the settings folder

            const juce::String closedPort = "http://127.0.0.1:1";
            juce::XmlElement settings ("PROPERTIES");
            const auto add = [&settings] (const char* key, const juce::String& value)
            {
                auto* entry = settings.createNewChildElement ("VALUE");
                entry->setAttribute ("name", key);
                entry->setAttribute ("val", value);
            };
            add ("webHost", closedPort);
            add ("analyticsHost", closedPort);
            add ("lastUpdateCheckDate", juce::Time::getCurrentTime().formatted ("%Y-%m-%d"));

            const auto file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                  .getChildFile ("Tamberline/Vornalis/Vornalis.settings");
            file.getParentDirectory().createDirectory();
            settings.writeTo (file);
        }

        ~OfflineHome()
        {
            if (folder != juce::File())
                folder.deleteRecursively();
        }

    private:
        static constexpr const char* markerVariable = "VORNALIS_TEST_OFFLINE_HOME";
        juce::File folder;
    };
} // namespace vornalis_testing

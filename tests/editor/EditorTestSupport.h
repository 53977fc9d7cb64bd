#pragma once

#include "editor/VornalisAudioProcessorEditor.h"
#include "services/MessagePump.h"
#include "services/SettingsStore.h"
#include "services/TemporaryHome.h"

#include <gtest/gtest.h>

#include <memory>

// Settings that keep a processor built in a fresh settings folder off the network: services point at
// a closed loopback port and today's update check counts as done.
struct OfflineSettings
{
    OfflineSettings()
    {
        useSettings (
            [] (juce::PropertiesFile& s)
            {
                s.setValue (SettingsKeys::webHost, "http://127.0.0.1:1");
                s.setValue (SettingsKeys::analyticsHost, "http://127.0.0.1:1");
                s.setValue (SettingsKeys::lastUpdateCheckDate, juce::Time::getCurrentTime().formatted ("%Y-%m-%d"));
            });
    }
};

// The real processor and editor in a private settings folder, with the analytics manager removed
// unless a test wants events (it would otherwise post to the network from a test).
class EditorTest : public testing::Test
{
protected:
    void SetUp() override { processor.analytics.reset(); }

    void TearDown() override
    {
        editor.reset();
        applyTheme (ThemeColours::balancedTheme);
    }

    VornalisAudioProcessorEditor& openEditor()
    {
        editor = std::make_unique<VornalisAudioProcessorEditor> (processor);
        return *editor;
    }

    void closeEditor() { editor.reset(); }

    static void store (const char* key, const juce::var& value)
    {
        useSettings ([key, &value] (juce::PropertiesFile& s) { s.setValue (key, value); });
    }

    static juce::var stored (const char* key)
    {
        auto file = openSettings();
        return file != nullptr && file->containsKey (key) ? juce::var (file->getValue (key)) : juce::var();
    }

    TemporaryHome home;
    OfflineSettings offline;
    VornalisAudioProcessor processor;
    std::unique_ptr<VornalisAudioProcessorEditor> editor;
};

/** Every key of the settings file with its stored text, a line each in key order. */
inline juce::String describeStoredSettings()
{
    const auto values = openSettings()->getAllProperties();
    juce::StringArray lines;

    for (const auto& key : values.getAllKeys())
        lines.add (key + "=" + values[key]);

    lines.sort (false);
    return lines.joinIntoString ("\n");
}

/** The preference panel on the tab, opened when it is not. */
inline PreferencePanel& preferencesOn (VornalisAudioProcessorEditor& e, int tab)
{
    if (e.getPreferencePanel() == nullptr)
        e.togglePreferencePanel();

    e.getPreferencePanel()->showTab (tab);
    return *e.getPreferencePanel();
}

/** The test-signal panel, opened when it is not. */
inline CalibrationPanel& calibrationOf (VornalisAudioProcessorEditor& e)
{
    if (e.getCalibrationPanel() == nullptr)
        e.toggleCalibrationPanel();

    return *e.getCalibrationPanel();
}

/** The slider's value box, where a click opens its text field; nullptr if it has none. */
inline juce::Label* valueBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
            return box;

    return nullptr;
}

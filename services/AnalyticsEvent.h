#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_core/juce_core.h>

// One usage event: a name and string parameters. Keys are case-insensitive; setting a key again
// replaces its value and keeps its first position.
struct AnalyticsEvent final
{
    juce::String name;
    juce::StringPairArray params;

    // The events the product sends, with the parameters they carry.
    static AnalyticsEvent pluginLoaded (const juce::String& version, juce::SystemStats::OperatingSystemType os,
                                        juce::AudioProcessor::WrapperType wrapper);
    static AnalyticsEvent editorOpened();
    static AnalyticsEvent viewModeChanged (int viewMode);       // 0 spectrum, anything else oscilloscope
    static AnalyticsEvent channelModeChanged (int channelMode); // 1 L/R, 2 tonal/transient, else M/S
    static AnalyticsEvent presetSaved (const juce::String& presetName);
    static AnalyticsEvent presetLoaded (const juce::String& presetName);

    static juce::String osName (juce::SystemStats::OperatingSystemType os);
    static juce::String formatName (juce::AudioProcessor::WrapperType wrapper);
};

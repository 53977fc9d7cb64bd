/*
 * Builds the product's usage events, each a name plus string parameters. Every factory passes a
 * literal key/value list through makeEvent. osName and formatName turn platform enums into
 * readable labels, and any value they do not list falls to a generic "Unknown" label.
 */
#include "services/AnalyticsEvent.h"

namespace
{
    // The keys are set in list order. An empty list gives an event with a name and no parameters,
    // as editorOpened does.
    AnalyticsEvent makeEvent (const char* name, std::initializer_list<std::pair<const char*, juce::String>> params)
    {
        AnalyticsEvent event;
        event.name = name;
        for (const auto& [key, value] : params)
            event.params.set (key, value);
        return event;
    }
} // namespace

AnalyticsEvent AnalyticsEvent::pluginLoaded (const juce::String& version, juce::SystemStats::OperatingSystemType os,
                                             juce::AudioProcessor::WrapperType wrapper)
{
    return makeEvent ("plugin_loaded", {{"version", version}, {"os", osName (os)}, {"format", formatName (wrapper)}});
}

AnalyticsEvent AnalyticsEvent::editorOpened()
{
    return makeEvent ("editor_opened", {});
}

AnalyticsEvent AnalyticsEvent::viewModeChanged (int viewMode)
{
    // Only 0 counts as Spectrum; every other value, including negative ones, reports Oscilloscope.
    return makeEvent ("view_mode_changed", {{"mode", viewMode == 0 ? "Spectrum" : "Oscilloscope"}});
}

AnalyticsEvent AnalyticsEvent::channelModeChanged (int channelMode)
{
    // The mapping matches the DSP's makeStrategy: 1 is Left/Right, 2 is Tonal/Transient, and any
    // other value is Mid/Side.
    const char* mode = channelMode == 1 ? "Left/Right" : channelMode == 2 ? "Tonal/Transient" : "Mid/Side";
    return makeEvent ("channel_mode_changed", {{"mode", mode}});
}

AnalyticsEvent AnalyticsEvent::presetSaved (const juce::String& presetName)
{
    return makeEvent ("preset_saved", {{"name", presetName}});
}

AnalyticsEvent AnalyticsEvent::presetLoaded (const juce::String& presetName)
{
    return makeEvent ("preset_loaded", {{"name", presetName}});
}

juce::String AnalyticsEvent::osName (juce::SystemStats::OperatingSystemType os)
{
    using OS = juce::SystemStats;

    // Only Windows versions are named; every other platform value, macOS and Linux among them,
    // reports "Unknown OS".
    switch (os)
    {
    case OS::Win2000:
        return "Windows 2000";
    case OS::WinXP:
        return "Windows XP";
    case OS::WinVista:
        return "Windows Vista";
    case OS::Windows7:
        return "Windows 7";
    case OS::Windows8_0:
        return "Windows 8.0";
    case OS::Windows8_1:
        return "Windows 8.1";
    case OS::Windows10:
        return "Windows 10";
    case OS::Windows11:
        return "Windows 11";
    default:
        return "Unknown OS";
    }
}

juce::String AnalyticsEvent::formatName (juce::AudioProcessor::WrapperType wrapper)
{
    // Any wrapper type not listed here, such as an undefined one, reports "Unknown".
    switch (wrapper)
    {
    case juce::AudioProcessor::wrapperType_VST3:
        return "VST3";
    case juce::AudioProcessor::wrapperType_AudioUnit:
        return "AU";
    case juce::AudioProcessor::wrapperType_AAX:
        return "AAX";
    case juce::AudioProcessor::wrapperType_Standalone:
        return "Standalone";
    default:
        return "Unknown";
    }
}

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

TEST (VST3Host, BundleExists)
{
    EXPECT_TRUE (juce::File (VORNALIS_VST3_BUNDLE).isDirectory()) << VORNALIS_VST3_BUNDLE;
}

#pragma once

// Included into every test file (see cmake/VornalisTesting.cmake). gtest prints a C string that is
// compared with anything but a std::string as an address, so a failed EXPECT_EQ of a juce::String
// against a literal would not show the text it expected. Here it shows it, as for a std::string.
#include <gtest/gtest.h>

namespace juce
{
    class String;
}

namespace testing::internal
{
    template <> class FormatForComparison<const char*, juce::String>
    {
    public:
        static std::string Format (const char* value) { return PrintToString (value); }
    };

    template <> class FormatForComparison<char*, juce::String>
    {
    public:
        static std::string Format (char* value) { return PrintToString (value); }
    };
} // namespace testing::internal

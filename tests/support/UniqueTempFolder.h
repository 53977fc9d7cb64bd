#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// A new folder in the temporary directory, created atomically: ctest runs many test processes at
// once, and a name found free and then created can be taken by another process in between, which
// then shares (and deletes) the same folder.
inline juce::File makeUniqueTempFolder (const char* prefix)
{
    const auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile (juce::String (prefix) + "-XXXXXX")
                             .getFullPathName();
    juce::HeapBlock<char> path (pattern.getNumBytesAsUTF8() + 1);
    pattern.copyToUTF8 (path.get(), pattern.getNumBytesAsUTF8() + 1);
    return ::mkdtemp (path.get()) != nullptr ? juce::File (juce::String::fromUTF8 (path.get())) : juce::File();
}

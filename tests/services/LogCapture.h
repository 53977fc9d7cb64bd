#pragma once

#include <juce_core/juce_core.h>

// Collects what JUCE logs while it lives, e.g. the message of a thread that had to be killed
// because it did not stop in time.
class LogCapture final : public juce::Logger
{
public:
    LogCapture()
        : previous (juce::Logger::getCurrentLogger())
    {
        juce::Logger::setCurrentLogger (this);
    }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }

    juce::String getText() const
    {
        const juce::ScopedLock sl (lock);
        return text;
    }

private:
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock sl (lock);
        text << message << "\n";
    }

    juce::Logger* previous;
    juce::CriticalSection lock;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogCapture)
};

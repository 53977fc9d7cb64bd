#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Test processes run in parallel on one X display. Those that give real input, or show a window
    that the window manager or JUCE can hand the keyboard focus to, take turns through this lock:
    a window appearing elsewhere took the focus from a test typing into its own. The lock is one
    per process however many hold it (the system's lock is per process: releasing a second handle
    on it would release the first). Message thread only.
*/
class DisplayLock final
{
public:
    DisplayLock()
    {
        if (holders()++ == 0)
        {
            lock() = std::make_unique<juce::InterProcessLock> (name());
            held() = lock()->enter (60000);
        }
    }

    ~DisplayLock()
    {
        if (--holders() == 0)
        {
            if (held())
                lock()->exit();

            lock().reset();
            held() = false;
        }
    }

    /** False when another test process kept the display for a minute. */
    bool isHeld() const noexcept { return held(); }

private:
    static juce::String name()
    {
        return "vornalis-test-desktop-" + juce::String (juce::SystemStats::getEnvironmentVariable ("DISPLAY", "none"))
                                              .retainCharacters ("0123456789");
    }

    static int& holders()
    {
        static int count = 0;
        return count;
    }

    static std::unique_ptr<juce::InterProcessLock>& lock()
    {
        static std::unique_ptr<juce::InterProcessLock> l;
        return l;
    }

    static bool& held()
    {
        static bool h = false;
        return h;
    }

    JUCE_DECLARE_NON_COPYABLE (DisplayLock)
};

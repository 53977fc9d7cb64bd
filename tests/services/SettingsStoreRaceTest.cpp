#include "services/SettingsStore.h"
#include "services/TemporaryHome.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

// Two threads each add their own keys, one open-modify-save per key. Without serialisation each save
// rewrites the file from what that call read at open and drops keys the other thread added meanwhile.
TEST (SettingsStoreRace, TwoThreadsNeverLoseEachOthersKeys)
{
    constexpr int keysPerThread = 100;
    TemporaryHome home;

    std::promise<void> start;
    const auto started = start.get_future().share();

    const auto writer = [started] (juce::String prefix)
    {
        started.wait();

        for (int i = 0; i < keysPerThread; ++i)
            useSettings ([&] (juce::PropertiesFile& s) { s.setValue (prefix + juce::String (i), i); });
    };

    std::thread first (writer, "first");
    std::thread second (writer, "second");
    start.set_value();
    first.join();
    second.join();

    int missing = 0;
    useSettings (
        [&] (juce::PropertiesFile& s)
        {
            for (const auto* prefix : {"first", "second"})
                for (int i = 0; i < keysPerThread; ++i)
                    if (s.getIntValue (prefix + juce::String (i), -1) != i)
                        ++missing;
        });

    EXPECT_EQ (missing, 0);
}

// Accessors of different keys running at once, as the update checker's thread and the message thread do.
TEST (SettingsStoreRace, ConcurrentAccessorsKeepEveryKey)
{
    constexpr int rounds = 50;
    TemporaryHome home;

    std::promise<void> start;
    const auto started = start.get_future().share();

    std::thread checker (
        [started]
        {
            started.wait();
            for (int i = 0; i < rounds; ++i)
                saveUpdateCheckResult ("2026-12-" + juce::String (i).paddedLeft ('0', 2), "1." + juce::String (i));
        });

    std::thread ui (
        [started]
        {
            started.wait();
            for (int i = 0; i < rounds; ++i)
            {
                saveUiScale (1.0f + (float) i / 100.0f);
                setAnalyticsConsent (i % 2 == 0);
            }
        });

    start.set_value();
    checker.join();
    ui.join();

    EXPECT_EQ (loadLastUpdateCheckDate(), "2026-12-49");
    EXPECT_EQ (loadLatestKnownVersion(), "1.49");
    EXPECT_EQ (loadUiScale (0.0f), 1.49f);
    EXPECT_FALSE (getAnalyticsConsent());
}

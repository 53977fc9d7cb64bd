// The bars sheet, header side: the header bar, the hint bar and the performance display, each in
// the states a user meets.

#include "editor/HeaderBar.h"
#include "editor/HintBar.h"
#include "editor/PerformanceDisplay.h"
#include "engine/PerformanceStats.h"

#include "GalleryRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace
{
    // Shared by all five header and hint-bar entries so that they render at one width; the
    // performance entries use their own 120 by 34 px cells.
    constexpr int barWidth = 1100; // the editor's default width

    // Both HeaderBar callbacks are empty lambdas, so clicks on the sheet do nothing; updateBadge
    // both turns the badge on and decides whether a version text is passed, with an empty string
    // when it is off.
    std::unique_ptr<juce::Component> header (const juce::String& presetName, bool modified, bool updateBadge)
    {
        auto bar = std::make_unique<HeaderBar> ([] {}, [] {});
        bar->showPresetName (presetName, modified);
        bar->setUpdateAvailable (updateBadge, updateBadge ? "1.2.0" : "");
        return bar;
    }

    std::unique_ptr<juce::Component> hintBar (const juce::String& key, const juce::String& description, bool pillsShown)
    {
        auto bar = std::make_unique<HintBar>();
        // The four pills get fixed selections so that the picture does not depend on their default
        // indices.
        bar->fftPill.setSelectedIndex (2);
        bar->overlapPill.setSelectedIndex (1);
        bar->decayPill.setSelectedIndex (2);
        bar->slopePill.setSelectedIndex (1);
        bar->setControlsVisible (pillsShown);
        bar->setHint (key, description);
        return bar;
    }

    /** The display reading a statistics record of its own, as no processor runs here. */
    struct PerformanceHolder final : juce::Component
    {
        // The numbers are written into the record before the display is pointed at it, so the
        // first paint already reads them.
        PerformanceHolder (double averageMs, double loadPercent)
        {
            stats.averageMs = averageMs;
            stats.cpuLoadPercent = loadPercent;
            display.standaloneStats = &stats;
            addAndMakeVisible (display);
        }

        // The display covers the whole holder, whatever cell size the sheet gives it.
        void resized() override { display.setBounds (getLocalBounds()); }

        // The display keeps a raw pointer to this record, which must outlive it: stats is declared
        // before display, so it is destroyed after it.
        PerformanceStats stats;
        PerformanceDisplay display;
    };

    // Entries appear on the sheet in the order pushed, and every factory ignores its float
    // argument.
    const gallery::Registrar headerSide (
        "bars", 10,
        [] (std::vector<gallery::Entry>& entries)
        {
            entries.push_back ({"Header", barWidth, 40, [] (float) { return header ("Init", false, false); }});
            entries.push_back (
                {"Header modified, update badge", barWidth, 40, [] (float) { return header ("Bass", true, true); }});
            // Repeating the 10-character "Kick Bass " 15 times gives a 150-character name, far
            // wider than the bar.
            entries.push_back ({"Header long preset name", barWidth, 40, [] (float) {
                                    return header (juce::String::repeatedString ("Kick Bass ", 15), true, false);
                                }});
            entries.push_back ({"Hint bar", barWidth, 24, [] (float) {
                                    return hintBar ("CLICK | KEY V", "Switch between spectrum and scope", true);
                                }});
            entries.push_back ({"Hint bar without pills", barWidth, 24,
                                [] (float) { return hintBar ("DRAG", "Move the reference line", false); }});
            entries.push_back ({"Performance green", 120, 34,
                                [] (float) { return std::make_unique<PerformanceHolder> (0.412, 6.3); }});
            entries.push_back ({"Performance yellow", 120, 34,
                                [] (float) { return std::make_unique<PerformanceHolder> (1.870, 41.5); }});
            entries.push_back (
                {"Performance red", 120, 34, [] (float) { return std::make_unique<PerformanceHolder> (4.205, 88.0); }});
            // A bare display with no standaloneStats set shows the case where no statistics record
            // is attached.
            entries.push_back (
                {"Performance no processor", 120, 34, [] (float) { return std::make_unique<PerformanceDisplay>(); }});
        });
} // namespace

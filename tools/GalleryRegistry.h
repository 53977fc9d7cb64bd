#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// The gallery's sheets ("controls", "views", "bars", "editor") gather their entries from files that
// register a section each, so a new component adds one file instead of editing a shared list. The
// reference-picture tests link the same entry files and render them with `render` below, so a
// gallery picture and a test's reference show the same scene.
namespace gallery
{
    struct Entry
    {
        juce::String name;
        int width, height;
        /** Builds the component in its pictured state. The argument is the render scale, for
            components that cache images at the display's resolution. The gallery makes the
            component visible and then calls `prepare`, if set, for state that showing resets. */
        std::function<std::unique_ptr<juce::Component> (float scale)> make;
        std::function<void (juce::Component&)> prepare = {};
    };

    using Section = std::function<void (std::vector<Entry>&)>;

    /** Sheet name → sections in the order of their keys. */
    inline std::map<juce::String, std::map<int, Section>>& sheets()
    {
        static std::map<juce::String, std::map<int, Section>> registry;
        return registry;
    }

    struct Registrar
    {
        Registrar (const juce::String& sheet, int order, Section section)
        {
            sheets()[sheet][order] = std::move (section);
        }
    };

    /** The entries of one sheet, in the order of their sections. */
    inline std::vector<Entry> entriesOf (const juce::String& sheet)
    {
        std::vector<Entry> entries;
        for (const auto& [order, section] : sheets()[sheet])
            section (entries);
        return entries;
    }

    /** The entry's picture at the render scale, in the current theme: built, shown, prepared and
        snapshotted at the scale's resolution. */
    inline juce::Image render (const Entry& e, float scale)
    {
        auto component = e.make (scale);
        component->setBounds (0, 0, e.width, e.height);
        component->setVisible (true);
        if (e.prepare)
            e.prepare (*component);

        return component->createComponentSnapshot (component->getLocalBounds(), true, scale);
    }
} // namespace gallery

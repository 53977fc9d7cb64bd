// The controls sheet: JUCE's controls as the shared look-and-feel draws them, then the product's
// own pills, dropdowns, logo and dividers, each in the states a user meets.

#include "ui/DropdownPill.h"
#include "ui/Logo.h"
#include "ui/MonoFonts.h"
#include "ui/PanelDivider.h"
#include "ui/PillButton.h"
#include "ui/ThemeColours.h"
#include "ui/ToggleButton.h"
#include "ui/VerticalDivider.h"
#include "ui/VornalisLnfHolder.h"

#include "GalleryRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
    // Local form of an entry whose factory takes no argument; the registrar at the end wraps each
    // one into a gallery::Entry factory that takes and ignores a float.
    struct GalleryEntry
    {
        juce::String name;
        int width, height;
        std::function<std::unique_ptr<juce::Component>()> make;
    };

    // Every slider spans 0 to 1 with no text box, and values are set with dontSendNotification so
    // no listener runs.
    std::unique_ptr<juce::Component> slider (juce::Slider::SliderStyle style, double value, bool enabled = true)
    {
        auto s = std::make_unique<juce::Slider> (style, juce::Slider::NoTextBox);
        s->setRange (0.0, 1.0);
        // The range styles get their minimum and maximum of 0.2 and 0.8 before the single value is
        // set.
        if (style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal)
        {
            s->setMinAndMaxValues (0.2, 0.8, juce::dontSendNotification);
        }
        s->setValue (value, juce::dontSendNotification);
        s->setEnabled (enabled);
        return s;
    }

    //==============================================================================
    // The product's own pills, dropdowns, logo and dividers.

    constexpr const char* speakerSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 12">)"
                                       R"(<path d="M1 4h3l4-3v10L4 8H1z" fill="#000000"/></svg>)";
    // Same speaker path as speakerSvg but drawn as an outline instead of filled, used as the split
    // pill's alternate icon.
    constexpr const char* mutedSvg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 12">)"
        R"(<path d="M1 4h3l4-3v10L4 8H1z" fill="none" stroke="#000000" stroke-width="1"/></svg>)";
    // Used for the icon-only PillButton and the full-icon toggle.
    constexpr const char* expandSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 12 12">)"
                                      R"(<path d="M1 1h4v1.5H2.5V5H1zM11 11H7V9.5h2.5V7H11z" fill="#000000"/></svg>)";

    /** Holds a button whose state is set after it joined its parent: making a button visible
        resets a hover state set earlier, and the sheet shows each entry after building it. */
    struct StateHolder final : juce::Component
    {
        // Stretches the held button over the whole holder once the sheet gives the holder its cell
        // size.
        void resized() override
        {
            for (auto* child : getChildren())
                child->setBounds (getLocalBounds());
        }

        // Owns the button; the holder only lists it as a child, so this member keeps it alive for
        // the holder's lifetime.
        std::unique_ptr<juce::Button> held;
    };

    // The button is added and made visible first and only then given its toggle, enabled and hover
    // states, so becoming visible cannot clear them; ownership moves into the holder last, after
    // the raw uses of b.
    std::unique_ptr<juce::Component> inState (std::unique_ptr<juce::Button> b, juce::Button::ButtonState state,
                                              bool toggled, bool enabled)
    {
        auto holder = std::make_unique<StateHolder>();
        // Read before b is moved: most buttons here are still 0 by 0, while the split pill is
        // already 85 by 26.
        holder->setSize (b->getWidth(), b->getHeight());
        holder->addAndMakeVisible (*b);
        b->setToggleState (toggled, juce::dontSendNotification);
        b->setEnabled (enabled);
        b->setState (state);
        holder->held = std::move (b);
        return holder;
    }

    // A thin wrapper for JUCE's own buttons, keeping the defaults of not toggled and enabled.
    std::unique_ptr<juce::Component> button (std::unique_ptr<juce::Button> b, juce::Button::ButtonState state,
                                             bool toggled = false, bool enabled = true)
    {
        return inState (std::move (b), state, toggled, enabled);
    }

    // An empty text together with an svg gives an icon-only pill, as in the 30 by 30 "PillButton
    // icon" entry.
    std::unique_ptr<juce::Component> pill (const char* text, juce::Button::ButtonState state, bool toggled = false,
                                           bool enabled = true, const char* svg = nullptr)
    {
        auto p = std::make_unique<PillButton> (text, ThemeColours::textMuted, 14.0f);
        if (svg != nullptr)
            p->setIconSvg (svg);
        return inState (std::move (p), state, toggled, enabled);
    }

    /** A footer-style split pill: icon zone that mutes, label part that shows the trace. */
    std::unique_ptr<juce::Component> splitPill (juce::Button::ButtonState state, bool shown, bool audible,
                                                int zoneHover, bool enabled = true)
    {
        auto p = std::make_unique<ToggleButton> ("MID", ThemeColours::primaryTrace, 14.0f);
        // Clicking does not toggle, so the shown state comes only from the toggled argument that
        // inState sets.
        p->setClickingTogglesState (false);
        p->splitClickMode = true;
        p->iconZoneEnabled = true;
        p->zoneWidthPx = 30.0f;
        p->setIconSvg (speakerSvg, 10.0f);
        p->setAltIconSvg (mutedSvg);
        p->setAudioEnabled (audible);
        p->setSize (85, 26);
        // zoneHover 0 puts the pointer at x = 10, inside the 30 px icon zone; 1 puts it at x = 60,
        // on the label part; any negative value leaves no zone hover.
        if (zoneHover >= 0)
            p->updateIconZoneHover (zoneHover == 0 ? 10 : 60);
        return inState (std::move (p), state, shown, enabled);
    }

    // full only matters with an svg: the icon is then set through setFullIconSvg, otherwise
    // through setIconSvg at 10 px.
    std::unique_ptr<juce::Component> toggle (const char* text, juce::Button::ButtonState state, bool toggled,
                                             bool enabled = true, const char* svg = nullptr, bool full = false)
    {
        auto p = std::make_unique<ToggleButton> (text, ThemeColours::accent, 14.0f);
        if (svg != nullptr && full)
            p->setFullIconSvg (svg);
        else if (svg != nullptr)
            p->setIconSvg (svg, 10.0f);
        return inState (std::move (p), state, toggled, enabled);
    }

    // Not wrapped in a StateHolder, as no button state is set on it; it keeps whatever size the
    // sheet gives it.
    std::unique_ptr<juce::Component> dropdown (juce::StringArray items, int index, bool enabled = true,
                                               const char* svg = nullptr)
    {
        auto d = std::make_unique<DropdownPill> (std::move (items), ThemeColours::accent);
        d->setSelectedIndex (index);
        if (svg != nullptr)
            d->setIconSvg (svg, 10.0f);
        d->setEnabled (enabled);
        return d;
    }

    // Appends in this order: pills, pill toggles, split pills, dropdowns, then logo and dividers;
    // each width and height is that entry's cell on the sheet.
    void addOwnControls (std::vector<GalleryEntry>& entries)
    {
        using juce::Button;

        entries.push_back ({"PillButton", 110, 26, [] { return pill ("SETTINGS", Button::buttonNormal); }});
        entries.push_back ({"PillButton hover", 110, 26, [] { return pill ("SETTINGS", Button::buttonOver); }});
        entries.push_back (
            {"PillButton toggled", 110, 26, [] { return pill ("GENERAL", Button::buttonNormal, true); }});
        entries.push_back (
            {"PillButton disabled", 110, 26, [] { return pill ("SETTINGS", Button::buttonNormal, false, false); }});
        entries.push_back (
            {"PillButton icon", 30, 30, [] { return pill ("", Button::buttonNormal, false, true, expandSvg); }});

        entries.push_back ({"Pill toggle off", 90, 26, [] { return toggle ("HOLD", Button::buttonNormal, false); }});
        entries.push_back ({"Pill toggle hover", 90, 26, [] { return toggle ("HOLD", Button::buttonOver, false); }});
        entries.push_back ({"Pill toggle on", 90, 26, [] { return toggle ("HOLD", Button::buttonNormal, true); }});
        entries.push_back ({"Pill toggle icon", 110, 26,
                            [] { return toggle ("GHOST", Button::buttonNormal, true, true, speakerSvg); }});
        entries.push_back ({"Pill toggle full icon", 26, 26,
                            [] { return toggle ("", Button::buttonNormal, true, true, expandSvg, true); }});
        entries.push_back (
            {"Pill toggle disabled", 90, 26, [] { return toggle ("HOLD", Button::buttonNormal, true, false); }});

        entries.push_back (
            {"Split pill audible", 85, 26, [] { return splitPill (Button::buttonNormal, true, true, -1); }});
        entries.push_back (
            {"Split pill muted", 85, 26, [] { return splitPill (Button::buttonNormal, true, false, -1); }});
        entries.push_back (
            {"Split pill zone hover", 85, 26, [] { return splitPill (Button::buttonOver, true, true, 0); }});
        // Passes shown = false, so label hover is pictured on a pill that is not toggled, unlike
        // zone hover.
        entries.push_back (
            {"Split pill label hover", 85, 26, [] { return splitPill (Button::buttonOver, false, true, 1); }});
        entries.push_back (
            {"Split pill disabled", 85, 26, [] { return splitPill (Button::buttonNormal, true, true, -1, false); }});

        entries.push_back ({"DropdownPill", 120, 26, [] { return dropdown ({"spec", "scope"}, 0); }});
        entries.push_back ({"DropdownPill icon", 140, 26, [] {
                                return dropdown ({"M/S", "L/R", "TRN"}, 0, true, speakerSvg);
                            }});
        entries.push_back ({"DropdownPill disabled", 120, 26, [] { return dropdown ({"1/3", "1/6"}, 1, false); }});

        entries.push_back ({"Logo", 260, 40, [] { return std::make_unique<Logo>(); }});
        entries.push_back ({"VerticalDivider", 9, 26, [] { return std::make_unique<VerticalDivider>(); }});
        entries.push_back ({"PanelDivider", 5, 60, [] { return std::make_unique<PanelDivider>(); }});
    }

    // JUCE's controls come first, so they lead the sheet ahead of the product's own.
    std::vector<GalleryEntry> makeEntries()
    {
        using juce::Button;
        std::vector<GalleryEntry> entries;

        // JUCE's own controls as the shared look-and-feel draws them.
        const auto text = [] (const char* t) { return std::make_unique<juce::TextButton> (t); };
        // [=] copies the text lambda into each factory, so every call builds a fresh button.
        entries.push_back ({"TextButton", 120, 28, [=] { return button (text ("APPLY"), Button::buttonNormal); }});
        entries.push_back ({"TextButton hover", 120, 28, [=] { return button (text ("APPLY"), Button::buttonOver); }});

        // This is JUCE's tick-box ToggleButton, not the product's ToggleButton used by toggle and
        // splitPill.
        const auto tick = [] (const char* t) { return std::make_unique<juce::ToggleButton> (t); };
        entries.push_back (
            {"ToggleButton", 140, 24, [=] { return button (tick ("Split view"), Button::buttonNormal); }});
        entries.push_back (
            {"ToggleButton on", 140, 24, [=] { return button (tick ("Split view"), Button::buttonNormal, true); }});
        entries.push_back ({"ToggleButton disabled", 140, 24,
                            [=] { return button (tick ("Split view"), Button::buttonNormal, true, false); }});

        entries.push_back ({"Slider", 180, 24, [] { return slider (juce::Slider::LinearHorizontal, 0.6); }});
        entries.push_back (
            {"Slider two-value", 180, 24, [] { return slider (juce::Slider::TwoValueHorizontal, 0.5); }});
        entries.push_back ({"Slider bar", 180, 24, [] { return slider (juce::Slider::LinearBar, 0.4); }});
        entries.push_back ({"Slider vertical", 40, 100, [] { return slider (juce::Slider::LinearVertical, 0.7); }});
        entries.push_back (
            {"Rotary", 60, 60, [] { return slider (juce::Slider::RotaryHorizontalVerticalDrag, 0.65); }});

        entries.push_back ({"ComboBox", 160, 26,
                            []
                            {
                                auto box = std::make_unique<juce::ComboBox>();
                                // Item IDs start at 1, so the setSelectedId (2) below selects "1/6
                                // octave".
                                box->addItemList ({"1/3 octave", "1/6 octave", "1/12 octave"}, 1);
                                box->setSelectedId (2, juce::dontSendNotification);
                                // The explicit conversion makes this lambda return
                                // unique_ptr<Component>, the type the entry's std::function
                                // expects.
                                return std::unique_ptr<juce::Component> (std::move (box));
                            }});

        // The product's own controls.
        addOwnControls (entries);

        return entries;
    }

    // The vector from makeEntries is a temporary that is gone after the loop, so each wrapper
    // captures its factory by value.
    const gallery::Registrar controlsSheet (
        "controls", 0,
        [] (std::vector<gallery::Entry>& entries)
        {
            for (auto& e : makeEntries())
                entries.push_back ({e.name, e.width, e.height, [make = e.make] (float) { return make(); }});
        });
} // namespace

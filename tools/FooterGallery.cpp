// The footer bar in both views and each channel mode, the test-signal panel and the colour
// swatches, on the bars sheet.

#include "editor/CalibrationPanel.h"
#include "editor/ColourSwatch.h"
#include "editor/FooterBar.h"
#include "engine/ParameterLayout.h"
#include "engine/VornalisAudioProcessor.h"

#include "GalleryRegistry.h"

// The footer needs views behind its interfaces; the tests' recording stand-ins serve here too.
#include "../tests/editor/FakeViewControls.h"

#include <array>
#include <functional>
#include <memory>

namespace
{
    // Every footer entry is as wide as the editor, so the bar lays out its pills at the width they
    // get in the plug-in; the height comes from FooterBar::barHeightPx.
    constexpr int editorWidth = 1100;
    constexpr int calibrationSize = 380;
    // The Registrar keys sections by this number in a map, so another section on the bars sheet
    // with the same number would replace this one rather than sit beside it.
    constexpr int sectionOrder = 500; // after the header, hint and performance bars

    /** A footer with the processor and the two views it drives. */
    struct FooterHolder final : juce::Component
    {
        FooterHolder() { addAndMakeVisible (footer); }
        void resized() override { footer.setBounds (getLocalBounds()); }

        // Members are built in declaration order, so the processor and the two fake views exist
        // before the footer that receives them, and outlive it when the holder is destroyed.
        VornalisAudioProcessor processor;
        FakeSpectrum spectrum;
        FakeScope scope;
        FooterBar footer{processor, &spectrum, &scope};
    };

    // The render scale is ignored here. setUp runs on the new holder inside make, before the
    // gallery sets its bounds and shows it, so anything setUp changes is already in place when the
    // footer is first laid out.
    gallery::Entry footerEntry (const juce::String& name, std::function<void (FooterHolder&)> setUp)
    {
        return {name, editorWidth, FooterBar::barHeightPx,
                [setUp] (float)
                {
                    auto holder = std::make_unique<FooterHolder>();
                    setUp (*holder);
                    return holder;
                }};
    }

    // The value is written as the parameter's normalised end point, 1 for on and 0 for off. The
    // footer is then told to apply its pending output enables at once, so the picture shows the
    // change without waiting for anything else to apply it.
    void setOutput (FooterHolder& h, const char* id, bool on)
    {
        h.processor.apvts.getParameter (id)->setValueNotifyingHost (on ? 1.0f : 0.0f);
        h.footer.applyPendingOutputEnables();
    }

    // Flips the pill as a click would, without a change notification, and then runs its click
    // handler synchronously. A pill with no onClick only changes how it looks.
    void press (ToggleButton& pill)
    {
        pill.setToggleState (!pill.getToggleState(), juce::dontSendNotification);
        if (pill.onClick)
            pill.onClick();
    }

    struct CalibrationHolder final : juce::Component
    {
        CalibrationHolder() { addAndMakeVisible (panel); }
        void resized() override { panel.setBounds (getLocalBounds()); }

        VornalisAudioProcessor processor;
        // Declared after the processor, so the processor's parameter tree already exists when the
        // panel is built from it.
        CalibrationPanel panel{processor.apvts};
    };

    gallery::Entry calibrationEntry (const juce::String& name, int typeIndex, bool signalOn)
    {
        return {name, calibrationSize, calibrationSize,
                [typeIndex, signalOn] (float)
                {
                    auto holder = std::make_unique<CalibrationHolder>();
                    // sendNotificationSync makes the panel's listeners react before make returns,
                    // so the chosen type and enable state are drawn in the snapshot.
                    holder->panel.typeBox.setSelectedItemIndex (typeIndex, juce::sendNotificationSync);
                    holder->panel.enableToggle.setToggleState (signalOn, juce::sendNotificationSync);
                    return holder;
                }};
    }

    /** The preference panel's colour rows: four captioned trace swatches, then four line swatches. */
    struct SwatchRow final : juce::Component
    {
        // Eight swatches with a gap after each, plus one group gap: 4 × 56 + 4 × 34 + 8 × 4 + 16 =
        // 408 px, which fits the 420 px entry with 12 px to spare.
        static constexpr int swatchWidthPx = 56, lineSwatchWidthPx = 34, gapPx = 4, groupGapPx = 16;

        SwatchRow()
        {
            const std::array<std::pair<juce::uint32, const char*>, 4> traces{
                {{0xff4fc3f7, "Prim"}, {0xffffb74d, "Sec"}, {0xffe0e0e0, "Ref P"}, {0xff303040, "Ref S"}}};
            const std::array<juce::uint32, 4> lines{0xff888888, 0xff44aa88, 0xff8844aa, 0xffaa4444};

            // Each pass fills a captioned trace swatch at i and the uncaptioned line swatch at i +
            // 4.
            for (size_t i = 0; i < 4; ++i)
            {
                swatches[i].colour = juce::Colour (traces[i].first);
                swatches[i].label = traces[i].second;
                swatches[i + 4].colour = juce::Colour (lines[i]);
            }

            for (auto& s : swatches)
                addAndMakeVisible (s);
        }

        void resized() override
        {
            auto area = getLocalBounds();

            for (size_t i = 0; i < swatches.size(); ++i)
            {
                // The group gap comes before the fifth swatch, so it separates the four trace
                // swatches from the four line swatches.
                if (i == 4)
                    area.removeFromLeft (groupGapPx);
                swatches[i].setBounds (area.removeFromLeft (i < 4 ? swatchWidthPx : lineSwatchWidthPx));
                area.removeFromLeft (gapPx);
            }
        }

        std::array<ColourSwatch, 8> swatches;
    };

    const gallery::Registrar footerSection (
        "bars", sectionOrder,
        [] (std::vector<gallery::Entry>& entries)
        {
            // The untouched footer: it shows only what the processor's defaults and the footer's
            // constructor set.
            entries.push_back (footerEntry ("Footer spectrum M-S", [] (FooterHolder&) {}));
            entries.push_back (footerEntry ("Footer spectrum L-R held side muted",
                                            [] (FooterHolder& h)
                                            {
                                                // The pill's selection and the footer's channel mode
                                                // are set in two separate calls, so both the lit
                                                // pill and the applied mode are index 1.
                                                h.footer.channelModePill.setSelectedIndex (1);
                                                h.footer.applyChannelMode (1);
                                                h.footer.setSidechainAvailable (true);
                                                press (h.footer.holdPill);
                                                press (h.footer.freezePill);
                                                setOutput (h, ParamIds::outputSecondaryEnable, false);
                                            }));
            entries.push_back (footerEntry ("Footer spectrum no sidechain",
                                            [] (FooterHolder& h) { h.footer.setSidechainAvailable (false); }));
            // The same pill sequence as a user would click, but in the view mode that the editor
            // gallery uses for the oscilloscope.
            entries.push_back (footerEntry ("Footer scope TRN spectral",
                                            [] (FooterHolder& h)
                                            {
                                                h.footer.setViewMode (1);
                                                h.footer.channelModePill.setSelectedIndex (2);
                                                h.footer.applyChannelMode (2);
                                                press (h.footer.spectralPill);
                                                press (h.footer.lufsPill);
                                                press (h.footer.secondaryPill);
                                                setOutput (h, ParamIds::outputPrimaryEnable, false);
                                            }));
            entries.push_back (calibrationEntry ("Calibration sine on", 0, true));
            entries.push_back (calibrationEntry ("Calibration sweep off", 1, false));
            // Built straight in the list, with no holder, because the row has no processor or
            // views to own.
            entries.push_back ({"Colour swatches", 420, 30, [] (float) { return std::make_unique<SwatchRow>(); }});
        });
} // namespace

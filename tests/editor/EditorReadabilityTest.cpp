#include "EditorTestSupport.h"

#include "ui/ControlTestSupport.h"
#include "ui/ThemeColours.h"

namespace
{
    using controltest::allThemes;
    using controltest::ThemeCase;

    /** The strongest contrast between any pixel of the area and the given colour. */
    double strongestContrast (const juce::Image& image, juce::Rectangle<int> area, juce::Colour against)
    {
        double strongest = 1.0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                strongest = std::max (strongest, contrastRatio (image.getPixelAt (x, y), against));

        return strongest;
    }

    // Text drawn in a theme's colours must read in that theme, as a user sees it in the editor.
    class EditorReadability : public EditorTest, public testing::WithParamInterface<ThemeCase>
    {
    protected:
        VornalisAudioProcessorEditor& openInTheme()
        {
            store (SettingsKeys::uiTheme, GetParam().index);
            auto& e = openEditor();
            e.setSize (VornalisAudioProcessorEditor::minWidthPx, VornalisAudioProcessorEditor::minHeightPx);
            return e;
        }
    };

    // Labels of the preference panel's tabs and Save, Cancel and Reset, and the header's preset
    // name, reach body-text contrast (4.5:1) against their pill.
    TEST_P (EditorReadability, PillLabelsReadOnTheirPills)
    {
        auto& e = openInTheme();
        e.togglePreferencePanel();
        auto* panel = e.getPreferencePanel();
        const auto picture = e.createComponentSnapshot (e.getLocalBounds(), true, 1.0f);

        std::vector<std::pair<juce::String, juce::Button*>> pills{{"preset", &e.headerBar->getPresetPill()},
                                                                  {"Save", panel->savePill.get()},
                                                                  {"Cancel", panel->cancelPill.get()},
                                                                  {"Reset", panel->resetPill.get()}};
        for (auto& tab : panel->tabPills)
            pills.emplace_back (tab->getButtonText(), tab.get());

        for (const auto& [name, pill] : pills)
        {
            const auto bounds = e.getLocalArea (pill, pill->getLocalBounds());
            const auto fill = picture.getPixelAt (bounds.getX() + 3, bounds.getCentreY());
            EXPECT_GE (strongestContrast (picture, bounds.reduced (4), fill), 4.5)
                << GetParam().name << ": " << name << " on " << fill.toDisplayString (true);
        }
    }

    // The spectrum's channel-mode watermark is faint by design but must show: the pixels where
    // "M/S" and "L/R" differ stand out from each other.
    TEST_P (EditorReadability, SpectrumWatermarkShows)
    {
        auto& e = openInTheme();
        auto& controls = static_cast<IVisualizerControls&> (e.spectrum);
        const auto area = e.spectrum.getLocalBounds().removeFromTop (80);

        controls.setChannelMode (0);
        const auto midSide = e.spectrum.createComponentSnapshot (area, true, 1.0f);
        controls.setChannelMode (1);
        const auto leftRight = e.spectrum.createComponentSnapshot (area, true, 1.0f);

        double strongest = 1.0;

        for (int y = 0; y < midSide.getHeight(); ++y)
            for (int x = 0; x < midSide.getWidth(); ++x)
                strongest =
                    std::max (strongest, contrastRatio (midSide.getPixelAt (x, y), leftRight.getPixelAt (x, y)));

        EXPECT_GE (strongest, 1.3) << GetParam().name;
    }

    INSTANTIATE_TEST_SUITE_P (AllThemes, EditorReadability, testing::ValuesIn (allThemes), controltest::themeName);
} // namespace

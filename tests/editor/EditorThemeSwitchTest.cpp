#include "EditorTestSupport.h"

#include "../ui/ControlTestSupport.h"

#include "ui/ThemeColours.h"

#include <functional>
#include <map>
#include <typeinfo>

namespace
{
    struct ThemePair
    {
        int from, to;
        const char* name;
    };

    void PrintTo (const ThemePair& p, std::ostream* os)
    {
        *os << p.name;
    }

    const ThemePair themePairs[]{
        {ThemeColours::darkTheme, ThemeColours::lightTheme, "DarkToLight"},
        {ThemeColours::darkTheme, ThemeColours::balancedTheme, "DarkToBalanced"},
        {ThemeColours::lightTheme, ThemeColours::darkTheme, "LightToDark"},
        {ThemeColours::lightTheme, ThemeColours::balancedTheme, "LightToBalanced"},
        {ThemeColours::balancedTheme, ThemeColours::darkTheme, "BalancedToDark"},
        {ThemeColours::balancedTheme, ThemeColours::lightTheme, "BalancedToLight"},
    };

    /** The deepest visible component under a point of the editor, as a path of class names. */
    juce::String componentPathAt (juce::Component& root, juce::Point<int> p)
    {
        juce::String path = typeid (root).name();
        auto* c = &root;

        for (;;)
        {
            juce::Component* hit = nullptr;

            for (int i = c->getNumChildComponents(); --i >= 0;)
            {
                auto* child = c->getChildComponent (i);
                const auto local = child->getLocalPoint (&root, p);

                // The backdrop is an invisible click catcher over everything but the open panel.
                if (child->isVisible() && child->getLocalBounds().contains (local) &&
                    dynamic_cast<PanelBackdrop*> (child) == nullptr)
                {
                    hit = child;
                    break;
                }
            }

            if (hit == nullptr)
                return path;

            c = hit;
            path << " > " << typeid (*c).name();
        }
    }

    // The editor as a user sees it after picking a theme in the preference panel, and an editor
    // opened in that theme, must be the same picture: every tab of the panel over the spectrum
    // with both side panels, and the oscilloscope behind it.
    class EditorThemeSwitch : public EditorTest, public testing::WithParamInterface<ThemePair>
    {
    protected:
        VornalisAudioProcessorEditor& openIn (int theme)
        {
            store (SettingsKeys::uiTheme, theme);
            auto& e = openEditor();
            e.setSize (VornalisAudioProcessorEditor::minWidthPx, VornalisAudioProcessorEditor::minHeightPx);
            e.showSidePanels (true, true);
            // The closed editor left its view in the processor's state; both start on the spectrum.
            e.footerBar.setViewMode (0);
            e.setViewMode (0);

            // Trace colours are user settings, not theme colours: the same in both editors.
            auto& colours = static_cast<IColorSettings&> (e.spectrum);
            colours.setPrimaryColour (juce::Colour (0xff45b97c));
            colours.setSecondaryColour (juce::Colour (0xffcf9a3d));
            colours.setRefPrimaryColour (juce::Colour (0xff5ea9f2));
            colours.setRefSecondaryColour (juce::Colour (0xffe075ac));
            e.syncTraceColours();

            e.togglePreferencePanel();
            return e;
        }

        /** Shows each scene in turn, one per panel tab and then the oscilloscope behind the panel,
            and hands it to the check. */
        static void forEachScene (VornalisAudioProcessorEditor& e,
                                  const std::function<void (const char* scene, int index)>& check)
        {
            const char* tabScenes[]{"Look", "Spectrum", "Ref Lines", "System", "Keys"};
            auto* panel = e.getPreferencePanel();

            for (int tab = 0; tab < PreferencePanel::numTabs; ++tab)
            {
                panel->tabPills[(size_t) tab]->setToggleState (true, juce::dontSendNotification);
                panel->showTab (tab);
                check (tabScenes[tab], tab);
            }

            e.footerBar.setViewMode (1);
            e.setViewMode (1);
            check ("oscilloscope", PreferencePanel::numTabs);

            // A right press left of the panel: the free audition's curve and label.
            e.footerBar.setViewMode (0);
            e.setViewMode (0);
            const auto plot = e.spectrum.getPlotBounds();
            e.spectrum.mouseDown (controltest::eventAt (e.spectrum, plot.getX() + 160.0f, plot.getCentreY(),
                                                        juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
            check ("free audition", PreferencePanel::numTabs + 1);
        }

        static juce::Image picture (VornalisAudioProcessorEditor& e)
        {
            return e.createComponentSnapshot (e.getLocalBounds(), true, 1.0f);
        }
    };

    TEST_P (EditorThemeSwitch, LooksLikeAnEditorOpenedInTheNewTheme)
    {
        const auto& pair = GetParam();
        std::vector<juce::Image> expected;
        {
            auto& fresh = openIn (pair.to);
            forEachScene (fresh, [&] (const char*, int) { expected.push_back (picture (fresh)); });
            closeEditor();
        }

        auto& e = openIn (pair.from);
        e.getPreferencePanel()->themeBox.setSelectedId (PreferencePanel::itemIdForTheme (pair.to),
                                                        juce::sendNotificationSync);
        ASSERT_EQ (ThemeColours::currentTheme, pair.to);

        forEachScene (e,
                      [&] (const char* scene, int index)
                      {
                          const auto& want = expected[(size_t) index];
                          const auto got = picture (e);

                          // Component paths of the differing pixels, each with its first point and count.
                          std::map<juce::String, std::pair<juce::Point<int>, int>> differences;

                          for (int y = 0; y < want.getHeight(); ++y)
                              for (int x = 0; x < want.getWidth(); ++x)
                                  if (want.getPixelAt (x, y) != got.getPixelAt (x, y))
                                  {
                                      auto& d = differences[componentPathAt (e, {x, y})];
                                      if (d.second++ == 0)
                                          d.first = {x, y};
                                  }

                          for (const auto& [path, d] : differences)
                              ADD_FAILURE() << pair.name << ", " << scene << ": " << d.second
                                            << " pixels differ from a fresh editor, first at " << d.first.toString()
                                            << " in " << path;

                          if (!differences.empty())
                          {
                              const auto name = juce::String (pair.name) + "-" + juce::String (index);
                              controltest::writePngIfAsked (want, name + "-fresh");
                              controltest::writePngIfAsked (got, name + "-switched");
                          }
                      });
    }

    // Records what a repaint marks for painting again.
    struct RepaintedArea final : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return invalidate (juce::Rectangle<int> (0, 0, 1 << 20, 1 << 20)); }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            marked = marked.isEmpty() ? area : marked.getUnion (area);
            return true;
        }
        void releaseResources() override {}
        juce::Rectangle<int> marked;
    };

    // The standalone's window holds its own buttons (Options, the muted input's Settings...) around
    // the editor, drawn by the same look: a theme chosen in the panel must repaint them too, not
    // leave them in the old theme until the pointer passes over them.
    TEST_F (EditorTest, AThemeChosenInThePanelRepaintsTheWholeWindow)
    {
        juce::Component window;
        juce::TextButton options ("Options");
        auto& e = openEditor();
        window.setSize (e.getWidth(), e.getHeight() + 30);
        options.setBounds (8, 4, 80, 22);
        e.setTopLeftPosition (0, 30);
        window.addAndMakeVisible (options);
        window.addAndMakeVisible (e);
        window.setVisible (true);
        e.togglePreferencePanel();

        auto* repainted = new RepaintedArea();
        window.setCachedComponentImage (repainted);
        repainted->marked = {};
        e.getPreferencePanel()->themeBox.setSelectedId (PreferencePanel::itemIdForTheme (ThemeColours::lightTheme),
                                                        juce::sendNotificationSync);

        ASSERT_EQ (ThemeColours::currentTheme, ThemeColours::lightTheme);
        EXPECT_TRUE (repainted->marked.contains (options.getBounds()))
            << "repainted " << repainted->marked.toString() << ", the window's own button is at "
            << options.getBounds().toString();
        window.setCachedComponentImage (nullptr);
        window.removeChildComponent (&e);
    }

    INSTANTIATE_TEST_SUITE_P (AllThemePairs, EditorThemeSwitch, testing::ValuesIn (themePairs),
                              [] (const testing::TestParamInfo<ThemePair>& info) { return info.param.name; });
} // namespace

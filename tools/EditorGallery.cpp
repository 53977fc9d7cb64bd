// The whole editor on the "editor" sheet, built on a real processor that plays its own test signal:
// the spectrum with the loudness panel and the preference panel over it (decorrelated pink noise), and
// the oscilloscope with the stereo panel (a 110 Hz sine in quadrature); the preference panel also on its
// reference lines, one of them with a label longer than its field.

#include "editor/VornalisAudioProcessorEditor.h"
#include "engine/ParameterLayout.h"
#include "services/SettingsStore.h"
#include "ui/ThemeColours.h"

#include "GalleryRegistry.h"

#include <memory>

namespace
{
    constexpr int editorWidth = 1100, editorHeight = 600;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int blocksPerTick = 2; // about 21 ms of audio per view tick
    constexpr int ticks = 120;       // 2.5 s: the loudness figures and the traces settle
    constexpr int scopeTicks = 117;  // 2.496 s: the free-running sweep of 500 ms is nearly complete

    enum class Scene
    {
        spectrum,
        oscilloscope,
        settings,
        referenceLines
    };

    class EditorScene final : public juce::Component
    {
    public:
        EditorScene (Scene scene, float scale)
        {
            const int theme = ThemeColours::currentTheme;
            processor.analytics.reset();
            processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
            setParameter (ParamIds::testSignalEnable, 1.0f);

            if (scene == Scene::oscilloscope)
            {
                setParameter (ParamIds::testSignalType, 0.0f); // sine
                setParameter (ParamIds::testSignalFreq, 110.0f);
                setParameter (ParamIds::testSignalStereoMode, 5.0f); // quadrature: a circle on the goniometer
                setParameter (ParamIds::testSignalLevelDb, -6.0f);
            }
            else
            {
                setParameter (ParamIds::testSignalType, 3.0f);       // pink noise
                setParameter (ParamIds::testSignalStereoMode, 4.0f); // decorrelated
                setParameter (ParamIds::testSignalLevelDb, -12.0f);
            }

            editor = std::make_unique<VornalisAudioProcessorEditor> (processor);
            applyTheme (theme); // the editor took the theme of the (empty) settings file
            editor->refreshColours();
            addAndMakeVisible (*editor);
            editor->setTopLeftPosition (0, 0);
            // The views size their cached images from the transform above them when they are laid
            // out, so lay them out again under it.
            setTransform (juce::AffineTransform::scale (scale));
            editor->setSize (editorWidth, editorHeight - 1);
            editor->setSize (editorWidth, editorHeight);

            if (scene == Scene::oscilloscope)
            {
                editor->setViewMode (1);
                editor->footerBar.setViewMode (1);
                editor->showSidePanels (true, false);
            }
            else
            {
                // The footer's LUFS and STEREO pills show one side panel at a time.
                editor->showSidePanels (false, true);
            }

            play (scene == Scene::oscilloscope ? scopeTicks : ticks);

            if (scene == Scene::referenceLines)
            {
                auto& lines = static_cast<IReferenceLineSettings&> (editor->spectrum);
                lines.setLineLabel (0, "Pink Reference Line");
                lines.setLineEnabled (0, true);
                lines.setLineEnabled (1, true);
            }

            if (scene == Scene::settings || scene == Scene::referenceLines)
                editor->togglePreferencePanel();

            if (scene == Scene::referenceLines)
            {
                // As a click on its pill shows it: lit, the other pills of the group out.
                auto* panel = editor->getPreferencePanel();
                panel->tabPills[PreferencePanel::refLinesTab]->setToggleState (true, juce::dontSendNotification);
                panel->showTab (PreferencePanel::refLinesTab);
            }
        }

        ~EditorScene() override
        {
            editor.reset();
            processor.releaseResources();
        }

    private:
        void setParameter (const char* id, float value)
        {
            auto* p = processor.apvts.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        void play (int numTicks)
        {
            juce::AudioBuffer<float> buffer (juce::jmax (2, processor.getTotalNumInputChannels()), blockSize);
            juce::MidiBuffer midi;

            for (int t = 0; t < numTicks; ++t)
            {
                for (int b = 0; b < blocksPerTick; ++b)
                {
                    buffer.clear();
                    processor.processBlock (buffer, midi);
                }

                for (juce::Timer* view :
                     {static_cast<juce::Timer*> (&editor->spectrum), static_cast<juce::Timer*> (&editor->oscilloscope),
                      static_cast<juce::Timer*> (&editor->stereoPanel), static_cast<juce::Timer*> (&editor->lufsPanel)})
                    view->timerCallback();
            }

            editor->runTimerTick();
        }

        VornalisAudioProcessor processor;
        std::unique_ptr<VornalisAudioProcessorEditor> editor;
    };

    gallery::Entry entry (const char* name, Scene scene)
    {
        return {name, editorWidth, editorHeight,
                [scene] (float scale) { return std::make_unique<EditorScene> (scene, scale); }};
    }

    const gallery::Registrar registrar ("editor", 10,
                                        [] (std::vector<gallery::Entry>& entries)
                                        {
                                            entries.push_back (entry ("Editor spectrum", Scene::spectrum));
                                            entries.push_back (entry ("Editor oscilloscope", Scene::oscilloscope));
                                            entries.push_back (entry ("Editor settings", Scene::settings));
                                            entries.push_back (
                                                entry ("Editor settings reference lines", Scene::referenceLines));
                                        });
} // namespace

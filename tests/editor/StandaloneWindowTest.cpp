// The standalone application's window (JUCE's StandaloneFilterWindow, as the application opens it)
// with the real editor in it, on the X server and under its window manager.
#include "EditorTestSupport.h"

#include "support/XTestInput.h"
#include "views/TargetCurve.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include <juce_audio_utils/juce_audio_utils.h>

// The holder's window builds on the audio utilities above.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace juce
{
    // Lets failing comparisons of sizes print them.
    inline void PrintTo (const Point<int>& point, std::ostream* os)
    {
        *os << point.toString();
    }
} // namespace juce

namespace
{
    class StandaloneWindowTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            if (!input.isAvailable())
            {
                // With a display (the test command always gives one) these tests must run, not pass unseen.
                ASSERT_EQ (std::getenv ("DISPLAY"), nullptr) << "the display has no XTest, or another test kept it";
                GTEST_SKIP() << "no X display";
            }
        }

        void TearDown() override { applyTheme (ThemeColours::balancedTheme); }

        /** Opens the window where the holder's settings put it, and waits until it is on screen. */
        std::unique_ptr<juce::StandaloneFilterWindow> openWindow()
        {
            auto window = std::make_unique<juce::StandaloneFilterWindow> ("Vornalis", juce::Colours::black,
                                                                          &holderSettings, false);
            window->setVisible (true);
            EXPECT_TRUE (pumpFor ([&] { return input.isViewable (*window->getPeer()); }));
            // JUCE asks for the window's position once more when it first draws it: drawn now, not
            // in the middle of what the test does next.
            window->repaint();
            window->getPeer()->performAnyPendingRepaintsNow();
            return window;
        }

        static VornalisAudioProcessorEditor& editorOf (juce::StandaloneFilterWindow& window)
        {
            return *dynamic_cast<VornalisAudioProcessorEditor*> (window.getAudioProcessor()->getActiveEditor());
        }

        juce::Point<int> clientOrigin (juce::StandaloneFilterWindow& window) const
        {
            return input.getClientOrigin (*window.getPeer());
        }

        /** The window is at p on the X server, and JUCE (whose position the holder stores) knows it. */
        bool settlesAt (juce::StandaloneFilterWindow& window, juce::Point<int> p) const
        {
            return pumpFor ([&] { return clientOrigin (window) == p && window.getPosition() == p; }, 3000);
        }

        /** Runs a change of the window's size and waits until the window manager has carried it out. */
        template <typename Change> void resizeAndSettle (juce::StandaloneFilterWindow& window, Change&& change)
        {
            const auto before = input.getFrameBounds (*window.getPeer()).getHeight();
            change();
            EXPECT_TRUE (pumpFor ([&] { return input.getFrameBounds (*window.getPeer()).getHeight() != before; }));
        }

        static juce::Rectangle<int> usableArea()
        {
            return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        }

        /** Waits until the window's frame fills the usable area, then checks that the whole window
            is on it with the editor at least its minimum and wholly inside the window. */
        void expectLargestSizeThatFits (juce::StandaloneFilterWindow& window, const char* when)
        {
            const auto area = usableArea();
            const auto frame = [&] { return input.getFrameBounds (*window.getPeer()); };
            EXPECT_TRUE (pumpFor ([&] { return frame() == area && window.getPosition() == clientOrigin (window); }))
                << when << ": the frame is " << frame().toString() << ", the usable area " << area.toString()
                << "; JUCE has the window at " << window.getPosition().toString() << ", the X server at "
                << clientOrigin (window).toString();
            EXPECT_TRUE (area.contains (frame())) << when << ": " << frame().toString() << " is off the screen";

            auto& editor = editorOf (window);
            const auto* limits = editor.getConstrainer();
            EXPECT_GE (editor.getWidth(), limits->getMinimumWidth()) << when;
            EXPECT_GE (editor.getHeight(), limits->getMinimumHeight()) << when;
            EXPECT_TRUE (window.getLocalBounds().contains (window.getLocalArea (&editor, editor.getLocalBounds())))
                << when << ": the editor (" << editor.getBounds().toString() << ") overhangs the window ("
                << window.getBounds().toString() << ")";
        }

        static void expectStoredSize (juce::Point<int> expected, const char* when)
        {
            juce::Point<int> stored;
            loadEditorSize (stored.x, stored.y);
            EXPECT_EQ (stored, expected) << when;
        }

        /** The dialog the application has just opened, once the window manager shows it and it stays put. */
        juce::Component* openedDialog()
        {
            juce::Component* dialog = nullptr;
            juce::Point<int> seen;
            int still = 0;
            const bool shown = pumpFor (
                [&]
                {
                    dialog = juce::Component::getCurrentlyModalComponent();

                    if (dialog == nullptr || dialog->getPeer() == nullptr || !input.isViewable (*dialog->getPeer()))
                        return false;

                    const auto origin = input.getClientOrigin (*dialog->getPeer());
                    still = origin == seen && origin == dialog->getScreenPosition() ? still + 1 : 0;
                    seen = origin;
                    return still >= 20;
                });

            return shown ? dialog : nullptr;
        }

        TemporaryHome home;
        OfflineSettings offline;
        XTestInput input;
        juce::PropertySet holderSettings; // the holder's own settings: "windowX", "windowY", ...
    };

    TEST_F (StandaloneWindowTest, WindowStaysWhereTheUserLeftItAndOnTheScreen)
    {
        const juce::Point<int> left (200, 150);
        holderSettings.setValue ("windowX", left.x);
        holderSettings.setValue ("windowY", left.y);
        auto window = openWindow();
        EXPECT_TRUE (settlesAt (*window, left)) << "restored where it was left"
                                                << ", not at " << clientOrigin (*window).toString();

        resizeAndSettle (*window, [&] { editorOf (*window).setUiScale (1.25f); });
        EXPECT_TRUE (settlesAt (*window, left)) << "after a UI-scale change"
                                                << ", not at " << clientOrigin (*window).toString();

        auto& editor = editorOf (*window);
        resizeAndSettle (*window, [&] { editor.setSize (editor.getWidth() + 60, editor.getHeight() + 40); });
        EXPECT_TRUE (settlesAt (*window, left)) << "after a resize by the grip"
                                                << ", not at " << clientOrigin (*window).toString();

        window.reset(); // the holder stores the position
        window = openWindow();
        EXPECT_TRUE (settlesAt (*window, left)) << "after a restart"
                                                << ", not at " << clientOrigin (*window).toString();

        // Low on the screen, grown to 150 %: the whole frame moves onto the usable area.
        const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
        window.reset();
        holderSettings.setValue ("windowX", area.getRight() - 1200);
        holderSettings.setValue ("windowY", area.getBottom() - 700);
        window = openWindow();
        resizeAndSettle (*window, [&] { editorOf (*window).setUiScale (1.5f); });
        EXPECT_TRUE (pumpFor ([&] { return area.contains (input.getFrameBounds (*window->getPeer())); }, 3000))
            << input.getFrameBounds (*window->getPeer()).toString() << " within " << area.toString();
    }

    TEST_F (StandaloneWindowTest, StoredSizeLargerThanTheScreenOpensAtTheLargestSizeThatFitsAndStaysStored)
    {
        // At 150 % the stored editor alone is wider and taller than the test display (the test command's is
        // 1920 x 1080); a larger display cannot show the case.
        const juce::Point<int> stored (1300, 780);

        if (stored.x * 3 / 2 <= usableArea().getWidth() || stored.y * 3 / 2 <= usableArea().getHeight())
            GTEST_SKIP() << "the display's usable area, " << usableArea().toString()
                         << ", holds the stored size at 150 %: nothing to shrink";

        saveUiScale (1.5f);
        saveEditorSize (stored.x, stored.y);

        auto window = openWindow();
        expectLargestSizeThatFits (*window, "opened with the stored size");

        window.reset(); // the editor stores the size it was given, not the one that fits this screen
        expectStoredSize (stored, "after an untouched session");
        window = openWindow();
        expectLargestSizeThatFits (*window, "after a restart");

        // Once the user resizes the window, their size is the editor's.
        const juce::Point<int> chosen (1700, 1000);
        input.requestResize (*window->getPeer(), chosen);
        auto& editor = editorOf (*window);
        ASSERT_TRUE (pumpFor ([&] { return window->getWidth() == chosen.x && window->getHeight() == chosen.y; }));
        const juce::Point<int> editorSize (editor.getWidth(), editor.getHeight());
        window.reset();
        expectStoredSize ({juce::roundToInt (editorSize.x / 1.5f), juce::roundToInt (editorSize.y / 1.5f)},
                          "after the user resized the window");
    }

    TEST_F (StandaloneWindowTest, To150PercentShrunkToTheScreenAndBackTo100ReturnsToTheStartingSize)
    {
        saveEditorSize (1300, 780);
        auto window = openWindow();
        auto& editor = editorOf (*window);
        const auto frameSize = [&]
        {
            const auto frame = input.getFrameBounds (*window->getPeer());
            return juce::Point<int> (frame.getWidth(), frame.getHeight());
        };
        const auto startingFrame = frameSize();
        ASSERT_EQ (juce::Point<int> (editor.getWidth(), editor.getHeight()), juce::Point<int> (1300, 780));

        resizeAndSettle (*window, [&] { editor.setUiScale (1.5f); });
        expectLargestSizeThatFits (*window, "at 150 %");
        resizeAndSettle (*window, [&] { editor.setUiScale (1.0f); });
        EXPECT_TRUE (pumpFor ([&] { return frameSize() == startingFrame; }, 3000))
            << "the frame is " << frameSize().toString() << ", it was " << startingFrame.toString();
        EXPECT_EQ (juce::Point<int> (editor.getWidth(), editor.getHeight()), juce::Point<int> (1300, 780));
    }

    TEST_F (StandaloneWindowTest, WindowPartlyOffTheScreenResizedByTheUserStaysWhereItIs)
    {
        const auto area = usableArea();
        using Resize = std::function<void (juce::StandaloneFilterWindow&, juce::Point<int> growth)>;

        struct Case
        {
            const char* name;
            juce::Point<int> topLeft; // where the user moves the window first
            Resize resize;
        };

        const Case cases[] = {
            {"by the window manager",
             {area.getRight() - 420, 200},
             [&] (juce::StandaloneFilterWindow& window, juce::Point<int> growth) {
                 input.requestResize (*window.getPeer(),
                                      juce::Point<int> (window.getWidth(), window.getHeight()) + growth);
             }},
            {"by the grip",
             {area.getX() - 300, 200},
             [&] (juce::StandaloneFilterWindow& window, juce::Point<int> growth)
             {
                 auto& editor = editorOf (window);
                 editor.getConstrainer()->setBoundsForComponent (
                     &editor, editor.getBounds().withSize (editor.getWidth() + growth.x, editor.getHeight() + growth.y),
                     false, false, true, true);
             }},
        };

        const juce::Point<int> opened (200, 150);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            holderSettings.setValue ("windowX", opened.x);
            holderSettings.setValue ("windowY", opened.y);
            saveEditorSize (1100, 600);
            auto window = openWindow();
            ASSERT_TRUE (settlesAt (*window, opened)); // shown where it was left
            input.requestMove (*window->getPeer(), c.topLeft);
            juce::Point<int> placed;
            ASSERT_TRUE (pumpFor (
                [&]
                {
                    placed = clientOrigin (*window);
                    return std::abs (placed.x - c.topLeft.x) <= 8 && window->getPosition() == placed;
                }));
            ASSERT_FALSE (area.contains (input.getFrameBounds (*window->getPeer())));

            for (const juce::Point<int> growth : {juce::Point<int> (92, 136), juce::Point<int> (20, 10)})
            {
                const auto expected = input.getClientSize (*window->getPeer()) + growth;
                c.resize (*window, growth);
                // The manager carries out requests in order: once the second resize is on the server,
                // so is anything the first set off.
                ASSERT_TRUE (pumpFor (
                    [&]
                    {
                        return input.getClientSize (*window->getPeer()) == expected &&
                               juce::Point<int> (window->getWidth(), window->getHeight()) == expected;
                    }))
                    << "the server has " << input.getClientSize (*window->getPeer()).toString() << ", JUCE "
                    << window->getBounds().toString() << ", not " << expected.toString();
            }

            EXPECT_TRUE (settlesAt (*window, placed))
                << "moved from " << placed.toString() << " to " << clientOrigin (*window).toString();
        }
    }

    TEST_F (StandaloneWindowTest, GrowingByTheGripThenTo150PercentKeepsTheWindowOnTheScreen)
    {
        auto window = openWindow();
        auto& editor = editorOf (*window);
        // Enlarged as the resize grip does it, then scaled up.
        resizeAndSettle (*window,
                         [&]
                         {
                             editor.getConstrainer()->setBoundsForComponent (
                                 &editor, editor.getBounds().withSize (1308, 784), false, false, true, true);
                         });
        resizeAndSettle (*window, [&] { editor.setUiScale (1.5f); });
        expectLargestSizeThatFits (*window, "after the grip and 150 %");
    }

    template <typename Type> Type* findInside (juce::Component& parent, std::function<bool (Type&)> matches)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* c = dynamic_cast<Type*> (child); c != nullptr && c->isShowing() && matches (*c))
                return c;

            if (auto* inner = findInside (*child, matches))
                return inner;
        }

        return nullptr;
    }

    juce::Button* buttonInside (juce::Component& dialog, const juce::String& text)
    {
        return findInside<juce::Button> (dialog, [&text] (juce::Button& b) { return b.getButtonText() == text; });
    }

    struct PressSeen final : juce::MouseListener
    {
        void mouseDown (const juce::MouseEvent&) override { seen = true; }
        bool seen = false;
    };

    bool isAnyMenuShowing()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (desktop.getComponent (i)->getName() == "menu" && desktop.getComponent (i)->isShowing())
                return true;

        return false;
    }

    // A window manager that does not tell its frames (twm) took each new request of JUCE's for a dialog's place,
    // which JUCE makes when it draws a dialog again after a few seconds, as the frame's: the dialog moved down by
    // its title as the pointer came to it, and the click meant for its button went above it.
    TEST_F (StandaloneWindowTest, DialogsStayWhereTheyOpenedWhenThePointerComesBackAfterARest)
    {
        auto window = openWindow();
        auto& editor = editorOf (*window);
        saveDisplayBrightness (1.0f); // a settings file for the preset folder's parent

        struct Case
        {
            const char* name;
            std::function<void()> open;
            std::function<juce::Component*(juce::Component& dialog)> target;
            std::function<bool()> done; // the click took effect
        };

        const auto closed = [] { return juce::Component::getCurrentlyModalComponent() == nullptr; };
        PressSeen pressed;
        const auto button = [] (const char* text)
        {
            return [text] (juce::Component& dialog) -> juce::Component* { return buttonInside (dialog, text); };
        };

        std::vector<Case> cases{
            {"About", [&] { editor.showAboutBox(); }, button ("OK"), closed},
            {"Save Preset", [&] { editor.showSavePresetDialog(); }, button ("Cancel"), closed},
            {"Delete Preset",
             [&] { juce::AlertWindow::showAsync (HeaderBar::makeDeleteOptions ("Bass", &editor), nullptr); },
             button ("Cancel"), closed},
            {"the audio settings", [&] { window->pluginHolder->showAudioSettingsDialog(); },
             [&pressed] (juce::Component& dialog) -> juce::Component*
             {
                 // Its lists may be empty, and then open nothing: the press reaching the first is the effect.
                 auto* list = findInside<juce::ComboBox> (dialog, [] (auto&) { return true; });

                 if (list != nullptr)
                     list->addMouseListener (&pressed, true);

                 return list;
             },
             [&pressed] { return pressed.seen; }},
        };

        // The system's own chooser, where there is one, is another program's window.
        if (!juce::FileChooser::isPlatformDialogAvailable())
            cases.push_back (
                {"Load Target Curve", [&] { editor.spectrum.loadTargetCurve ({}); }, button ("Cancel"), closed});

        for (const auto& c : cases)
        {
            c.open();
            auto* dialog = openedDialog();
            ASSERT_NE (dialog, nullptr) << c.name << ": shown";
            const auto opened = input.getClientOrigin (*dialog->getPeer());
            auto* target = c.target (*dialog);
            ASSERT_NE (target, nullptr) << c.name;
            const auto targetCentre = target->getScreenBounds().getCentre();

            // The pointer rests on the main window, off the dialog, for longer than JUCE keeps what it drew.
            const auto rest = window->getScreenBounds().getTopLeft() + juce::Point<int> (30, 120);
            ASSERT_FALSE (dialog->getScreenBounds().contains (rest)) << c.name;
            input.moveTo (rest);
            pumpFor ([] { return false; }, 3500);

            input.moveTo (targetCentre);
            juce::Point<int> moved = opened;
            pumpFor (
                [&]
                {
                    if (const auto now = input.getClientOrigin (*dialog->getPeer()); now != opened)
                        moved = now;

                    return false;
                },
                500);
            EXPECT_EQ (moved, opened) << c.name << ": the dialog moved as the pointer came to it";

            input.pressButton();
            input.releaseButton();
            EXPECT_TRUE (pumpFor (c.done, 3000)) << c.name << ": the click took effect";

            juce::PopupMenu::dismissAllActiveMenus();
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            ASSERT_TRUE (pumpFor ([&] { return closed() && !isAnyMenuShowing(); })) << c.name;
        }
    }

    // A window inside another one, as a host holds an editor, is not framed by the manager: it goes exactly where
    // JUCE puts it inside its parent, also under twm.
    TEST_F (StandaloneWindowTest, WindowInsideAnotherWindowGoesWhereJucePutsIt)
    {
        auto window = openWindow();
        juce::Component inner;
        inner.setBounds (40, 60, 200, 100);
        inner.addToDesktop (0, window->getPeer()->getNativeHandle());
        inner.setVisible (true);
        ASSERT_TRUE (pumpFor ([&] { return input.isViewable (*inner.getPeer()); }));
        const auto placeInParent = [&]
        { return input.getClientOrigin (*inner.getPeer()) - input.getClientOrigin (*window->getPeer()); };

        for (const auto& bounds : {juce::Rectangle<int> (50, 70, 220, 110), juce::Rectangle<int> (10, 20, 220, 110)})
        {
            inner.setBounds (bounds);
            EXPECT_TRUE (pumpFor ([&] { return placeInParent() == bounds.getPosition(); }, 3000))
                << "at " << placeInParent().toString() << ", put at " << bounds.getPosition().toString();
        }

        inner.removeFromDesktop();
    }

    // A name typed as soon as a dialog shows, without a click into its field, goes into the field: the preset is
    // saved under it, and the chooser loads the file it names. The pointer rests on the main window, where twm
    // keeps the focus; under a manager that activates new windows JUCE gave the focus to the first button.
    TEST_F (StandaloneWindowTest, NameTypedAsSoonAsADialogShowsGoesIntoItsField)
    {
        auto window = openWindow();
        auto& editor = editorOf (*window);
        const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
        ASSERT_TRUE (documents.createDirectory());
        const int fftSize = 2048, bins = fftSize / 2 + 1;
        const std::vector<float> flat ((size_t) bins, -30.0f);
        documents.getChildFile ("tilt.json")
            .replaceWithText (TargetCurve::toJson (flat, flat, fftSize, bins, 48000.0, {}, "M/S"));
        std::optional<bool> loaded;

        struct Case
        {
            const char* name;
            std::function<void()> open;
            const char* typed;
            std::function<bool()> done;
            bool pointerLeavesTheDialog = false; // opened under the pointer, which goes to the main window later
        };

        const auto savePreset = [&] { editor.showSavePresetDialog(); };
        const auto loadCurve = [&] { editor.spectrum.loadTargetCurve ([&] (bool ok) { loaded = ok; }); };
        std::vector<Case> cases{
            {"Save Preset", savePreset, "Night Mix",
             [&] { return editor.presetManager.currentPresetName == "Night Mix"; }},
            {"Save Preset, the pointer leaving it", savePreset, "Day Mix",
             [&] { return editor.presetManager.currentPresetName == "Day Mix"; }, true},
        };

        // The system's own chooser, where there is one, is another program's window.
        if (!juce::FileChooser::isPlatformDialogAvailable())
        {
            cases.push_back ({"Load Target Curve", loadCurve, "tilt.json", [&] { return loaded == true; }});
            cases.push_back ({"Load Target Curve, the pointer leaving it", loadCurve, "tilt.json",
                              [&] { return loaded == true; }, true});
        }

        const auto rest = window->getScreenBounds().getTopLeft() + juce::Point<int> (30, 120);

        for (const auto& c : cases)
        {
            loaded.reset();
            input.moveTo (c.pointerLeavesTheDialog ? window->getScreenBounds().getCentre() : rest);
            c.open();
            auto* dialog = openedDialog();
            ASSERT_NE (dialog, nullptr) << c.name << ": shown";

            if (c.pointerLeavesTheDialog)
            {
                ASSERT_TRUE (dialog->getScreenBounds().contains (juce::Desktop::getMousePosition())) << c.name;
                // The dialog has had the focus; after a pause, the pointer goes to the main window, which twm
                // activates, and JUCE hands the focus back to the dialog it blocks.
                ASSERT_TRUE (pumpFor ([&] { return dialog->getPeer()->isFocused(); })) << c.name;
                pumpFor ([] { return false; }, 3500);
                input.moveTo (rest);
                // The user starts typing a moment later, once the focus has gone there and back.
                pumpFor ([] { return false; }, 300);
            }

            input.type (c.typed);
            input.tap ("Return");
            EXPECT_TRUE (pumpFor (c.done, 3000)) << c.name << ": typed \"" << c.typed << "\" and Return";

            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            ASSERT_TRUE (pumpFor ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; })) << c.name;
        }
    }

    // With the focus in the file chooser's name box, Escape cancels the chooser as it does from anywhere else in it.
    TEST_F (StandaloneWindowTest, EscapeInTheFileChoosersNameBoxCancelsIt)
    {
        if (juce::FileChooser::isPlatformDialogAvailable())
            GTEST_SKIP() << "the system's own chooser is another program's window";

        auto window = openWindow();
        std::optional<bool> loaded;
        editorOf (*window).spectrum.loadTargetCurve ([&] (bool ok) { loaded = ok; });
        auto* dialog = openedDialog();
        ASSERT_NE (dialog, nullptr);
        ASSERT_TRUE (
            pumpFor ([] { return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()); }));

        input.type ("tilt");
        input.tap ("Escape");
        EXPECT_TRUE (pumpFor ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 3000));
        EXPECT_TRUE (pumpFor ([&] { return loaded == false; }, 3000)) << "cancelled, nothing loaded";
    }

    // Once the dialog has had the focus, a focus the user takes elsewhere (another program) stays there.
    TEST_F (StandaloneWindowTest, DialogLeavesTheFocusWhereTheUserTakesIt)
    {
        auto window = openWindow();
        input.moveTo (window->getScreenBounds().getTopLeft() + juce::Point<int> (30, 120));
        editorOf (*window).showSavePresetDialog();
        auto* dialog = openedDialog();
        ASSERT_NE (dialog, nullptr);
        ASSERT_TRUE (pumpFor ([&] { return dialog->getPeer()->isFocused(); }));

        input.showOtherProgramsWindow ({20, 20, 200, 120});
        ASSERT_TRUE (pumpFor ([&] { return input.isOtherProgramsWindowViewable(); }));
        input.focusOtherProgramsWindow();
        ASSERT_TRUE (pumpFor ([&] { return input.doesOtherProgramsWindowHaveTheFocus(); }));
        bool takenBack = false;
        pumpFor (
            [&]
            {
                takenBack = takenBack || !input.doesOtherProgramsWindowHaveTheFocus();
                return false;
            },
            500);
        EXPECT_FALSE (takenBack);

        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        ASSERT_TRUE (pumpFor ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
    }

    TEST_F (StandaloneWindowTest, WindowManagerGetsTheEditorsMinimumSize)
    {
        auto window = openWindow();
        auto& editor = editorOf (*window);

        for (const float scale : {1.0f, 1.25f})
        {
            editor.setUiScale (scale);
            // The editor is at its smallest; everything the window adds around it adds to the limit.
            const juce::Point<int> expected (
                window->getWidth() - editor.getWidth() + editor.getConstrainer()->getMinimumWidth(),
                window->getHeight() - editor.getHeight() + editor.getConstrainer()->getMinimumHeight());
            EXPECT_TRUE (pumpFor ([&] { return input.getMinimumSizeHint (*window->getPeer()) == expected; }, 3000))
                << "at " << scale << " the hint is "
                << input.getMinimumSizeHint (*window->getPeer()).value_or (juce::Point<int>()).toString()
                << ", the editor needs " << expected.toString();
        }
    }
} // namespace

#pragma once

#include "support/DisplayLock.h"
#include "ui/ColourOps.h"
#include "ui/ThemeColours.h"

#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <unistd.h>

// Shared by the tests of the product's own controls: rendering into images, pixel probes, the
// three themes, and mouse input driven through a real desktop peer.

namespace controltest
{
    /** JUCE loads the X libraries at run time and unloads them at exit, before the leak checker
        runs; their process-lifetime caches then show up from an unknown module that no suppression
        can name. Keeping them loaded lets the libX11/libxcb suppressions apply. */
    inline bool pinXLibraries()
    {
        for (const auto* name : {"libX11.so.6", "libXext.so.6", "libXrender.so.1", "libXcursor.so.1",
                                 "libXinerama.so.1", "libXrandr.so.2"})
            dlopen (name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);

        return true;
    }

    inline const bool xLibrariesPinned = pinXLibraries();

    struct ThemeCase
    {
        int index;
        const char* name;
    };

    // Names the case in test listings (gtest would otherwise print the pointer's bytes).
    inline void PrintTo (const ThemeCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    inline const ThemeCase allThemes[]{{0, "Dark"}, {1, "Light"}, {2, "Balanced"}};

    inline std::string themeName (const testing::TestParamInfo<ThemeCase>& info)
    {
        return info.param.name;
    }

    /** Applies one theme for a test and puts Balanced back afterwards. */
    class ThemedTest : public testing::TestWithParam<ThemeCase>
    {
    protected:
        void SetUp() override { applyTheme (GetParam().index); }
        void TearDown() override { applyTheme (ThemeColours::balancedTheme); }
    };

    inline juce::Image render (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
        return image;
    }

    /** Writes a render to $VORNALIS_TEST_PNG_DIR/name.png when that variable is set, so a failing
        picture can be looked at. */
    inline void writePngIfAsked (const juce::Image& image, const juce::String& name)
    {
        if (const auto* dir = std::getenv ("VORNALIS_TEST_PNG_DIR"))
        {
            juce::File file (juce::String (dir) + "/" + name + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }

    inline juce::String describe (juce::Colour c)
    {
        return c.toDisplayString (true);
    }

    /** Channels compared separately; alpha must match within alphaTolerance. Pixels read from an
        image come back un-premultiplied, which costs precision where alpha is small. */
    inline bool near (juce::Colour a, juce::Colour b, int rgbTolerance, int alphaTolerance = 1)
    {
        return std::abs (a.getRed() - b.getRed()) <= rgbTolerance &&
               std::abs (a.getGreen() - b.getGreen()) <= rgbTolerance &&
               std::abs (a.getBlue() - b.getBlue()) <= rgbTolerance &&
               std::abs (a.getAlpha() - b.getAlpha()) <= alphaTolerance;
    }

    inline testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected,
                                             int rgbTolerance = 1, int alphaTolerance = 1)
    {
        const auto actual = image.getPixelAt (x, y);

        if (near (actual, expected, rgbTolerance, alphaTolerance))
            return testing::AssertionSuccess();

        return testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << describe (actual) << ", expected " << describe (expected);
    }

    inline int countNear (const juce::Image& image, juce::Colour colour, int rgbTolerance,
                          juce::Rectangle<int> area = {})
    {
        if (area.isEmpty())
            area = image.getBounds();

        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (near (image.getPixelAt (x, y), colour, rgbTolerance))
                    ++count;

        return count;
    }

    inline int maxAlpha (const juce::Image& image, juce::Rectangle<int> area = {})
    {
        if (area.isEmpty())
            area = image.getBounds();

        int result = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                result = juce::jmax (result, (int) image.getPixelAt (x, y).getAlpha());

        return result;
    }

    /** Coverage of a column in pixels: the sum of alpha over the column divided by 255. */
    inline float columnCoverage (const juce::Image& image, int x)
    {
        float sum = 0.0f;

        for (int y = 0; y < image.getHeight(); ++y)
            sum += image.getPixelAt (x, y).getFloatAlpha();

        return sum;
    }

    /** The pixel of the area that differs most from the reference colour. */
    inline juce::Colour mostDistinctPixel (const juce::Image& image, juce::Rectangle<int> area, juce::Colour reference)
    {
        juce::Colour best = reference;
        int bestDistance = -1;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                const auto d = std::abs (c.getRed() - reference.getRed()) +
                               std::abs (c.getGreen() - reference.getGreen()) +
                               std::abs (c.getBlue() - reference.getBlue());

                if (d > bestDistance)
                {
                    bestDistance = d;
                    best = c;
                }
            }

        return best;
    }

    /** An opaque background with a translucent colour painted over it. */
    inline juce::Colour over (juce::Colour background, juce::Colour overlay)
    {
        return background.overlaidWith (overlay);
    }

    /** The shared hover ramp: brighter(0.1) of the base at row 0 down to half of that at the last
        row. Returns the expected colour of pixel row y and the tolerance of one row's step. */
    inline std::pair<juce::Colour, int> hoverRampAt (juce::Colour base, int y, int height)
    {
        const auto top = ColourOps::brighter (base, 0.1);
        const auto bottom = ColourOps::darker (top, 1.0);
        const auto t = juce::jlimit (0.0f, 1.0f, ((float) y + 0.5f) / (float) (height - 1));
        const auto step = (int) std::ceil ((top.getRed() - bottom.getRed()) / (float) (height - 1));
        return {top.interpolatedWith (bottom, t), step + 2};
    }

    inline testing::AssertionResult rampPixelIs (const juce::Image& image, int x, int y, juce::Colour base)
    {
        const auto [expected, tolerance] = hoverRampAt (base, y, image.getHeight());
        return pixelIs (image, x, y, expected, tolerance);
    }

    inline constexpr const char* blackSquareSvg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
        R"(<rect x="0" y="0" width="10" height="10" fill="#000000"/></svg>)";

    /** Black bar over the left half only, to tell it apart from the square. */
    inline constexpr const char* blackLeftBarSvg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
        R"(<rect x="0" y="0" width="10" height="10" fill="none"/><rect x="0" y="0" width="5" height="10" fill="#000000"/></svg>)";

    /** Pumps the message loop until the condition holds or the limit passes. */
    template <typename Condition> bool pumpUntil (Condition condition, int limitMs = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;

        while (!condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        return true;
    }

    /** Puts a component on the desktop as a borderless temporary window (no window manager in the
        way) and feeds it mouse input through its peer, so JUCE's own hover, press and click logic
        runs. Coordinates are the component's local ones. */
    class DesktopHost
    {
    public:
        DesktopHost (juce::Component& c, int width, int height)
            : component (c)
        {
            // Test processes run in parallel on one display: they take turns with the pointer and
            // the input focus, and each keeps its windows in its own part of the screen.
            if (!displayLock.isHeld())
                ADD_FAILURE() << "another test process held the display for a minute";
            const auto slot = (int) (getpid() % 32);
            component.setBounds (40 + (slot % 8) * 230, 40 + (slot / 8) * 230, width, height);
            component.addToDesktop (juce::ComponentPeer::windowIsTemporary);
            component.setVisible (true);
            peer = component.getPeer();
            juce::ModifierKeys::currentModifiers = {};

            // Hit tests ask the X server which window lies under a point; wait until it shows ours.
            const auto centre = component.getLocalBounds().getCentre();
            mapped = pumpUntil ([&] { return peer->contains (centre, true); });
            if (!mapped)
                ADD_FAILURE() << "the test window never appeared; mouse input would go nowhere";

            // Popup menus close at once while no window of the process has the input focus.
            peer->grabFocus();
            pumpUntil ([] { return juce::Process::isForegroundProcess(); }, 2000);
        }

        /** False when the window never appeared; mouse input would then go nowhere. */
        bool isMapped() const noexcept { return mapped; }

        ~DesktopHost()
        {
            if (peer != nullptr)
                leave();

            component.removeFromDesktop();
            juce::ModifierKeys::currentModifiers = {};
        }

        void detach() { peer = nullptr; }

        void move (float x, float y, juce::ModifierKeys mods = {}) { send (x, y, mods); }

        void press (float x, float y, juce::ModifierKeys mods = {})
        {
            send (x, y, mods.withFlags (juce::ModifierKeys::leftButtonModifier));
        }

        void drag (float x, float y, juce::ModifierKeys mods = {}) { press (x, y, mods); }

        void release (float x, float y, juce::ModifierKeys mods = {}) { send (x, y, mods.withoutMouseButtons()); }

        void click (float x, float y, juce::ModifierKeys mods = {})
        {
            move (x, y, mods);
            press (x, y, mods);
            release (x, y, mods);
        }

        /** Moves the pointer off the component (the peer covers only the component). */
        void leave() { send (-50.0f, -50.0f, {}); }

    private:
        void send (float x, float y, juce::ModifierKeys mods)
        {
            // Far-apart event times keep successive clicks from counting as double clicks. The peer
            // takes keyboard modifiers from the global state, which the platform layer would set.
            eventTimeMs += 1000;
            juce::ModifierKeys::currentModifiers = mods;
            // Hover checks ask the system where the pointer is, so the real pointer follows too.
            juce::Desktop::setMousePosition (component.localPointToGlobal (juce::Point<float> (x, y)).roundToInt());
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, {x, y}, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    eventTimeMs);
        }

        DisplayLock displayLock;
        juce::Component& component;
        juce::ComponentPeer* peer = nullptr;
        bool mapped = false;
        inline static juce::int64 eventTimeMs = juce::Time::currentTimeMillis();
    };

    /** Counts the repaints of a visible component without a window: JUCE invalidates the cached
        image on every repaint. Install it, then zero the count (installing repaints once). */
    struct RepaintCounter final : juce::CachedComponentImage
    {
        explicit RepaintCounter (int& countToUse)
            : count (countToUse)
        {
        }
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return ++count, true; }
        bool invalidate (const juce::Rectangle<int>&) override { return ++count, true; }
        void releaseResources() override {}
        int& count;
    };

    /** A mouse event for handlers that look only at the position and the held buttons (mods). */
    inline juce::MouseEvent eventAt (juce::Component& c, float x, float y, juce::ModifierKeys mods = {})
    {
        const auto now = juce::Time::getCurrentTime();
        return {juce::Desktop::getInstance().getMainMouseSource(),
                {x, y},
                mods,
                juce::MouseInputSource::defaultPressure,
                juce::MouseInputSource::defaultOrientation,
                0.0f,
                0.0f,
                0.0f,
                &c,
                &c,
                now,
                {x, y},
                now,
                1,
                false};
    }
} // namespace controltest

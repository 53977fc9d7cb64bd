/*
 * Tests LufsMeterPanel against FakeLufsSource, whose figures the tests set directly and which
 * counts reset requests. Driven stops the panel's timer and sets a 300 x 600 size, so each test
 * calls timerCallback itself to make the panel read the source before rendering. The static colour
 * and text rules are checked case by case. Painted values and the short-term bar are checked by
 * counting pixels near a colour in fixed rectangles. Other tests check the layout, the reset
 * click, the hint, and the compact form. They also check that a cached background and partial
 * repaints give exactly the bytes of a freshly painted panel.
 */
#include "views/LufsMeterPanel.h"

#include "../ui/ControlTestSupport.h"
#include "ui/ThemeColours.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <tuple>

namespace
{
    struct FakeLufsSource final : ILufsSource
    {
        // The value -100 reads as absent ("--" in the rule cases), so loudness and peak figures
        // start absent. psr and plr start at 0, which the dynamics rule paints red.
        float shortTerm = -100.0f, integrated = -100.0f, psr = 0.0f, range = -100.0f;
        float momentaryMax = -100.0f, shortTermMax = -100.0f, peakMax = -100.0f, plr = 0.0f;
        // Incremented by each requestReset call, so the click test can tell whether the button
        // reached the source.
        int resets = 0;

        float getShortTermLufs() const override { return shortTerm; }
        float getIntegratedLufs() const override { return integrated; }
        float getPsr() const override { return psr; }
        float getLoudnessRange() const override { return range; }
        float getMomentaryMax() const override { return momentaryMax; }
        float getShortTermMax() const override { return shortTermMax; }
        float getPeakMax() const override { return peakMax; }
        float getPlr() const override { return plr; }
        void requestReset() override { ++resets; }
    };

    struct Driven
    {
        Driven()
        {
            // With the timer stopped, the source is read only when a test calls tickAndRender or
            // timerCallback.
            panel.stopTimer();
            panel.setSize (300, 600);
        }

        juce::Image tickAndRender()
        {
            // Reached through the juce::Timer base, where timerCallback is public. One tick reads
            // the source before the panel is rendered.
            static_cast<juce::Timer&> (panel).timerCallback();
            return controltest::render (panel);
        }

        FakeLufsSource source;
        // Declared after source, so the source is constructed before the panel receives its
        // address and is destroyed after the panel.
        LufsMeterPanel panel{&source};
    };

    // dim is a 0 marker meaning the current theme's textDim, not the colour 0.
    constexpr juce::uint32 red = 0xffcc4444, orange = 0xffd9881f, green = 0xff2ea862, dim = 0;

    struct RuleCase
    {
        const char* name;
        // One of the panel's static colour rules, each mapping a value to its colour.
        juce::Colour (*rule) (float);
        float value;
        juce::uint32 colour; // dim: ThemeColours::textDim of the current theme
        const char* text;
    };

    void PrintTo (const RuleCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class ValueRules : public testing::TestWithParam<RuleCase>
    {
    };

    TEST_P (ValueRules, ColourAndText)
    {
        const auto& c = GetParam();
        const auto expected = c.colour == dim ? ThemeColours::textDim : juce::Colour (c.colour);
        EXPECT_EQ (c.rule (c.value), expected) << c.name;
        // The text is checked with formatValue alone, whichever rule the case uses.
        EXPECT_EQ (LufsMeterPanel::formatValue (c.value), juce::String (c.text)) << c.name;
    }

    constexpr float nan = std::numeric_limits<float>::quiet_NaN();

    // Thresholds as the cases pin them down. Loudness is red from -1, orange from -8, green from
    // -23, and dim below that. Peak is red at 0, orange at -0.3 and green at -1.5. Dynamics are
    // green at 8, orange at 5, and red at 3.9 or below. Values of -99.5 and below, and NaN, read
    // "--". Values that round to zero, like -0.04 and -0.0, read "0.0" with no minus sign. Dots
    // are replaced because a name such as "LoudnessAbsentAtMinus99.5" is not a valid gtest name.
    INSTANTIATE_TEST_SUITE_P (
        Rules, ValueRules,
        testing::Values (
            RuleCase{"LoudnessGreen", LufsMeterPanel::loudnessColour, -14.0f, green, "-14.0"},
            RuleCase{"LoudnessOrange", LufsMeterPanel::loudnessColour, -5.0f, orange, "-5.0"},
            RuleCase{"LoudnessRed", LufsMeterPanel::loudnessColour, -0.5f, red, "-0.5"},
            RuleCase{"LoudnessRedFromMinus1", LufsMeterPanel::loudnessColour, -1.0f, red, "-1.0"},
            RuleCase{"LoudnessOrangeFromMinus8", LufsMeterPanel::loudnessColour, -8.0f, orange, "-8.0"},
            RuleCase{"LoudnessGreenFromMinus23", LufsMeterPanel::loudnessColour, -23.0f, green, "-23.0"},
            RuleCase{"LoudnessQuietDim", LufsMeterPanel::loudnessColour, -30.0f, dim, "-30.0"},
            RuleCase{"LoudnessJustAboveAbsent", LufsMeterPanel::loudnessColour, -99.4f, dim, "-99.4"},
            RuleCase{"LoudnessAbsentAtMinus99.5", LufsMeterPanel::loudnessColour, -99.5f, dim, "--"},
            RuleCase{"LoudnessFloor", LufsMeterPanel::loudnessColour, -100.0f, dim, "--"},
            RuleCase{"LoudnessNaNIsAbsent", LufsMeterPanel::loudnessColour, nan, dim, "--"},
            RuleCase{"PeakOrange", LufsMeterPanel::peakColour, -0.3f, orange, "-0.3"},
            RuleCase{"PeakRedAtZero", LufsMeterPanel::peakColour, 0.0f, red, "0.0"},
            RuleCase{"PeakGreen", LufsMeterPanel::peakColour, -1.5f, green, "-1.5"},
            RuleCase{"PeakAbsent", LufsMeterPanel::peakColour, -99.5f, dim, "--"},
            RuleCase{"DynamicsGreen", LufsMeterPanel::dynamicsColour, 8.0f, green, "8.0"},
            RuleCase{"DynamicsOrange", LufsMeterPanel::dynamicsColour, 5.0f, orange, "5.0"},
            RuleCase{"DynamicsRed", LufsMeterPanel::dynamicsColour, 3.9f, red, "3.9"},
            RuleCase{"DynamicsZeroIsRed", LufsMeterPanel::dynamicsColour, 0.0f, red, "0.0"},
            RuleCase{"DynamicsNegativeZeroReadsZero", LufsMeterPanel::dynamicsColour, -0.0f, red, "0.0"},
            RuleCase{"DynamicsRoundingToZeroReadsZero", LufsMeterPanel::dynamicsColour, -0.04f, red, "0.0"},
            RuleCase{"LoudnessRoundingToZeroReadsZero", LufsMeterPanel::loudnessColour, -0.04f, red, "0.0"},
            RuleCase{"DynamicsAbsent", LufsMeterPanel::dynamicsColour, -100.0f, dim, "--"}),
        [] (const auto& info) { return juce::String (info.param.name).replaceCharacter ('.', '_').toStdString(); });

    // Value rows of a 300 x 600 panel, below their labels.
    const juce::Rectangle<int> shortTermValue{60, 42, 234, 32}, integratedValue{60, 92, 234, 32},
        dynamicsValue{60, 191, 234, 25}, peakMaxValue{60, 569, 234, 25};

    // Short term -14 is green, integrated -0.5 red, psr 5 orange, and peak -1.5 green, one rule
    // colour per probed row.
    TEST (LufsMeterPanel, TickReadsTheSourceAndPaintsEachFigureInItsColour)
    {
        Driven d;
        d.source.shortTerm = -14.0f;
        d.source.integrated = -0.5f;
        d.source.psr = 5.0f;
        d.source.peakMax = -1.5f;
        const auto image = d.tickAndRender();

        const struct
        {
            const char* figure;
            juce::Rectangle<int> area;
            juce::Colour colour;
        } probes[]{{"short term", shortTermValue, juce::Colour (green)},
                   {"integrated", integratedValue, juce::Colour (red)},
                   {"dynamics", dynamicsValue, juce::Colour (orange)},
                   {"peak max", peakMaxValue, juce::Colour (green)}};

        for (const auto& p : probes)
            EXPECT_GE (controltest::countNear (image, p.colour, 6, p.area), 10) << p.figure;

        // No red in the short-term row shows that the integrated figure's red does not reach its
        // neighbour.
        EXPECT_EQ (controltest::countNear (image, juce::Colour (red), 6, shortTermValue), 0);
    }

    TEST (LufsMeterPanel, AbsentFiguresReadDashesInTheDimColour)
    {
        Driven d;
        d.source.shortTerm = -99.5f;
        const auto image = d.tickAndRender();

        // The dashes must appear in textDim, with no pixel of any rule colour in the row.
        EXPECT_GE (controltest::countNear (image, ThemeColours::textDim, 6, shortTermValue), 10);
        for (auto colour : {red, orange, green})
            EXPECT_EQ (controltest::countNear (image, juce::Colour (colour), 6, shortTermValue), 0);
    }

    struct BarCase
    {
        const char* name;
        float shortTerm;
        // The row probed at x 45, inside the bar; filled decides whether primaryTrace or
        // controlBackground is expected there.
        int y;
        bool filled;
    };

    void PrintTo (const BarCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class ShortTermBar : public testing::TestWithParam<BarCase>
    {
    };

    // The bar of a 300 x 600 panel spans x 38..52 and y 12..588 for +2 .. -15 LUFS, so -6.5 sits at
    // y 300, half way.
    TEST_P (ShortTermBar, FillsFromTheBottomToTheLevel)
    {
        const auto& c = GetParam();
        Driven d;
        d.source.shortTerm = c.shortTerm;
        const auto image = d.tickAndRender();

        // Worked numbers: 576 px for 17 LUFS gives 33.9 px per LUFS. -6.5 is 8.5 below +2, so 12 +
        // 288 = 300. Rows 302 and 298 then lie just either side of the level.
        EXPECT_TRUE (controltest::pixelIs (image, 45, c.y,
                                           c.filled ? ThemeColours::primaryTrace : ThemeColours::controlBackground, 1))
            << c.name;
    }

    // Levels above +2 show a full bar, and the absent value -100 shows an empty one, the same as
    // -15.
    INSTANTIATE_TEST_SUITE_P (Levels, ShortTermBar,
                              testing::Values (BarCase{"HalfBelowTheLevel", -6.5f, 302, true},
                                               BarCase{"HalfAboveTheLevel", -6.5f, 298, false},
                                               BarCase{"EmptyAtMinus15", -15.0f, 584, false},
                                               BarCase{"FullAtPlus2", 2.0f, 16, true},
                                               BarCase{"FullAbovePlus2", 8.0f, 16, true},
                                               BarCase{"EmptyWhenAbsent", -100.0f, 584, false}),
                              [] (const auto& info) { return std::string (info.param.name); });

    TEST (LufsMeterPanel, LayoutAt300PxAndResetClick)
    {
        Driven d;
        // Worked layout at 300 px wide: 6 px margins, a 48 px bar, and the main column from 60 = 6
        // + 48 + 6 to 294. The reset button sits at 276 = 300 - 6 - 18.
        EXPECT_EQ (d.panel.getBarArea(), juce::Rectangle<int> (6, 6, 48, 588));
        EXPECT_EQ (d.panel.getMainArea(), juce::Rectangle<int> (60, 24, 234, 232));
        EXPECT_EQ (d.panel.getMaxArea(), juce::Rectangle<int> (60, 468, 234, 126));
        // The third max row spans y 554 to 594, ending 6 px above the panel's bottom.
        EXPECT_EQ (d.panel.getMaxRows()[2], juce::Rectangle<int> (60, 554, 234, 40));
        auto& button = d.panel.getResetButton();
        EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (276, 6, 18, 18));
        EXPECT_EQ (button.getName(), juce::String ("LufsReset"));

        d.panel.setVisible (true);
        // The event is placed at the centre of the 18 x 18 button.
        const auto e = controltest::eventAt (button, 9.0f, 9.0f);
        auto& asComponent = static_cast<juce::Component&> (button); // Button keeps its handlers protected
        asComponent.mouseDown (e);
        // Only the press has happened so far, and the source has had no reset request.
        EXPECT_EQ (d.source.resets, 0) << "a click fires on release";
        asComponent.mouseUp (e);
        EXPECT_EQ (d.source.resets, 1);
    }

    // The boxes, labels and scale are drawn once into a cached image; the picture must stay that
    // of drawing everything afresh when the figures move and when the theme changes under it.
    TEST (LufsMeterPanel, CachedBackgroundGivesTheFreshPictureAcrossTicksScalesAndThemes)
    {
        // The transform sets the scale the panel renders at, and the graphics transform then
        // paints it into an image that many times larger.
        const auto renderAt = [] (LufsMeterPanel& panel, float scale)
        {
            panel.setTransform (juce::AffineTransform::scale (scale)); // what getRenderScale reads
            juce::Image image (juce::Image::ARGB, juce::roundToInt (300 * scale), juce::roundToInt (600 * scale), true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            panel.paintEntireComponent (g, false);
            return image;
        };
        // Every figure moves by shift except range and shortTermMax, so some rows change between
        // ticks and some stay the same.
        const auto setFigures = [] (FakeLufsSource& source, float shift)
        {
            source.shortTerm = -14.0f + shift;
            source.integrated = -9.5f + shift;
            source.psr = 7.5f + shift;
            source.range = 5.2f;
            source.plr = 3.0f + shift;
            source.momentaryMax = -6.2f + shift;
            source.shortTermMax = -8.0f;
            source.peakMax = -0.4f + shift;
        };

        // For each scale, the cached panel is first painted with the starting figures. It is then
        // ticked and painted again under each theme, and compared with a panel made fresh at the
        // same figures.
        for (const float scale : {1.0f, 2.0f})
        {
            Driven cached;
            setFigures (cached.source, 0.0f);
            static_cast<juce::Timer&> (cached.panel).timerCallback();
            renderAt (cached.panel, scale); // builds the cache with the first figures

            for (const int theme : {ThemeColours::balancedTheme, ThemeColours::lightTheme})
            {
                // applyTheme changes colours shared by every panel, so the fresh panel is made
                // after it; the end of the test restores the balanced theme.
                applyTheme (theme);
                setFigures (cached.source, 1.3f);
                static_cast<juce::Timer&> (cached.panel).timerCallback();
                const auto picture = renderAt (cached.panel, scale);

                Driven fresh;
                setFigures (fresh.source, 1.3f);
                static_cast<juce::Timer&> (fresh.panel).timerCallback();
                const auto expected = renderAt (fresh.panel, scale);

                const juce::Image::BitmapData a (picture, juce::Image::BitmapData::readOnly);
                const juce::Image::BitmapData b (expected, juce::Image::BitmapData::readOnly);
                // Each ARGB pixel is 4 bytes. ASSERT stops at the first row that differs and
                // reports it.
                for (int y = 0; y < a.height; ++y)
                    ASSERT_EQ (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) a.width * 4), 0)
                        << "scale " << scale << ", theme " << theme << ", row " << y;
            }
        }
        // Restores the balanced theme so that later tests read the colours they expect.
        applyTheme (ThemeColours::balancedTheme);
    }

    // Records what a visible component asks to repaint (JUCE tells its cached image).
    struct DirtyRecorder final : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        // invalidateAll only flags itself; invalidate adds the area to dirty. Both return true.
        bool invalidateAll() override { return all = true; }
        bool invalidate (const juce::Rectangle<int>& area) override { return dirty.add (area), true; }
        void releaseResources() override {}
        juce::RectangleList<int> dirty;
        bool all = false;
    };

    struct FigureChange
    {
        const char* name;
        void (*apply) (FakeLufsSource&);
        bool repaints;
    };

    void PrintTo (const FigureChange& c, std::ostream* os)
    {
        *os << c.name;
    }

    class PartialRepaint : public testing::TestWithParam<FigureChange>
    {
    };

    void startFigures (FakeLufsSource& s)
    {
        s.shortTerm = -14.0f;
        s.integrated = -9.5f;
        s.psr = 7.5f;
        s.range = 5.2f;
        s.momentaryMax = -6.2f;
        s.shortTermMax = -8.0f;
        s.peakMax = -0.4f;
        s.plr = 3.0f;
    }

    // A tick repaints only the areas of the figures that changed. Painting just those over the
    // previous picture must give the picture of painting everything, at render scale 1 and 2, in
    // the full layout and in the compact form.
    TEST_P (PartialRepaint, TheChangedAreasBringThePictureUpToDate)
    {
        const auto& c = GetParam();

        // Scales 1 and 2 for the full 300 x 600 layout and for 180 x 240, which the compact test
        // shows is compact.
        for (const auto& [scale, width, height] : {std::tuple (1.0f, 300, 600), std::tuple (2.0f, 300, 600),
                                                   std::tuple (1.0f, 180, 240), std::tuple (2.0f, 180, 240)})
        {
            const auto paintInto =
                [scale] (LufsMeterPanel& panel, juce::Image& image, const juce::RectangleList<int>* clip)
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                // With a clip, only the dirty areas are painted over the previous picture, as in a
                // partial repaint.
                if (clip != nullptr)
                    g.reduceClipRegion (*clip);
                panel.paintEntireComponent (g, false);
            };
            // The structured bindings are captured by copy under new names, since a C++17 lambda
            // cannot capture a structured binding.
            const auto blank = [scale = scale, width = width, height = height]
            {
                return juce::Image (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                                    juce::roundToInt ((float) height * scale), true);
            };

            Driven live;
            live.panel.setSize (width, height);
            startFigures (live.source);
            live.panel.setTransform (juce::AffineTransform::scale (scale));
            live.panel.setVisible (true);
            static_cast<juce::Timer&> (live.panel).timerCallback();
            auto picture = blank();
            // The full first paint gives the picture that the partial repaint must bring up to
            // date.
            paintInto (live.panel, picture, nullptr);

            // The component owns the recorder once it is set. It is cleared after setting, so only
            // requests from the coming tick are counted.
            auto* recorder = new DirtyRecorder();
            live.panel.setCachedComponentImage (recorder);
            recorder->dirty.clear();
            recorder->all = false;

            c.apply (live.source);
            live.panel.pushSamples (juce::AudioBuffer<float> (2, 768)); // samples alone repaint nothing
            static_cast<juce::Timer&> (live.panel).timerCallback();
            // The tick must never ask for a whole repaint, only for areas.
            EXPECT_FALSE (recorder->all) << c.name;
            EXPECT_EQ (!recorder->dirty.isEmpty(), c.repaints) << c.name;
            // Copied before the recorder is removed, since removing it with nullptr also deletes
            // it.
            const auto dirty = recorder->dirty;
            live.panel.setCachedComponentImage (nullptr);
            paintInto (live.panel, picture, &dirty);

            // The fresh panel gets the changed figures before its first tick and is painted whole,
            // giving the expected picture.
            Driven fresh;
            fresh.panel.setSize (width, height);
            startFigures (fresh.source);
            c.apply (fresh.source);
            fresh.panel.setTransform (juce::AffineTransform::scale (scale));
            static_cast<juce::Timer&> (fresh.panel).timerCallback();
            auto expected = blank();
            paintInto (fresh.panel, expected, nullptr);

            const juce::Image::BitmapData a (picture, juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData b (expected, juce::Image::BitmapData::readOnly);
            for (int y = 0; y < a.height; ++y)
                ASSERT_EQ (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) a.width * 4), 0)
                    << c.name << ": " << width << " x " << height << " at scale " << scale << ", row " << y;
        }
    }

    INSTANTIATE_TEST_SUITE_P (
        LufsMeterPanel, PartialRepaint,
        testing::Values (FigureChange{"Nothing", [] (FakeLufsSource&) {}, false},
                         FigureChange{"ShortTermBarAndFigure", [] (FakeLufsSource& s) { s.shortTerm = -3.0f; }, true},
                         FigureChange{"IntegratedMarker", [] (FakeLufsSource& s) { s.integrated = -14.2f; }, true},
                         FigureChange{"DynamicsTurnRed", [] (FakeLufsSource& s) { s.psr = 3.9f; }, true},
                         FigureChange{"PeakMax", [] (FakeLufsSource& s) { s.peakMax = 0.2f; }, true},
                         FigureChange{"AllAbsent",
                                      [] (FakeLufsSource& s) {
                                          // Every figure except psr and plr becomes absent.
                                          s.shortTerm = s.integrated = s.range = s.momentaryMax = s.shortTermMax =
                                              s.peakMax = -100.0f;
                                      },
                                      true}),
        [] (const auto& info) { return std::string (info.param.name); });

    // In the editor's side column above the stereo panel the loudness panel gets about 180 x 240:
    // every figure gets a row of its own there, its value in its colour and clear of its label.
    TEST (LufsMeterPanel, CompactFormAt180x240GivesEachFigureItsOwnRow)
    {
        Driven d;
        // At compactBelowHeightPx the full layout is still used, so the compact form starts below
        // that height.
        d.panel.setSize (300, LufsMeterPanel::compactBelowHeightPx);
        EXPECT_FALSE (d.panel.isCompact()) << "the full layout fits";
        d.panel.setSize (180, 240);
        ASSERT_TRUE (d.panel.isCompact());

        startFigures (d.source); // green, green, strong, orange, red, orange, orange, orange
        const auto image = d.tickAndRender();

        // Rows of 26 px from y 24 beside the bar (x 60 .. 174): a 10 px label line, then the value.
        constexpr int rowsTop = 24, rowPx = 26, labelPx = 10;
        // The 0 entry stands for textStrong, the colour of row 2's value.
        const juce::uint32 colours[]{green, green, 0, orange, red, orange, orange, orange};
        for (int i = 0; i < 8; ++i)
        {
            // Row i starts at 24 + 26i; for example, row 7 starts at 206 and its value band runs
            // from 216 to 232.
            const int top = rowsTop + i * rowPx;
            const juce::Rectangle<int> label (60, top, 114, labelPx), value (60, top + labelPx, 114, rowPx - labelPx);
            const auto colour = colours[i] == 0 ? ThemeColours::textStrong : juce::Colour (colours[i]);
            EXPECT_GE (controltest::countNear (image, colour, 6, value), 8) << "value of row " << i;
            EXPECT_EQ (controltest::countNear (image, colour, 6, label), 0) << "value over the label of row " << i;
            // A background pixel in each label band shows that the label area is not covered by
            // the value.
            EXPECT_GE (controltest::countNear (image, ThemeColours::background, 0, label), 1) << "row " << i;
        }
        // The eight rows end at 232, within a 6 px margin of the 240 px height.
        EXPECT_LE (rowsTop + 8 * rowPx, 240 - 6);
    }

    TEST (LufsMeterPanel, HoverHintLivesWhileThePointerIsOver)
    {
        Driven d;
        HintManager hints;
        d.panel.setHintManager (&hints);
        // The pointer sits at (100, 100) on the panel, clear of the reset button.
        const auto e = controltest::eventAt (d.panel, 100.0f, 100.0f);

        d.panel.mouseEnter (e);
        // Entering the panel makes the hover hint the current one.
        EXPECT_EQ (hints.getCurrentHint().key, juce::String ("HOVER"));
        d.panel.mouseExit (e);
        // Leaving the panel removes the hint, leaving the manager with none.
        EXPECT_EQ (hints.getNumHints(), 0u);
    }
} // namespace

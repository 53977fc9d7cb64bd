/*
 * Tests the stereo metering panel: its goniometer image, its correlation figure and its width per
 * band. Driven stops the panel's timer and calls timerCallback by hand after each pushSamples of
 * one window. Every update is therefore one fixed analysis step, and noiseAt lets signals be
 * replayed exactly. Parameterised suites check the settled figures for mono, inverted and
 * independent signals, band bin ranges including invalid rates, section layouts at three sizes,
 * and where constant signals land in the goniometer. Single tests cover the smoothing rates,
 * non-finite samples, the correlation bar's marker and figure, reference widths, paint coverage,
 * hints and allocation-free ticks.
 */
#include "views/StereoMeteringPanel.h"

#include "../support/AllocationCounter.h"
#include "../ui/ControlTestSupport.h"
#include "ui/ThemeColours.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace
{
    using Generator = std::function<std::pair<float, float> (int index)>;

    // The panel's own window size. Driven's block holds exactly this many samples, so each update
    // brings one whole window.
    constexpr int window = StereoMeteringPanel::windowSizeSamples;
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();

    // A panel whose ticks the test drives; each update brings one whole window of new samples.
    struct Driven
    {
        explicit Driven (int width = 300, int height = 600, float renderScale = 1.0f)
        {
            // With the timer stopped, only the test's calls to tick advance the panel.
            panel.stopTimer();
            panel.setTransform (juce::AffineTransform::scale (renderScale)); // what getRenderScale reads
            panel.setSize (width, height);
            // 48 kHz is the rate assumed by the tone generators and by the band and window
            // expectations below.
            panel.setSampleRate (48000.0);
        }

        // sampleIndex keeps running across updates, so the signal continues from one window into
        // the next. Each update is one push followed by one tick.
        void update (const Generator& generate, int updates = 1)
        {
            for (int u = 0; u < updates; ++u)
            {
                for (int i = 0; i < window; ++i)
                {
                    const auto [l, r] = generate (sampleIndex++);
                    block.setSample (0, i, l);
                    block.setSample (1, i, r);
                }
                panel.pushSamples (block);
                tick();
            }
        }

        // Calls timerCallback through the juce::Timer base, where it is public.
        void tick() { static_cast<juce::Timer&> (panel).timerCallback(); }

        StereoMeteringPanel panel;
        juce::AudioBuffer<float> block{2, window};
        int sampleIndex = 0;
    };

    // Deterministic white noise per sample index, so that generators can be replayed.
    float noiseAt (int index, unsigned salt = 0)
    {
        // A fresh engine is seeded for every sample, so a value depends only on index and salt.
        // The same index with another salt gives an independent channel. The unsigned product
        // wraps modulo 2^32.
        std::mt19937 rng ((unsigned) index * 2654435761u + salt);
        // The values are uniform in [-0.5, 0.5).
        return std::uniform_real_distribution<float> (-0.5f, 0.5f) (rng);
    }

    struct SignalCase
    {
        const char* name;
        Generator generate;
        float correlation, correlationTolerance;
        float width, widthTolerance; // every band; the two lowest have one or two bins and vary more
    };

    void PrintTo (const SignalCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class StereoSignals : public testing::TestWithParam<SignalCase>
    {
    };

    TEST_P (StereoSignals, CorrelationAndBandWidthsSettleAtTheSignalsImage)
    {
        const auto& c = GetParam();
        Driven d;
        // Sixty updates leave 0.85^60 ≈ 6e-5 of the correlation's starting value and 0.8^60 ≈
        // 1.5e-6 of the widths', which fits within the mono tolerances.
        d.update (c.generate, 60);

        EXPECT_NEAR (d.panel.getCorrelation(), c.correlation, c.correlationTolerance) << c.name;
        // Bands 0 and 1 get three times the tolerance, as the SignalCase field comment explains.
        for (int band = 0; band < StereoMeteringPanel::numBands; ++band)
            EXPECT_NEAR (d.panel.getBandWidths()[(size_t) band], c.width,
                         band < 2 ? 3.0f * c.widthTolerance : c.widthTolerance)
                << c.name << ", band " << StereoMeteringPanel::bandCentresHz[(size_t) band] << " Hz";
    }

    INSTANTIATE_TEST_SUITE_P (
        Signals, StereoSignals,
        testing::Values (SignalCase{"Mono",
                                    [] (int i)
                                    {
                                        const float x = noiseAt (i);
                                        return std::pair (x, x);
                                    },
                                    1.0f, 1.0e-4f, 0.0f, 1.0e-6f},
                         SignalCase{"OppositePolarity",
                                    [] (int i)
                                    {
                                        const float x = noiseAt (i);
                                        return std::pair (x, -x);
                                    },
                                    -1.0f, 1.0e-4f, 1.0f, 1.0e-4f},
                         SignalCase{"IndependentNoise", [] (int i) { return std::pair (noiseAt (i), noiseAt (i, 17)); },
                                    0.0f, 0.1f, 0.5f, 0.1f}),
        [] (const auto& info) { return std::string (info.param.name); });

    TEST (StereoMeteringPanel, SmoothingReachesTheSharesOfThePartAfterTwentyUpdates)
    {
        Driven mono, opposite;
        mono.update ([] (int i) { return std::pair (noiseAt (i), noiseAt (i)); }, 20);
        opposite.update ([] (int i) { return std::pair (noiseAt (i), -noiseAt (i)); }, 20);

        // Starting from 0, each update moves the correlation 15 % of the way to its target, so n
        // updates of a steady +1 give 1 - 0.85^n. The widths move 20 % per update, so after 20
        // updates they read 1 - 0.8^20 ≈ 0.9885.
        const float correlationShare = 1.0f - std::pow (0.85f, 20.0f); // about 96 %
        const float widthShare = 1.0f - std::pow (0.8f, 20.0f);
        EXPECT_NEAR (mono.panel.getCorrelation(), correlationShare, 1.0e-5f);
        EXPECT_NEAR (opposite.panel.getCorrelation(), -correlationShare, 1.0e-5f);
        for (int band = 0; band < StereoMeteringPanel::numBands; ++band)
            EXPECT_NEAR (opposite.panel.getBandWidths()[(size_t) band], widthShare, 1.0e-5f) << "band " << band;
    }

    TEST (StereoMeteringPanel, SilenceReadsZeroCorrelation)
    {
        Driven d;
        d.update ([] (int i) { return std::pair (noiseAt (i), noiseAt (i)); }, 5);
        d.update ([] (int) { return std::pair (0.0f, 0.0f); }, 1);
        // Five mono updates give 1 - 0.85^5 ≈ 0.5563. A silent window has a target of 0, so it
        // scales that by 0.85 to about 0.4729.
        EXPECT_NEAR (d.panel.getCorrelation(), 0.85f * (1.0f - std::pow (0.85f, 5.0f)), 1.0e-5f)
            << "a silent window adds 0, it does not hold the last value";
    }

    struct BinCase
    {
        const char* name;
        float centreHz;
        double rateHz;
        int lowest, highest;
        bool empty;
    };

    void PrintTo (const BinCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class BandBins : public testing::TestWithParam<BinCase>
    {
    };

    TEST_P (BandBins, OctaveAroundTheCentre)
    {
        const auto& c = GetParam();
        // The expected bins are the inclusive lowest and highest of the band.
        const auto range = StereoMeteringPanel::bandBins (c.centreHz, c.rateHz);
        EXPECT_EQ (range.isEmpty(), c.empty) << c.name;
        if (!c.empty)
        {
            EXPECT_EQ (range.lowest, c.lowest) << c.name;
            EXPECT_EQ (range.highest, c.highest) << c.name;
        }
    }

    // The highest band at 44.1 kHz stops at bin 512. Zero, negative, NaN and infinite rates each
    // give an empty range.
    INSTANTIATE_TEST_SUITE_P (
        Bands, BandBins,
        testing::Values (BinCase{"Lowest48k", 31.5f, 48000.0, 1, 1, false},
                         BinCase{"Highest48k", 16000.0f, 48000.0, 241, 483, false},
                         BinCase{"OneKilohertz48k", 1000.0f, 48000.0, 15, 30, false},
                         BinCase{"HighestCappedAtNyquist44k1", 16000.0f, 44100.0, 263, 512, false},
                         BinCase{"ZeroRate", 1000.0f, 0.0, 0, 0, true},
                         BinCase{"NegativeRate", 1000.0f, -48000.0, 0, 0, true},
                         BinCase{"NaNRate", 1000.0f, std::numeric_limits<double>::quiet_NaN(), 0, 0, true},
                         BinCase{"InfiniteRate", 1000.0f, std::numeric_limits<double>::infinity(), 0, 0, true}),
        [] (const auto& info) { return std::string (info.param.name); });

    struct LayoutCase
    {
        const char* name;
        int width, height;
        juce::Rectangle<int> goniometerArea, goniometerBounds, correlationArea, widthArea;
    };

    void PrintTo (const LayoutCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class StereoLayout : public testing::TestWithParam<LayoutCase>
    {
    };

    TEST_P (StereoLayout, SectionsAndImageSquare)
    {
        const auto& c = GetParam();
        // The rectangles come straight from layout when the panel is sized; no update is needed.
        Driven d (c.width, c.height);
        EXPECT_EQ (d.panel.getGoniometerArea(), c.goniometerArea);
        EXPECT_EQ (d.panel.getGoniometerBounds(), c.goniometerBounds);
        EXPECT_EQ (d.panel.getCorrelationArea(), c.correlationArea);
        EXPECT_EQ (d.panel.getWidthArea(), c.widthArea);
        // At render scale 1 the image has exactly as many pixels as the bounds are wide.
        EXPECT_EQ (d.panel.getGoniometerImage().getWidth(), c.goniometerBounds.getWidth()) << "render scale 1";

        // A section without room draws with zero sizes instead of failing.
        d.update ([] (int i) { return std::pair (noiseAt (i), noiseAt (i, 3)); });
        // Rendering must go through even when a section has zero size.
        controltest::render (d.panel);
    }

    // Tall: the goniometer takes the top 300 px square, and its image is inset 10 px across and 20
    // px down to 280 px square. The correlation strip is 62 px high, and the width section gets
    // the remaining 600 - 362 = 238 px. Low: a 40 px image centred at x 130. Tiny: the lower
    // sections keep their offsets at zero height.
    INSTANTIATE_TEST_SUITE_P (
        Sizes, StereoLayout,
        testing::Values (
            LayoutCase{
                "Tall300x600", 300, 600, {0, 0, 300, 300}, {10, 20, 280, 280}, {0, 300, 300, 62}, {0, 362, 300, 238}},
            LayoutCase{"Low300x200", 300, 200, {0, 0, 300, 60}, {130, 20, 40, 40}, {0, 60, 300, 62}, {0, 122, 300, 78}},
            LayoutCase{"Tiny10x10", 10, 10, {0, 0, 10, 10}, {0, 15, 10, 10}, {0, 60, 10, 0}, {0, 122, 10, 0}}),
        [] (const auto& info) { return std::string (info.param.name); });

    struct PointCase
    {
        const char* name;
        float left, right;
        int x, y; // in the 280 px image of a 300 x 600 panel: centre 140, reach 0.88 x 140
    };

    void PrintTo (const PointCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class GoniometerPoints : public testing::TestWithParam<PointCase>
    {
    };

    TEST_P (GoniometerPoints, ConstantSignalPaintsOnePointInTheTraceColour)
    {
        const auto& c = GetParam();
        Driven d;
        // One update of a constant pair puts every sample of the window on the same point.
        d.update ([&] (int) { return std::pair (c.left, c.right); });

        const auto& image = d.panel.getGoniometerImage();
        EXPECT_TRUE (controltest::pixelIs (image, c.x, c.y, ThemeColours::primaryTrace, 0)) << c.name;
        // The pixel two steps down and right is still background, so the splat reaches at most one
        // pixel from its centre.
        EXPECT_TRUE (controltest::pixelIs (image, c.x + 2, c.y + 2, ThemeColours::background, 0))
            << c.name << ": the splat is 3 x 3";

        // The fade brings every point back to the background exactly, not a few levels off it.
        d.update ([] (int) { return std::pair (2.0f, -2.0f); }, 60); // far outside the image
        EXPECT_TRUE (controltest::pixelIs (image, c.x, c.y, ThemeColours::background, 0)) << c.name;
    }

    // With centre 140 and reach 123.2, x = 140 - 123.2 × (L - R) / 2 and y = 140 - 123.2 × (L + R)
    // / 2. Mono 0.5 gives y ≈ 78.4 → 78, and left-only 0.5 gives 140 - 30.8 ≈ 109 on both axes.
    // NaN and infinity land on the centre.
    INSTANTIATE_TEST_SUITE_P (Points, GoniometerPoints,
                              testing::Values (PointCase{"MonoPositiveAbove", 0.5f, 0.5f, 140, 78},
                                               PointCase{"MonoNegativeBelow", -0.5f, -0.5f, 140, 202},
                                               PointCase{"OppositeOnTheHorizontalAxis", 0.5f, -0.5f, 78, 140},
                                               PointCase{"LeftOnlyLeansTowardL", 0.5f, 0.0f, 109, 109},
                                               PointCase{"NaNCountsAsSilence", nan, nan, 140, 140},
                                               PointCase{"InfinityCountsAsSilence", inf, -inf, 140, 140}),
                              [] (const auto& info) { return std::string (info.param.name); });

    TEST (StereoMeteringPanel, NonFiniteSamplesNeverStickInTheFigures)
    {
        Driven d;
        // Mono noise with NaN and infinities in the left channel only.
        d.update (
            [] (int i)
            {
                const float x = noiseAt (i);
                // NaN and both infinities appear in the left channel only, at different spacings,
                // and the right channel stays clean. Three all-NaN windows follow.
                const float bad = i % 97 == 0 ? nan : i % 89 == 0 ? inf : i % 83 == 0 ? -inf : x;
                return std::pair (bad, x);
            },
            10);
        d.update ([] (int) { return std::pair (nan, nan); }, 3);

        EXPECT_TRUE (std::isfinite (d.panel.getCorrelation()));
        for (auto w : d.panel.getBandWidths())
            EXPECT_TRUE (std::isfinite (w));

        // Sixty clean mono updates must bring the figures back to 1 and 0, so no non-finite value
        // stays in the smoothed state.
        d.update ([] (int i) { return std::pair (noiseAt (i), noiseAt (i)); }, 60);
        EXPECT_NEAR (d.panel.getCorrelation(), 1.0f, 1.0e-3f) << "clean mono afterwards";
        for (auto w : d.panel.getBandWidths())
            EXPECT_NEAR (w, 0.0f, 1.0e-3f);
    }

    TEST (StereoMeteringPanel, RenderShowsFullWidthBarsAndTheGoniometerPoint)
    {
        Driven d;
        d.update ([] (int i) { return std::pair (noiseAt (i), -noiseAt (i)); }, 60);
        auto image = controltest::render (d.panel);

        // Band 0 is full after many opposite-polarity updates: its cap at the top of the bars.
        const auto cap =
            ThemeColours::primaryTrace.interpolatedWith (ThemeColours::secondaryTrace, d.panel.getBandWidths()[0]);
        EXPECT_TRUE (controltest::pixelIs (image, 18, 382, cap, 2));
        // The divider lines under the goniometer and the correlation sections.
        EXPECT_TRUE (controltest::pixelIs (image, 150, 300, ThemeColours::border, 1));
        EXPECT_TRUE (controltest::pixelIs (image, 150, 362, ThemeColours::border, 1));

        // A mono point at image (140, 78) shows at the bounds' origin (10, 20).
        d.update ([] (int) { return std::pair (0.5f, 0.5f); });
        image = controltest::render (d.panel);
        // Beside the vertical grid line at x 150, which is drawn over the point.
        EXPECT_TRUE (controltest::pixelIs (image, 149, 98, ThemeColours::primaryTrace, 3));
    }

    // Two 750 Hz tones (16 periods per window) whose phase difference gives the correlation c.
    Generator tonesCorrelatedBy (double c)
    {
        // Two equal sines a phase φ apart have correlation cos φ, so φ = acos(c). For example, c =
        // 0.5 gives π/3, and c = -1 gives π.
        const double phase = std::acos (c);
        return [phase] (int i)
        {
            const double a = 2.0 * juce::MathConstants<double>::pi * 750.0 * i / 48000.0;
            return std::pair ((float) std::sin (a), (float) std::sin (a + phase));
        };
    }

    // How far a pixel has gone from one colour towards another, 0 to 1.
    float towards (juce::Colour pixel, juce::Colour from, juce::Colour to)
    {
        const float d[]{(float) to.getRed() - from.getRed(), (float) to.getGreen() - from.getGreen(),
                        (float) to.getBlue() - from.getBlue()};
        const float p[]{(float) pixel.getRed() - from.getRed(), (float) pixel.getGreen() - from.getGreen(),
                        (float) pixel.getBlue() - from.getBlue()};
        const float length = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        return length > 0.0f ? (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / length : 0.0f;
    }

    // On the side column's 180 px panel the figure's chip once hid the marker and the centre line
    // for correlations between about -0.2 and 0.2. At every value both must show over the whole
    // bar, and neither may run through the figure.
    TEST (StereoMeteringPanel, CorrelationMarkerAndCentreLineStayVisibleBesideTheFigure)
    {
        // The values span both signs, with fine steps near zero, where the figure sits closest to
        // the centre line.
        for (const double c : {-1.0, -0.75, -0.5, -0.3, -0.2, -0.11, -0.05, 0.0, 0.05, 0.11, 0.2, 0.3, 0.5, 0.75, 1.0})
        {
            Driven d (180, 500);
            d.update (tonesCorrelatedBy (c), 80);
            ASSERT_NEAR (d.panel.getCorrelation(), c, 0.005) << c;
            const auto image = controltest::render (d.panel);

            const auto bar = d.panel.getCorrelationBar();
            const auto background = ThemeColours::background;
            // Non-negative correlations are marked in the primary trace colour, and negative ones
            // in a fixed red.
            const auto markerColour = c >= 0.0 ? ThemeColours::primaryTrace : juce::Colour (0xffcc4444);
            // Maps -1 to 1 onto the bar's left and right edges; c = 0.5 on a bar at x 10 that is
            // 160 wide gives 130. The 1 px line then spans 129.5 to 130.5, and floor(129.5) = 129
            // is the first of the two columns it half covers.
            const float markerX = bar.getX() + (d.panel.getCorrelation() + 1.0f) * 0.5f * bar.getWidth();
            const int markerColumn = (int) std::floor (markerX - 0.5f),
                      centreColumn = juce::roundToInt (bar.getCentreX());
            int figureLeft = INT_MAX, figureRight = INT_MIN;

            for (int y = (int) bar.getY(); y < (int) bar.getBottom(); ++y)
            {
                // Close to zero the marker lies on the centre line, so it is not checked
                // separately there.
                if (std::abs (c) > 0.01)
                {
                    // The 1 px marker falls on one column, or half on each of two.
                    const float shown =
                        std::max (towards (image.getPixelAt (markerColumn, y), background, markerColour),
                                  towards (image.getPixelAt (markerColumn + 1, y), background, markerColour));
                    EXPECT_GT (shown, 0.45f) << "marker hidden at c " << c << ", row " << y;
                }
                EXPECT_GT (towards (image.getPixelAt (centreColumn, y), background, ThemeColours::textDim), 0.9f)
                    << "centre line hidden at c " << c << ", row " << y;

                // Strongly text-coloured pixels clear of the centre line and the marker are
                // counted as the figure, and their leftmost and rightmost columns give its extent.
                for (int x = (int) bar.getX(); x < (int) bar.getRight(); ++x)
                    if (towards (image.getPixelAt (x, y), background, ThemeColours::text) > 0.6f &&
                        std::abs (x - centreColumn) > 1 && std::abs (x - markerColumn) > 2)
                    {
                        figureLeft = std::min (figureLeft, x);
                        figureRight = std::max (figureRight, x);
                    }
            }

            ASSERT_LT (figureLeft, figureRight) << "the figure is printed, c " << c;
            // Both lines must keep at least one column of space from the figure on either side.
            EXPECT_TRUE (centreColumn < figureLeft - 1 || centreColumn > figureRight + 1) << c;
            if (std::abs (c) > 0.01)
                EXPECT_TRUE (markerColumn + 1 < figureLeft - 1 || markerColumn > figureRight + 1)
                    << "the marker runs through the figure at c " << c;
        }
    }

    // A correlation just below zero (uncorrelated noise wavers there) once printed "-0.00".
    TEST (StereoMeteringPanel, CorrelationFigureNeverReadsMinusZero)
    {
        const struct
        {
            double correlation;
            const char* text;
        } cases[]{{-0.001, "0.00"}, {0.001, "0.00"}, {-0.5, "-0.50"}, {0.3, "0.30"}};

        for (const auto& c : cases)
        {
            Driven d (180, 500);
            d.update (tonesCorrelatedBy (c.correlation), 80);
            // A tolerance of 0.0005 makes sure the -0.001 case really arrives below zero.
            ASSERT_NEAR (d.panel.getCorrelation(), c.correlation, 0.0005) << c.correlation;
            EXPECT_EQ (d.panel.getCorrelationText(), juce::String (c.text)) << c.correlation;
        }
    }

    // Identical channels have no side at all: every band reads exactly 0, also where the band's mid
    // energy is only a sine's leakage (once the top band stood at 0.02 to 0.03 then).
    TEST (StereoMeteringPanel, MonoSignalsHaveNoWidthInAnyBand)
    {
        const auto monoSine = [] (double hz)
        {
            // -18 dBFS is an amplitude of 10^(-18/20) ≈ 0.126.
            const float level = std::pow (10.0f, -18.0f / 20.0f);
            return Generator (
                [hz, level] (int i)
                {
                    const auto x = level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / 48000.0);
                    return std::pair (x, x);
                });
        };
        const std::pair<const char*, Generator> cases[]{
            {"100 Hz", monoSine (100.0)},
            {"1 kHz", monoSine (1000.0)},
            {"6 kHz", monoSine (6000.0)},
            {"15 kHz", monoSine (15000.0)},
            {"noise", [] (int i) { return std::pair (noiseAt (i), noiseAt (i)); }}};

        for (const auto& [name, generate] : cases)
        {
            Driven d;
            d.update (generate, 20);
            for (int band = 0; band < StereoMeteringPanel::numBands; ++band)
                EXPECT_EQ (d.panel.getBandWidths()[(size_t) band], 0.0f)
                    << name << ", band " << StereoMeteringPanel::bandCentresHz[(size_t) band] << " Hz";
        }
    }

    // Signals with width read what they read before mid and side had transforms of their own
    // (the figures of the packed transform, after 12 updates).
    TEST (StereoMeteringPanel, DecorrelatedSignalsKeepTheirBandWidths)
    {
        struct Case
        {
            const char* name;
            Generator generate;
            // One expected width per band, each checked to within 1e-5 after 12 updates.
            std::array<float, StereoMeteringPanel::numBands> widths;
        } cases[]{
            {"independent noise",
             [] (int i) { return std::pair (noiseAt (i), noiseAt (i, 17)); },
             {0.312360674f, 0.342815042f, 0.46726048f, 0.579620957f, 0.442425489f, 0.455518067f, 0.437714249f,
              0.448958218f, 0.482874453f, 0.476826042f}},
            {"1 kHz one radian apart over noise",
             [] (int i)
             {
                 const double a = 2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0;
                 return std::pair ((float) (0.3 * std::sin (a)) + 0.05f * noiseAt (i, 3),
                                   (float) (0.3 * std::sin (a + 1.0)) + 0.05f * noiseAt (i, 5));
             },
             {0.646363854f, 0.420520186f, 0.392243326f, 0.618935883f, 0.535029292f, 0.214587778f, 0.425874144f,
              0.460404307f, 0.44820556f, 0.474981785f}},
        };

        for (const auto& c : cases)
        {
            Driven d;
            d.update (c.generate, 12);
            for (int band = 0; band < StereoMeteringPanel::numBands; ++band)
                EXPECT_NEAR (d.panel.getBandWidths()[(size_t) band], c.widths[(size_t) band], 1.0e-5f)
                    << c.name << ", band " << band;
        }
    }

    class GoniometerPaint : public testing::TestWithParam<float>
    {
    };

    // Paint copies the image only where points may be and fills the rest; no point may be lost.
    TEST_P (GoniometerPaint, EveryPointOfTheImageReachesTheScreen)
    {
        const float scale = GetParam();
        // Driven's transform sets the render scale that the panel reads.
        Driven d (300, 600, scale);
        d.update ([] (int i) { return std::pair (0.5f + 0.1f * noiseAt (i), 0.1f * noiseAt (i, 4)); }, 3);

        // A cleared screen image at scale times the component's size. The graphics context gets
        // the same scale, so a component pixel at (x, y) lands at (x, y) × scale.
        juce::Image screen (juce::Image::ARGB, juce::roundToInt (300 * scale), juce::roundToInt (600 * scale), true);
        {
            juce::Graphics g (screen);
            g.addTransform (juce::AffineTransform::scale (scale));
            d.panel.paintEntireComponent (g, true);
        }

        const auto& image = d.panel.getGoniometerImage();
        // The image is the 280 px bounds multiplied by the scale.
        ASSERT_EQ (image.getWidth(), juce::roundToInt (280 * scale));
        const int originX = juce::roundToInt (10 * scale), originY = juce::roundToInt (20 * scale);
        int points = 0, lost = 0;

        // Every pixel of the image that is not background must show on screen as something other
        // than background.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) != ThemeColours::background)
                {
                    ++points;
                    lost += screen.getPixelAt (originX + x, originY + y) == ThemeColours::background ? 1 : 0;
                }

        // More than 100 points, so a lost-free result actually covers some points.
        EXPECT_GT (points, 100);
        EXPECT_EQ (lost, 0) << "image pixels painted over with the background";
    }

    INSTANTIATE_TEST_SUITE_P (Scales, GoniometerPaint, testing::Values (1.0f, 2.0f),
                              [] (const auto& info) { return "Scale" + std::to_string ((int) info.param); });

    TEST (StereoMeteringPanel, HoverHintLivesWhileThePointerIsOver)
    {
        Driven d;
        HintManager hints;
        d.panel.setHintManager (&hints);
        const auto e = controltest::eventAt (d.panel, 100.0f, 100.0f);

        // Entering the panel shows the hint keyed "DRAG". Leaving it removes every hint, not only
        // that one.
        d.panel.mouseEnter (e);
        EXPECT_EQ (hints.getCurrentHint().key, juce::String ("DRAG"));
        d.panel.mouseExit (e);
        EXPECT_EQ (hints.getNumHints(), 0u);
    }

    TEST (StereoMeteringPanel, TickAllocatesNothingOnceSized)
    {
        // Counting allocations needs a sanitizer runtime, so the test is skipped without one.
        if (!allocationcount::isAvailable())
            GTEST_SKIP() << "needs the address or thread sanitizer runtime";

        Driven d;
        const Generator noise = [] (int i) { return std::pair (noiseAt (i), noiseAt (i, 5)); };
        // Two updates run first, so any allocation made on first use happens before counting
        // begins.
        d.update (noise, 2);

        // The block is filled before counting; only the push and the tick are counted.
        for (int i = 0; i < window; ++i)
        {
            d.block.setSample (0, i, noiseAt (i));
            d.block.setSample (1, i, -noiseAt (i, 9));
        }

        // Counts only the allocations made while the counter exists: five pushes and five ticks.
        allocationcount::CountAllocations counter;
        for (int u = 0; u < 5; ++u)
        {
            d.panel.pushSamples (d.block);
            d.tick();
        }
        EXPECT_EQ (counter.allocations(), 0);
    }
} // namespace

/*
 * Tests SpectrumEngine on its own. It covers the levels of bin-centred sines in each channel mode,
 * the transient/tonal split over frames, and reading a circular window from its oldest sample. It
 * also covers slope weights, decay ballistics, silence and broken input reading as the floor,
 * smoothing mode changes, and the limits on FFT order and overlap. The fixture prepares an
 * 8192-point engine at 64 kHz with decay 0. Each frame call passes left and right windows and a
 * start index to processFrame, which updates the primary and secondary dB vectors in place. Tests
 * set public fields such as channelMode, decay and slopeDbPerOctave directly, and call
 * updateSlopeWeights when the weights must follow.
 */
#include "views/SpectrumEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // 64 kHz over 8192 points puts bins exactly on 1 kHz (128), 2 kHz (256) and 500 Hz (64).
    constexpr double sampleRate = 64000.0;
    constexpr int order = 13;
    constexpr int size = 1 << order;
    // Gives 4097 bins, from DC up to and including Nyquist.
    constexpr int bins = size / 2 + 1;
    constexpr float floorDb = -150.0f;
    // 10^(-6/20) ≈ 0.501. A bin-centred sine of this peak amplitude is expected to read -6 dB, so
    // a full-scale sine reads 0 dB.
    const float minus6DbAmplitude = std::pow (10.0f, -6.0f / 20.0f);
    const float minus12DbAmplitude = std::pow (10.0f, -12.0f / 20.0f);

    // The sine makes exactly `bin` cycles per window, so it repeats cleanly inside the window. At
    // 64 kHz it sits at bin × 7.8125 Hz; for example, bin 300 is 2343.75 Hz. A negative amplitude
    // gives the inverted copy.
    std::vector<float> sineAtBin (int bin, float amplitude)
    {
        std::vector<float> samples ((size_t) size);
        for (int i = 0; i < size; ++i)
            samples[(size_t) i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * bin * i / size);
        return samples;
    }

    class SpectrumEngineTest : public ::testing::Test
    {
    protected:
        // With decay 0, each frame's reading replaces the last one, so single-frame levels can be
        // read directly.
        SpectrumEngineTest()
        {
            engine.prepare (order, floorDb);
            engine.setSampleRate (sampleRate);
            engine.decay = 0.0f;
        }

        void frame (const std::vector<float>& left, const std::vector<float>& right, int start = 0)
        {
            engine.processFrame (left, right, start, primary, secondary);
        }

        SpectrumEngine engine;
        // Both traces start on the floor, as after a reset.
        std::vector<float> primary = std::vector<float> ((size_t) bins, floorDb);
        std::vector<float> secondary = std::vector<float> ((size_t) bins, floorDb);
        const std::vector<float> silence = std::vector<float> ((size_t) size, 0.0f);
    };

    struct LevelCase
    {
        const char* name;
        int channelMode;
        float leftAmplitude, rightAmplitude; // right < 0: inverted copy of left
        float primaryDb, secondaryDb;        // at the sine's bin
    };

    TEST_F (SpectrumEngineTest, BinCentredSineReadsItsLevelInEveryMode)
    {
        // The first frame after prepare splits 85 % transient and 15 % tonal. The transient reads
        // -6 + 20·log10(0.85) ≈ -7.41 dB and the tonal part reads ≈ -22.48 dB.
        const float transientDb = -6.0f + 20.0f * std::log10 (0.85f); // first frame after prepare
        const float tonalDb = -6.0f + 20.0f * std::log10 (0.15f);
        const LevelCase cases[] = {
            {"M/S, mono sine is all mid", 0, minus6DbAmplitude, minus6DbAmplitude, -6.0f, floorDb},
            {"M/S, inverted sine is all side", 0, minus6DbAmplitude, -minus6DbAmplitude, floorDb, -6.0f},
            {"L/R, each channel on its trace", 1, minus6DbAmplitude, minus12DbAmplitude, -6.0f, -12.0f},
            {"TRN, first frame 85 % transient", 2, minus6DbAmplitude, minus6DbAmplitude, transientDb, tonalDb},
        };
        const int bin = 300;

        for (const auto& c : cases)
        {
            engine.channelMode = c.channelMode;
            // prepare clears the tonal state, and the refills below clear the traces, so no case
            // inherits the previous one's levels.
            engine.prepare (order, floorDb); // fresh tonal state
            std::fill (primary.begin(), primary.end(), floorDb);
            std::fill (secondary.begin(), secondary.end(), floorDb);

            frame (sineAtBin (bin, c.leftAmplitude), sineAtBin (bin, c.rightAmplitude));

            EXPECT_NEAR (primary[bin], c.primaryDb, 0.1f) << c.name;
            EXPECT_NEAR (secondary[bin], c.secondaryDb, 0.1f) << c.name;
        }
    }

    TEST_F (SpectrumEngineTest, TransientTonalSplitFollowsASteadySineFrameByFrame)
    {
        engine.channelMode = 2;
        const auto sine = sineAtBin (300, minus6DbAmplitude);
        float tonalShare = 0.0f;

        for (int n = 1; n <= 4; ++n)
        {
            frame (sine, sine);
            // The tonal share follows t = 0.15 + 0.85·t: 0.15, 0.2775, 0.386, 0.478 over four
            // frames. The transient trace gets 1 − t.
            tonalShare = 0.15f + 0.85f * tonalShare;
            EXPECT_NEAR (primary[300], -6.0f + 20.0f * std::log10 (1.0f - tonalShare), 0.1f) << "frame " << n;
            EXPECT_NEAR (secondary[300], -6.0f + 20.0f * std::log10 (tonalShare), 0.1f) << "frame " << n;
        }
    }

    // When a tone stops, its tonal part outlasts the signal; the transient part is what the frame
    // holds beyond it, never the shortfall (an absolute value would flash a false transient).
    TEST_F (SpectrumEngineTest, TransientPartStaysOnTheFloorWhenAToneStops)
    {
        engine.channelMode = 2;
        const auto sine = sineAtBin (300, minus6DbAmplitude);
        float tonalShare = 0.0f;

        for (int n = 0; n < 20; ++n)
        {
            frame (sine, sine);
            tonalShare = 0.15f + 0.85f * tonalShare;
        }

        // After 20 frames the tonal share is 1 − 0.85^20 ≈ 0.961. On the silent frame the tonal
        // part falls to 0.85 of that, while the transient reads exactly the floor.
        frame (silence, silence);
        EXPECT_NEAR (primary[300], floorDb, 1e-3f) << "no transient in the silence after the tone";
        EXPECT_NEAR (secondary[300], -6.0f + 20.0f * std::log10 (0.85f * tonalShare), 0.1f) << "the tonal part decays";
    }

    TEST_F (SpectrumEngineTest, CircularWindowIsReadFromItsOldestSample)
    {
        const auto left = sineAtBin (77, 0.3f), right = sineAtBin (501, 0.2f);
        frame (left, right);
        const auto expectedPrimary = primary, expectedSecondary = secondary;

        // The same frame stored in a window whose oldest sample sits at 3000.
        std::vector<float> rotatedLeft ((size_t) size), rotatedRight ((size_t) size);
        // Sample j of the frame is stored at (3000 + j) mod 8192; for example, j = 5192 lands at
        // index 0. Start 3000 must then give bit-identical spectra, checked with EXPECT_EQ and not
        // with a tolerance.
        for (int j = 0; j < size; ++j)
        {
            rotatedLeft[(size_t) ((3000 + j) % size)] = left[(size_t) j];
            rotatedRight[(size_t) ((3000 + j) % size)] = right[(size_t) j];
        }
        std::fill (primary.begin(), primary.end(), floorDb);
        std::fill (secondary.begin(), secondary.end(), floorDb);
        frame (rotatedLeft, rotatedRight, 3000);

        EXPECT_EQ (primary, expectedPrimary);
        EXPECT_EQ (secondary, expectedSecondary);
    }

    struct SlopeCase
    {
        const char* name;
        float slope;
        int bin;
        float expectedDb;
    };

    TEST_F (SpectrumEngineTest, SlopeWeightsTiltAroundOneKilohertz)
    {
        // Bins are 7.8125 Hz apart, so bin 128 is the 1 kHz pivot. Bins 256 and 64 are one octave
        // up and down (±3 dB), and bin 512 is two octaves up (2 × −4.5 = −9). Bin 4 is 31.25 Hz,
        // five octaves down (5 × −9 = −45). DC keeps a weight of 1, and a slope under 0.001 is
        // flat even at bin 4096.
        const SlopeCase cases[] = {
            {"+3 at 2 kHz", 3.0f, 256, 3.0f},
            {"+3 at 500 Hz", 3.0f, 64, -3.0f},
            {"+3 at the pivot", 3.0f, 128, 0.0f},
            {"+3 leaves DC", 3.0f, 0, 0.0f},
            {"-4.5 at 4 kHz", -4.5f, 512, -9.0f},
            {"+9 at 31.25 Hz", 9.0f, 4, -45.0f},
            {"below 0.001 is flat", 0.0009f, 4096, 0.0f},
        };

        for (const auto& c : cases)
        {
            engine.slopeDbPerOctave = c.slope;
            engine.updateSlopeWeights();
            ASSERT_EQ (engine.getSlopeWeights().size(), (size_t) bins) << c.name;
            EXPECT_NEAR (20.0f * std::log10 (engine.getSlopeWeights()[(size_t) c.bin]), c.expectedDb, 1e-3f) << c.name;
        }

        engine.slopeDbPerOctave = 3.0f;
        engine.updateSlopeWeights();
        engine.channelMode = 1;
        // In mode 1, left goes to primary and right to secondary. So the −6 dB sine at 2 kHz reads
        // −6 + 3 and the one at 500 Hz reads −6 − 3.
        frame (sineAtBin (256, minus6DbAmplitude), sineAtBin (64, minus6DbAmplitude));
        EXPECT_NEAR (primary[256], -3.0f, 0.1f) << "weights reach the spectrum";
        EXPECT_NEAR (secondary[64], -9.0f, 0.1f) << "weights reach the spectrum";
    }

    struct BallisticsCase
    {
        const char* name;
        float decay;
        float previousDb;
        float expectedDb;
    };

    // Silence reads exactly the floor, so the rise over the previous value is exact.
    TEST_F (SpectrumEngineTest, BallisticsRiseAtOnceAboveHalfADecibelAndDecayOtherwise)
    {
        // Silence then reads exactly −90, so each previous value sets a known rise or fall.
        engine.floorDb = -90.0f;
        // Worked numbers: a 0.5 dB rise with decay 0.5 gives 0.5·(−90.5) + 0.5·(−90) = −90.25,
        // while 0.51 jumps straight to −90. Decay 0.95 from −10 gives −10 + 0.05·(−90 + 10) = −14.
        // Decay 1 keeps the old value for falls and for rises up to 0.5 dB.
        const BallisticsCase cases[] = {
            {"rise of exactly 0.5 dB is smoothed", 0.5f, -90.5f, -90.25f},
            {"rise of 0.51 dB shows at once", 0.5f, -90.51f, -90.0f},
            {"decay 0 replaces a higher value", 0.0f, -20.0f, -90.0f},
            {"decay 1 never falls", 1.0f, -20.0f, -20.0f},
            {"decay 1 hides a 0.5 dB rise", 1.0f, -90.5f, -90.5f},
            {"decay 0.95 falls by 5 % of the gap", 0.95f, -10.0f, -14.0f},
        };

        for (const auto& c : cases)
        {
            engine.decay = c.decay;
            for (int mode = 0; mode <= 2; ++mode)
            {
                engine.channelMode = mode;
                std::fill (primary.begin(), primary.end(), c.previousDb);
                std::fill (secondary.begin(), secondary.end(), c.previousDb);
                frame (silence, silence);

                // Every 97th bin is checked, in every mode, on both traces.
                for (int k = 0; k < bins; k += 97)
                {
                    ASSERT_NEAR (primary[(size_t) k], c.expectedDb, 1e-4f)
                        << c.name << ", mode " << mode << ", bin " << k;
                    ASSERT_NEAR (secondary[(size_t) k], c.expectedDb, 1e-4f)
                        << c.name << ", mode " << mode << ", bin " << k;
                }
            }
        }
    }

    TEST_F (SpectrumEngineTest, SilenceSitsExactlyOnTheFloorInEveryMode)
    {
        // Decay, a 4.5 dB/octave slope and 1/3-octave smoothing are all active. Silence must still
        // sit on the floor in all three modes, so none of them shifts the floor.
        engine.decay = 0.95f;
        engine.slopeDbPerOctave = 4.5f;
        engine.updateSlopeWeights();
        engine.setSmoothingMode (1);

        for (int mode = 0; mode <= 2; ++mode)
        {
            engine.channelMode = mode;
            frame (silence, silence);
            for (int k = 0; k < bins; ++k)
            {
                ASSERT_NEAR (primary[(size_t) k], floorDb, 1e-3f) << "mode " << mode << ", bin " << k;
                ASSERT_NEAR (secondary[(size_t) k], floorDb, 1e-3f) << "mode " << mode << ", bin " << k;
            }
        }
    }

    // A NaN would otherwise enter the ballistics and never leave: no rise exceeds it and every
    // decay step keeps it.
    TEST_F (SpectrumEngineTest, BrokenInputReadsAsTheFloorAndDoesNotStick)
    {
        engine.decay = 0.95f;
        engine.channelMode = 1;
        auto broken = sineAtBin (300, minus6DbAmplitude);
        broken[100] = std::numeric_limits<float>::quiet_NaN();
        broken[200] = std::numeric_limits<float>::infinity();

        // A single NaN and a single infinity put every bin of the frame on the floor. The next
        // clean frame then rises straight to −6 dB, so nothing non-finite is left in the traces.
        frame (broken, broken);
        for (int k = 0; k < bins; ++k)
            ASSERT_NEAR (primary[(size_t) k], floorDb, 1e-3f) << "bin " << k;

        const auto sine = sineAtBin (300, minus6DbAmplitude);
        frame (sine, sine);
        EXPECT_NEAR (primary[300], -6.0f, 0.1f) << "the next clean frame rises at once";
    }

    TEST_F (SpectrumEngineTest, NewSmoothingModeAppliesToTheNextFrame)
    {
        const auto sine = sineAtBin (256, minus6DbAmplitude);
        engine.channelMode = 1;
        frame (sine, sine);
        EXPECT_NEAR (primary[256], -6.0f, 0.1f) << "off: the peak stands alone";

        // Mode 1 averages bin 276 over bins 245..309 (309 / 245 ≈ 1.26, about a third of an
        // octave). This pulls bin 256's lone peak below −40 dB on the very next frame.
        engine.setSmoothingMode (1);
        frame (sine, sine);
        EXPECT_LT (primary[256], -40.0f) << "1/3 octave: the peak is averaged with the bins around it";
        EXPECT_EQ (engine.getRanges()[276], (ISmoothingStrategy::BinRange{245, 309}));

        // An unknown mode is stored and read back, but the ranges stay those of mode 1.
        engine.setSmoothingMode (7); // stored, strategy kept
        EXPECT_EQ (engine.getSmoothingMode(), 7);
        EXPECT_EQ (engine.getRanges()[276], (ISmoothingStrategy::BinRange{245, 309}));
    }

    struct OrderCase
    {
        const char* name;
        int requested;
        int applied;
    };

    // An order from an edited settings file or a state blob must never size the FFT unchecked.
    TEST_F (SpectrumEngineTest, FftOrderIsLimitedToElevenToThirteen)
    {
        // limitFftOrder clamps to 11..13. prepare with the raw request must size the order, the
        // FFT, the bins, the window, the slope weights and the ranges by the clamped value.
        const OrderCase cases[] = {
            {"2048 points", 11, 11}, {"4096 points", 12, 12}, {"8192 points", 13, 13}, {"above", 14, 13},
            {"far above", 30, 13},   {"below", 10, 11},       {"zero", 0, 11},         {"negative", -3, 11},
        };

        for (const auto& c : cases)
        {
            EXPECT_EQ (SpectrumEngine::limitFftOrder (c.requested), c.applied) << c.name;

            engine.prepare (c.requested, floorDb);
            const int n = 1 << c.applied;
            EXPECT_EQ (engine.getFftOrder(), c.applied) << c.name;
            EXPECT_EQ (engine.getFftSize(), n) << c.name;
            EXPECT_EQ (engine.getNumBins(), n / 2 + 1) << c.name;
            EXPECT_EQ (engine.getWindow().size(), (size_t) n) << c.name;
            EXPECT_EQ (engine.getSlopeWeights().size(), (size_t) (n / 2 + 1)) << c.name;
            EXPECT_EQ (engine.getRanges().size(), (size_t) (n / 2 + 1)) << c.name;

            // A constant 0.25 in every sample is expected to read 20·log10(0.5) ≈ −6.02 dB at DC.
            std::vector<float> window ((size_t) n, 0.25f), p ((size_t) (n / 2 + 1), floorDb), s = p;
            engine.processFrame (window, window, 0, p, s);
            // DC is not folded with a negative frequency, so a constant 0.25 reads as 0.5 would.
            EXPECT_NEAR (p[0], 20.0f * std::log10 (0.5f), 0.1f) << c.name << ": DC of a constant";
        }
    }

    TEST_F (SpectrumEngineTest, MismatchedSizesLeaveTheSpectraAlone)
    {
        // A window half the expected size is ignored, so the primary trace stays exactly on the
        // floor.
        std::vector<float> shortWindow ((size_t) size / 2, 0.5f);
        frame (shortWindow, shortWindow);
        EXPECT_EQ (primary, std::vector<float> ((size_t) bins, floorDb));
    }

    TEST (SpectrumEngine, WindowIsPeriodicBlackmanHarris)
    {
        // A default-constructed engine already has an 8192-point window. With N as the divisor,
        // w[4096] is the peak of 1 and w[1] equals w[8191].
        SpectrumEngine engine;
        const auto& w = engine.getWindow();
        ASSERT_EQ (w.size(), 8192u);
        EXPECT_NEAR (w[0], 0.00006f, 1e-6f);
        EXPECT_NEAR (w[4096], 1.0f, 1e-6f) << "peak in the middle, as the divisor is N";
        EXPECT_NEAR (w[1], w[8191], 1e-6f) << "periodic: symmetric around N/2, not (N-1)/2";
    }

    struct OverlapCase
    {
        const char* name;
        int requested;
        int overlap;
        int hop; // at 8192 points
    };

    TEST (SpectrumEngine, OverlapMapsToTwoToEightAndAHop)
    {
        // limitOverlap clamps to 2..8, and hopSizeFor truncates the division: 8192 / 3 = 2730.67
        // becomes 2730, and 8192 / 8 = 1024.
        const OverlapCase cases[] = {
            {"0 behaves as 2", 0, 2, 4096},
            {"1 behaves as 2", 1, 2, 4096},
            {"3 truncates", 3, 3, 2730},
            {"default 4", 4, 4, 2048},
            {"8", 8, 8, 1024},
            {"9 behaves as 8", 9, 8, 1024},
            {"16 behaves as 8", 16, 8, 1024},
        };

        for (const auto& c : cases)
        {
            const int overlap = SpectrumEngine::limitOverlap (c.requested);
            EXPECT_EQ (overlap, c.overlap) << c.name;
            EXPECT_EQ (SpectrumEngine::hopSizeFor (8192, overlap), c.hop) << c.name;
        }
        // 1 / 8 truncates to 0, so the hop is raised to one sample.
        EXPECT_EQ (SpectrumEngine::hopSizeFor (1, 8), 1) << "at least one sample";
    }
} // namespace

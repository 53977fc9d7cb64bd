#include "engine/LoudnessMeter.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
    constexpr float floorDb = LoudnessMeter::floorDb;
    constexpr float unchecked = std::numeric_limits<float>::quiet_NaN();

    float dbToGain (double db)
    {
        return (float) std::pow (10.0, db / 20.0);
    }

    // 100 ms of a unit 1 kHz sine: a whole number of periods at 48 and 44.1 kHz, so copies join
    // without a phase jump.
    std::vector<float> unitSineBlock (double sampleRate)
    {
        std::vector<float> block ((size_t) juce::roundToInt (sampleRate / 10.0));
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) i / sampleRate);
        return block;
    }

    // Feeds `seconds` of the unit block at `gainDb`, the same on `numChannels` channels.
    void feedSine (LoudnessMeter& meter, const std::vector<float>& unit, double gainDb, double seconds,
                   int numChannels = 2)
    {
        const int blocksPerCall = 10;
        const int unitLength = (int) unit.size();
        const float gain = dbToGain (gainDb);
        juce::AudioBuffer<float> buffer (numChannels, unitLength * blocksPerCall);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int b = 0; b < blocksPerCall; ++b)
                for (int i = 0; i < unitLength; ++i)
                    buffer.setSample (ch, b * unitLength + i, unit[(size_t) i] * gain);

        auto blocksLeft = juce::roundToInt (seconds * 10.0);
        while (blocksLeft > 0)
        {
            const int blocks = std::min (blocksLeft, blocksPerCall);
            meter.process (
                juce::AudioBuffer<float> (buffer.getArrayOfWritePointers(), numChannels, blocks * unitLength));
            blocksLeft -= blocks;
        }
    }

    void feedConstant (LoudnessMeter& meter, double sampleRate, float value, double seconds)
    {
        juce::AudioBuffer<float> buffer (2, juce::roundToInt (sampleRate));
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, buffer.getNumSamples());
        for (int s = 0; s < juce::roundToInt (seconds); ++s)
            meter.process (buffer);
    }

    struct Snapshot
    {
        float momentary, shortTerm, integrated, range, psr, plr, momentaryMax, shortTermMax, peakMax, peakDb;

        explicit Snapshot (const LoudnessMeter& m)
            : momentary (m.getMomentaryLufs())
            , shortTerm (m.getShortTermLufs())
            , integrated (m.getIntegratedLufs())
            , range (m.getLoudnessRange())
            , psr (m.getPsr())
            , plr (m.getPlr())
            , momentaryMax (m.getMomentaryMax())
            , shortTermMax (m.getShortTermMax())
            , peakMax (m.getPeakMax())
            , peakDb (m.getPeakDb())
        {
        }

        bool operator== (const Snapshot& o) const { return std::memcmp (this, &o, sizeof (Snapshot)) == 0; }
    };

    void expectFigure (float expected, float actual, float tolerance, const std::string& what)
    {
        if (!std::isnan (expected))
            EXPECT_NEAR (actual, expected, tolerance) << what;
    }

    std::string rateName (double rate)
    {
        return std::to_string ((int) rate) + "Hz";
    }
} // namespace

//==============================================================================
// EBU Tech 3341 (loudness) and Tech 3342 (loudness range) test signals: 1 kHz sine, in phase on
// both channels, levels in dBFS peak.
struct EbuCase
{
    const char* name;
    std::vector<std::pair<double, double>> segments; // level dBFS, seconds
    float momentary, shortTerm, integrated, range;   // `unchecked` where the case says nothing
    float tolerance;
};

static const EbuCase ebuCases[] = {
    {"Tech3341_case1_minus23", {{-23.0, 20.0}}, -23.0f, -23.0f, -23.0f, unchecked, 0.1f},
    {"Tech3341_case2_minus33", {{-33.0, 20.0}}, -33.0f, -33.0f, -33.0f, unchecked, 0.1f},
    {"Tech3341_case3_gated_quiet_edges",
     {{-36.0, 10.0}, {-23.0, 60.0}, {-36.0, 10.0}},
     unchecked,
     unchecked,
     -23.0f,
     unchecked,
     0.1f},
    {"Tech3341_case5_relative_gate",
     {{-26.0, 20.0}, {-20.0, 20.1}, {-26.0, 20.0}},
     unchecked,
     unchecked,
     -23.0f,
     unchecked,
     0.1f},
    {"Tech3342_case1_range10", {{-20.0, 20.0}, {-30.0, 20.0}}, unchecked, unchecked, unchecked, 10.0f, 1.0f},
    {"Tech3342_case2_range5", {{-20.0, 20.0}, {-15.0, 20.0}}, unchecked, unchecked, unchecked, 5.0f, 1.0f},
    {"Tech3342_case3_range20", {{-40.0, 20.0}, {-20.0, 20.0}}, unchecked, unchecked, unchecked, 20.0f, 1.0f},
    {"Tech3342_case4_range15",
     {{-50.0, 20.0}, {-35.0, 20.0}, {-20.0, 20.0}, {-35.0, 20.0}, {-50.0, 20.0}},
     unchecked,
     unchecked,
     unchecked,
     15.0f,
     1.0f},
};

class EbuReference : public ::testing::TestWithParam<std::tuple<EbuCase, double>>
{
};

TEST_P (EbuReference, MeetsTheReferenceFigures)
{
    const auto& [ebuCase, rate] = GetParam();
    LoudnessMeter meter;
    meter.prepare (rate);
    const auto unit = unitSineBlock (rate);
    for (auto [levelDb, seconds] : ebuCase.segments)
        feedSine (meter, unit, levelDb, seconds);

    const std::string where = std::string (ebuCase.name) + " at " + rateName (rate);
    expectFigure (ebuCase.momentary, meter.getMomentaryLufs(), ebuCase.tolerance, where + ": momentary");
    expectFigure (ebuCase.shortTerm, meter.getShortTermLufs(), ebuCase.tolerance, where + ": short-term");
    expectFigure (ebuCase.integrated, meter.getIntegratedLufs(), ebuCase.tolerance, where + ": integrated");
    expectFigure (ebuCase.range, meter.getLoudnessRange(), ebuCase.tolerance, where + ": loudness range");
}

INSTANTIATE_TEST_SUITE_P (LoudnessMeter, EbuReference,
                          ::testing::Combine (::testing::ValuesIn (ebuCases), ::testing::Values (48000.0, 44100.0)),
                          [] (const auto& info) {
                              return std::string (std::get<0> (info.param).name) + "_" +
                                     rateName (std::get<1> (info.param));
                          });

//==============================================================================
// Minutes of varied material (noise of drifting level and colour, one-sided passages, silences)
// measured side by side with libebur128.
//
// libebur128 takes a short-term value for the loudness range once a second, this meter at every
// 100 ms block end; on varied material the two samplings differ by up to a loudness unit. Ten
// reference instances, each started one block later behind leading silence (below the absolute
// gate, so it adds nothing), together take a short-term value at every block end, and
// ebur128_loudness_range_multiple measures the range over all of them.
class AgainstLibebur128 : public ::testing::TestWithParam<double>
{
};

TEST_P (AgainstLibebur128, AgreesOnVariedMaterial)
{
    using Reference = std::unique_ptr<ebur128_state, void (*) (ebur128_state*)>;
    constexpr int instances = LoudnessMeter::blocksPerSecond;
    const double rate = GetParam();
    const int second = juce::roundToInt (rate);
    const int block = second / 10;

    std::vector<Reference> references;
    std::vector<ebur128_state*> states;
    for (int k = 0; k < instances; ++k)
    {
        references.emplace_back (ebur128_init (2, (unsigned long) rate,
                                               EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA |
                                                   EBUR128_MODE_SAMPLE_PEAK),
                                 [] (ebur128_state* st) { ebur128_destroy (&st); });
        ASSERT_NE (references.back(), nullptr);
        states.push_back (references.back().get());
        const std::vector<float> lead ((size_t) (2 * k * block), 0.0f);
        ebur128_add_frames_float (states.back(), lead.data(), (size_t) (k * block));
    }
    ebur128_state* const aligned = states.front();

    LoudnessMeter meter;
    meter.prepare (rate);

    juce::AudioBuffer<float> planar (2, second);
    std::vector<float> interleaved ((size_t) second * 2);
    const auto feedBoth = [&] (int numSamples)
    {
        for (int i = 0; i < numSamples; ++i)
            for (int ch = 0; ch < 2; ++ch)
                interleaved[(size_t) (2 * i + ch)] = planar.getSample (ch, i);
        meter.process (juce::AudioBuffer<float> (planar.getArrayOfWritePointers(), 2, numSamples));
        for (auto* st : states)
            ASSERT_EQ (ebur128_add_frames_float (st, interleaved.data(), (size_t) numSamples), EBUR128_SUCCESS);
    };

    // Segments of whole 100 ms blocks, so that the material ends on a block boundary. The level
    // drifts within a segment from where the last one ended to a new target.
    juce::Random random (20240311);
    double lowpass[2] = {0.0, 0.0};
    double levelDb = -26.0;
    constexpr int segments = 30;
    for (int segment = 0; segment < segments; ++segment)
    {
        const int blocks = 30 + random.nextInt (70);
        // 0 white, 1 low-passed, 2 left only, 3 silence; the material ends on a sound.
        const int kind = segment == segments - 1 ? 0 : random.nextInt (4);
        const double targetDb = -38.0 + 24.0 * random.nextDouble();
        const double step = std::pow (10.0, (targetDb - levelDb) / 20.0 / (blocks * block));
        double gain = dbToGain (levelDb);
        levelDb = targetDb;

        for (int done = 0; done < blocks;)
        {
            const int chunk = std::min (blocks - done, 10);
            for (int i = 0; i < chunk * block; ++i)
            {
                gain *= step;
                for (int ch = 0; ch < 2; ++ch)
                {
                    const double noise = 2.0 * random.nextDouble() - 1.0;
                    lowpass[ch] += 0.05 * (noise - lowpass[ch]);
                    double value = 0.0;
                    if (kind == 0 || (kind == 2 && ch == 0))
                        value = gain * noise;
                    else if (kind == 1)
                        value = gain * 4.0 * lowpass[ch];
                    planar.setSample (ch, i, (float) value);
                }
            }
            feedBoth (chunk * block);
            done += chunk;
        }
    }

    const auto reference = [] (int (*figure) (ebur128_state*, double*), ebur128_state* st)
    {
        double value = 0.0;
        EXPECT_EQ (figure (st, &value), EBUR128_SUCCESS);
        return value;
    };
    const std::string where = " at " + rateName (rate);
    EXPECT_NEAR (meter.getMomentaryLufs(), reference (ebur128_loudness_momentary, aligned), 0.01)
        << "momentary" << where;
    EXPECT_NEAR (meter.getShortTermLufs(), reference (ebur128_loudness_shortterm, aligned), 0.01)
        << "short-term" << where;

    double peakLeft = 0.0, peakRight = 0.0;
    ebur128_sample_peak (aligned, 0, &peakLeft);
    ebur128_sample_peak (aligned, 1, &peakRight);
    EXPECT_NEAR (meter.getPeakMax(), 20.0 * std::log10 (std::max (peakLeft, peakRight)), 1e-4) << "peak max" << where;

    // A silent tail lets the once-a-second recomputations take in the last of the material; being
    // below the absolute gate, it changes neither reference figure.
    planar.clear();
    for (int s = 0; s < 4; ++s)
        feedBoth (second);

    // 0.01 LU: the K-weighting must follow BS.1770 exactly (a 1/d-scaled high-pass reads 0.04 low).
    EXPECT_NEAR (meter.getIntegratedLufs(), reference (ebur128_loudness_global, aligned), 0.01)
        << "integrated" << where;

    double range = 0.0;
    ASSERT_EQ (ebur128_loudness_range_multiple (states.data(), states.size(), &range), EBUR128_SUCCESS);
    EXPECT_GT (range, 5.0) << "the material should have a range worth measuring";
    EXPECT_NEAR (meter.getLoudnessRange(), range, 0.5) << "loudness range" << where;
}

INSTANTIATE_TEST_SUITE_P (LoudnessMeter, AgainstLibebur128, ::testing::Values (48000.0, 44100.0),
                          [] (const auto& info) { return rateName (info.param); });

//==============================================================================
TEST (LoudnessMeter, SineReadsItsLevelWithStandardKWeightingOnEitherLayout)
{
    // A 1 kHz sine at -20 dBFS peak on both channels: K-weighting adds 0.698 dB at 1 kHz (48 kHz)
    // and 0.700 dB (44.1 kHz), the offset takes 0.691 off, so it reads -19.993 and -19.990 LUFS.
    // A high-pass numerator scaled by 1/d would read -20.037.
    for (double rate : {48000.0, 44100.0})
    {
        const auto unit = unitSineBlock (rate);
        LoudnessMeter stereo, mono;
        stereo.prepare (rate);
        mono.prepare (rate);
        feedSine (stereo, unit, -20.0, 5.0, 2);
        feedSine (mono, unit, -20.0, 5.0, 1);

        const std::string where = " at " + rateName (rate);
        EXPECT_NEAR (stereo.getShortTermLufs(), -19.99f, 0.01f) << "short-term" << where;
        EXPECT_NEAR (stereo.getIntegratedLufs(), -19.99f, 0.01f) << "integrated" << where;
        EXPECT_NEAR (stereo.getPeakDb(), -20.0f, 0.001f) << "3 s peak" << where;
        EXPECT_NEAR (stereo.getPsr(), stereo.getPeakDb() - stereo.getShortTermLufs(), 1e-5f) << "PSR" << where;
        EXPECT_NEAR (stereo.getPlr(), stereo.getPeakMax() - stereo.getIntegratedLufs(), 1e-5f) << "PLR" << where;
        EXPECT_TRUE (Snapshot (mono) == Snapshot (stereo)) << "a single channel counts as both" << where;
    }
}

TEST (LoudnessMeter, FiguresAppearOnTheirSchedule)
{
    // Steady signal from the start: momentary and short-term at the first block end, the first
    // integrated value at the 13th, the first loudness range at the 59th (0 for constant loudness).
    LoudnessMeter meter;
    meter.prepare (48000.0);
    const auto unit = unitSineBlock (48000.0);
    int firstIntegrated = 0, firstRange = 0;
    for (int block = 1; block <= 70; ++block)
    {
        feedSine (meter, unit, -20.0, 0.1);
        if (block == 1)
        {
            EXPECT_NEAR (meter.getMomentaryLufs(), -19.99f, 0.01f) << "averages over the blocks present";
            EXPECT_NEAR (meter.getShortTermLufs(), -19.99f, 0.01f) << "averages over the blocks present";
        }
        if (firstIntegrated == 0 && meter.getIntegratedLufs() > floorDb)
            firstIntegrated = block;
        if (firstRange == 0 && meter.getLoudnessRange() != floorDb)
            firstRange = block;
    }
    EXPECT_EQ (firstIntegrated, 13);
    EXPECT_EQ (firstRange, 59);
    EXPECT_NEAR (meter.getLoudnessRange(), 0.0f, 1e-6f) << "constant loudness has no range";
}

TEST (LoudnessMeter, BlocksSpanHostBuffersAndFiguresChangeOnlyAtBlockEnds)
{
    // The same noise in one-second calls and in odd 37-sample calls gives the same figures; empty
    // buffers, a buffer without channels and a part block leave every figure as it was, which is
    // all the meter sees of a bypassed DSP.
    constexpr int length = 48000 * 8;
    juce::AudioBuffer<float> noise (2, length);
    juce::Random random (7);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            noise.setSample (ch, i, 0.2f * (2.0f * random.nextFloat() - 1.0f));

    LoudnessMeter bigCalls, smallCalls;
    bigCalls.prepare (48000.0);
    smallCalls.prepare (48000.0);
    for (int start = 0; start < length; start += 48000)
        bigCalls.process (juce::AudioBuffer<float> (noise.getArrayOfWritePointers(), 2, start, 48000));
    for (int start = 0; start < length; start += 37)
        smallCalls.process (
            juce::AudioBuffer<float> (noise.getArrayOfWritePointers(), 2, start, std::min (37, length - start)));

    const Snapshot big (bigCalls), small (smallCalls);
    EXPECT_GT (big.integrated, floorDb);
    EXPECT_GT (big.range, floorDb);
    for (auto [a, b, name] :
         {std::tuple{big.momentary, small.momentary, "momentary"},
          std::tuple{big.shortTerm, small.shortTerm, "short-term"},
          std::tuple{big.integrated, small.integrated, "integrated"}, std::tuple{big.range, small.range, "range"},
          std::tuple{big.peakMax, small.peakMax, "peak max"}})
        EXPECT_NEAR (a, b, 1e-4f) << name;

    bigCalls.process (juce::AudioBuffer<float> (2, 0));
    bigCalls.process (juce::AudioBuffer<float> (0, 512));
    bigCalls.process (juce::AudioBuffer<float> (noise.getArrayOfWritePointers(), 2, 0, 4799));
    EXPECT_TRUE (Snapshot (bigCalls) == big);
}

TEST (LoudnessMeter, ResetRestartsOnlyTheLongTermFigures)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    const auto unit = unitSineBlock (48000.0);
    feedSine (meter, unit, -20.0, 5.0);
    feedSine (meter, unit, -30.0, 3.0);
    const Snapshot before (meter);

    // Taken at the next call, even an empty one, before any further block end.
    meter.requestReset();
    meter.process (juce::AudioBuffer<float> (2, 0));
    const Snapshot taken (meter);
    EXPECT_EQ (taken.integrated, floorDb);
    EXPECT_EQ (taken.range, floorDb);
    EXPECT_EQ (taken.momentaryMax, floorDb);
    EXPECT_EQ (taken.shortTermMax, floorDb);
    EXPECT_EQ (taken.peakMax, floorDb);
    EXPECT_EQ (taken.plr, 0.0f);
    EXPECT_EQ (taken.momentary, before.momentary) << "the window runs on";
    EXPECT_EQ (taken.shortTerm, before.shortTerm) << "the window runs on";
    EXPECT_EQ (taken.peakDb, before.peakDb) << "the window runs on";
    EXPECT_EQ (taken.psr, before.psr) << "the window runs on";

    feedSine (meter, unit, -30.0, 0.1);
    EXPECT_NEAR (meter.getMomentaryMax(), -29.99f, 0.01f) << "maxima restart from the next block";
    EXPECT_NEAR (meter.getPeakMax(), -30.0f, 0.001f) << "maxima restart from the next block";
    feedSine (meter, unit, -30.0, 0.8);
    EXPECT_EQ (meter.getIntegratedLufs(), floorDb) << "nine momentary values since the reset";
    feedSine (meter, unit, -30.0, 0.1);
    EXPECT_NEAR (meter.getIntegratedLufs(), -29.99f, 0.01f) << "ten momentary values since the reset";
    EXPECT_NEAR (meter.getPlr(), -30.0f - meter.getIntegratedLufs(), 1e-4f);

    meter.prepare (44100.0);
    EXPECT_TRUE (Snapshot (meter) == Snapshot (LoudnessMeter{})) << "prepare starts everything over";

    // A rate the K-weighting cannot be designed for leaves the meter on its 48 kHz default.
    meter.prepare (0.0);
    feedSine (meter, unit, -20.0, 1.0);
    EXPECT_NEAR (meter.getShortTermLufs(), -19.99f, 0.01f) << "after prepare (0)";
}

//==============================================================================
// Floors and the zero rules of PSR and PLR: -100 means "no measurement", and PSR/PLR are 0 while
// either of their inputs is -100.
struct FloorCase
{
    const char* name;
    std::optional<double> sineDb; // otherwise a constant value
    float constant;
    float shortTerm, maxima, peakDb, psr, integrated, plr, peakMax, range;
};

static const FloorCase floorCases[] = {
    {"digital_silence", {}, 0.0f, floorDb, floorDb, floorDb, 0.0f, floorDb, 0.0f, floorDb, floorDb},
    // K-weighting removes DC, so a large peak meets no loudness: PSR must not read +94 dB.
    {"dc_offset", {}, 0.5f, floorDb, unchecked, -6.0206f, 0.0f, unchecked, unchecked, -6.0206f, unchecked},
    // Every block is below the absolute gate: no integrated loudness, so no PLR either.
    {"below_absolute_gate", -75.0, 0.0f, -74.99f, -74.99f, -75.0f, unchecked, floorDb, 0.0f, -75.0f, floorDb},
    // Its mean square is above 1e-12 but would read -114 LUFS; the floor holds every figure.
    {"below_the_floor", -115.0, 0.0f, floorDb, floorDb, floorDb, 0.0f, floorDb, 0.0f, floorDb, floorDb},
};

class FloorsAndZeroRules : public ::testing::TestWithParam<FloorCase>
{
};

TEST_P (FloorsAndZeroRules, HoldForVeryQuietSignals)
{
    const auto& c = GetParam();
    LoudnessMeter meter;
    meter.prepare (48000.0);
    if (c.sineDb)
        feedSine (meter, unitSineBlock (48000.0), *c.sineDb, 10.0);
    else
        feedConstant (meter, 48000.0, c.constant, 10.0);

    const Snapshot s (meter);
    expectFigure (c.shortTerm, s.shortTerm, 0.01f, std::string (c.name) + ": short-term");
    expectFigure (c.shortTerm, s.momentary, 0.01f, std::string (c.name) + ": momentary");
    expectFigure (c.maxima, s.momentaryMax, 0.01f, std::string (c.name) + ": momentary max");
    expectFigure (c.maxima, s.shortTermMax, 0.01f, std::string (c.name) + ": short-term max");
    expectFigure (c.peakDb, s.peakDb, 0.001f, std::string (c.name) + ": 3 s peak");
    expectFigure (c.psr, s.psr, 0.0f, std::string (c.name) + ": PSR");
    expectFigure (c.integrated, s.integrated, 0.0f, std::string (c.name) + ": integrated");
    expectFigure (c.plr, s.plr, 0.0f, std::string (c.name) + ": PLR");
    expectFigure (c.peakMax, s.peakMax, 0.001f, std::string (c.name) + ": peak max");
    expectFigure (c.range, s.range, 0.0f, std::string (c.name) + ": loudness range");
}

INSTANTIATE_TEST_SUITE_P (LoudnessMeter, FloorsAndZeroRules, ::testing::ValuesIn (floorCases),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
TEST (LoudnessMeter, RecoversFromNonFiniteInput)
{
    // One bad sample from upstream must not silence the meter until the next prepare.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        LoudnessMeter meter;
        meter.prepare (48000.0);
        const auto unit = unitSineBlock (48000.0);
        feedSine (meter, unit, -20.0, 2.0);

        juce::AudioBuffer<float> spoilt (2, 480);
        spoilt.clear();
        spoilt.setSample (0, 100, bad);
        meter.process (spoilt);

        feedSine (meter, unit, -20.0, 4.0);
        EXPECT_NEAR (meter.getShortTermLufs(), -19.99f, 0.01f) << "after " << bad;
        EXPECT_NEAR (meter.getMomentaryLufs(), -19.99f, 0.01f) << "after " << bad;
        EXPECT_NEAR (meter.getPeakMax(), -20.0f, 0.001f) << "after " << bad;
        EXPECT_TRUE (std::isfinite (meter.getIntegratedLufs())) << "after " << bad;
    }
}

TEST (LoudnessMeter, HugeFiniteBurstLeavesTheWindowOnceItHasPassed)
{
    // An upstream plug-in blowing up for 10 ms. Sums kept by adding and subtracting lost the
    // small entries to its rounding and read far too low, or the floor, for good.
    for (float burst : {1.0e8f, 1.0e12f})
    {
        LoudnessMeter meter;
        meter.prepare (48000.0);
        const auto unit = unitSineBlock (48000.0);
        feedSine (meter, unit, -20.0, 2.0);

        juce::AudioBuffer<float> spike (2, 480);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (spike.getWritePointer (ch), burst, spike.getNumSamples());
        meter.process (spike);

        feedSine (meter, unit, -20.0, 4.0);
        EXPECT_NEAR (meter.getShortTermLufs(), -19.99f, 0.01f) << "after " << burst;
        EXPECT_NEAR (meter.getMomentaryLufs(), -19.99f, 0.01f) << "after " << burst;
    }
}

TEST (LoudnessMeter, RingsKeepTheLastHourAndHalfHour)
{
    // At 8 kHz to keep it quick: 30 min at -20 dBFS, then an hour at -30. The integrated ring has
    // forgotten the loud half hour, and the range ring holds only the steady hour.
    constexpr double rate = 8000.0;
    LoudnessMeter meter;
    meter.prepare (rate);
    const auto unit = unitSineBlock (rate);
    feedSine (meter, unit, -20.0, 1800.0);
    EXPECT_NEAR (meter.getLoudnessRange(), 0.0f, 1e-6f);
    feedSine (meter, unit, -30.0, 3600.0);
    EXPECT_NEAR (meter.getIntegratedLufs(), -30.0f, 0.05f);
    EXPECT_NEAR (meter.getLoudnessRange(), 0.0f, 1e-6f);
    EXPECT_NEAR (meter.getShortTermMax(), -20.0f, 0.05f) << "maxima last until a reset";
}

//==============================================================================
TEST (LoudnessMeter, PeakFigureSpansThirtyBlocks)
{
    // Two seconds at -30 dBFS, one at -10 (blocks 20 to 29, the end of the ring), then -30 again:
    // the 3 s peak holds the burst until block 59 ends, 30 blocks after its last block.
    LoudnessMeter meter;
    meter.prepare (48000.0);
    const auto unit = unitSineBlock (48000.0);
    feedSine (meter, unit, -30.0, 2.0);
    feedSine (meter, unit, -10.0, 1.0);
    for (int blocksAfter = 1; blocksAfter <= 30; ++blocksAfter)
    {
        feedSine (meter, unit, -30.0, 0.1);
        EXPECT_NEAR (meter.getPeakDb(), blocksAfter < 30 ? -10.0f : -30.0f, 0.001f)
            << blocksAfter << " blocks after the burst";
    }
}

TEST (LoudnessMeter, PsrUsesTheRecentPeakAndPlrTheHighest)
{
    // A -10 dBFS second, then 5 s at -30 dBFS: the 3 s peak is back at -30 while the highest
    // block peak stays -10. PSR is measured against the first, PLR against the second.
    LoudnessMeter meter;
    meter.prepare (48000.0);
    const auto unit = unitSineBlock (48000.0);
    feedSine (meter, unit, -10.0, 1.0);
    feedSine (meter, unit, -30.0, 5.0);

    ASSERT_NEAR (meter.getPeakDb(), -30.0f, 0.001f);
    ASSERT_NEAR (meter.getPeakMax(), -10.0f, 0.001f);
    ASSERT_GT (meter.getIntegratedLufs(), floorDb);
    EXPECT_NEAR (meter.getPsr(), -30.0f - meter.getShortTermLufs(), 1e-4f);
    EXPECT_NEAR (meter.getPsr(), 0.0f, 0.05f) << "a steady sine has a PSR of about 0";
    EXPECT_NEAR (meter.getPlr(), -10.0f - meter.getIntegratedLufs(), 1e-4f);
}

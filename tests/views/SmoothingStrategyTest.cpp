/*
 * Checks the spectrum smoothing strategies: the bin ranges OctaveSmoothingStrategy computes for
 * its constants, that every mode keeps a constant spectrum constant, that NoSmoothingStrategy
 * leaves values bit for bit, and that octave smoothing replaces each bin by the mean of its range.
 * Each strategy is used in two calls. First, computeRanges fills one inclusive first-to-last range
 * per bin from bin count, sample rate and FFT size. Then apply rewrites the spectrum in place from
 * those ranges, using caller-supplied sums and scratch buffers.
 */
#include "views/NoSmoothingStrategy.h"
#include "views/OctaveSmoothingStrategy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

namespace
{
    using Ranges = std::vector<ISmoothingStrategy::BinRange>;

    // Builds ranges for a full one-sided spectrum of fftSize / 2 + 1 bins, from DC to half the
    // sample rate, e.g. 4097 bins for 8192 points.
    Ranges rangesFor (float k, double sampleRate, int fftSize)
    {
        const int numBins = fftSize / 2 + 1;
        Ranges ranges ((size_t) numBins);
        OctaveSmoothingStrategy (k).computeRanges (numBins, sampleRate, fftSize, ranges);
        return ranges;
    }

    struct RangeCase
    {
        const char* name;
        float k;
        int bin;
        int first, last;
    };

    // At 44100 Hz and 8192 points one bin spans about 5.38 Hz, so bin 100 sits near 538 Hz. At the
    // lowest bins a fraction of an octave is narrower than a bin, so bin 1 stands alone. The top
    // bin 4096 can only extend downward.
    TEST (OctaveSmoothingStrategy, RangesAt44100And8192Points)
    {
        const RangeCase cases[] = {
            {"1/3 octave around 538 Hz", OctaveSmoothingStrategy::thirdOctaveK, 100, 89, 112},
            {"1/12 octave, bin 1 alone", OctaveSmoothingStrategy::twelfthOctaveK, 1, 1, 1},
            {"1/12 octave, bin 2 with bin 1", OctaveSmoothingStrategy::twelfthOctaveK, 2, 1, 2},
            {"1/6 octave, bin 1000", OctaveSmoothingStrategy::sixthOctaveK, 1000, 943, 1059},
            {"1/3 octave, top bin one-sided", OctaveSmoothingStrategy::thirdOctaveK, 4096, 3649, 4096},
            {"DC alone", OctaveSmoothingStrategy::thirdOctaveK, 0, 0, 0},
        };

        for (const auto& c : cases)
        {
            const auto ranges = rangesFor (c.k, 44100.0, 8192);
            EXPECT_EQ (ranges[(size_t) c.bin], (ISmoothingStrategy::BinRange{c.first, c.last})) << c.name;
        }
    }

    // Maps mode 0 to no smoothing and modes 1 to 3 to third, sixth and twelfth octave; the tests
    // here pass only 0 to 3.
    std::unique_ptr<ISmoothingStrategy> makeStrategy (int mode)
    {
        const float ks[] = {OctaveSmoothingStrategy::thirdOctaveK, OctaveSmoothingStrategy::sixthOctaveK,
                            OctaveSmoothingStrategy::twelfthOctaveK};
        if (mode == 0)
            return std::make_unique<NoSmoothingStrategy>();
        return std::make_unique<OctaveSmoothingStrategy> (ks[mode - 1]);
    }

    TEST (SmoothingStrategies, ConstantSpectrumStaysConstantInEveryMode)
    {
        const int fftSize = 4096, numBins = fftSize / 2 + 1;

        for (int mode = 0; mode <= 3; ++mode)
        {
            auto strategy = makeStrategy (mode);
            Ranges ranges ((size_t) numBins);
            strategy->computeRanges (numBins, 48000.0, fftSize, ranges);

            // -48.25 dB: every partial sum is exact in single precision.
            std::vector<float> spectrum ((size_t) numBins, -48.25f), sums ((size_t) numBins + 1),
                scratch ((size_t) numBins);
            // Sums is sized one past the bin count and scratch to the bin count, the sizes every
            // apply call in this file uses.
            strategy->apply (spectrum, ranges, sums, scratch);

            ASSERT_EQ (spectrum.size(), (size_t) numBins) << "mode " << mode;
            for (int i = 0; i < numBins; ++i)
                ASSERT_EQ (spectrum[(size_t) i], -48.25f) << "mode " << mode << ", bin " << i;
        }
    }

    TEST (SmoothingStrategies, OffLeavesTheSpectrumBitForBit)
    {
        std::mt19937 rng (7);
        std::uniform_real_distribution<float> level (-120.0f, 6.0f);
        std::vector<float> spectrum (2049);
        for (auto& v : spectrum)
            v = level (rng);
        const auto original = spectrum;

        NoSmoothingStrategy off;
        Ranges ranges (spectrum.size());
        off.computeRanges ((int) spectrum.size(), 48000.0, 4096, ranges);
        std::vector<float> sums (spectrum.size() + 1), scratch (spectrum.size());
        off.apply (spectrum, ranges, sums, scratch);

        // A byte comparison, so any change, even of the sign bit alone, counts as a difference.
        EXPECT_EQ (std::memcmp (spectrum.data(), original.data(), original.size() * sizeof (float)), 0);
    }

    TEST (OctaveSmoothingStrategy, EachBinBecomesTheMeanOfItsRange)
    {
        const int fftSize = 8192, numBins = fftSize / 2 + 1;
        const auto ranges = rangesFor (OctaveSmoothingStrategy::thirdOctaveK, 44100.0, fftSize);

        std::mt19937 rng (11);
        std::uniform_real_distribution<float> level (-90.0f, 0.0f);
        std::vector<float> spectrum ((size_t) numBins);
        for (auto& v : spectrum)
            v = level (rng);
        const auto original = spectrum;

        std::vector<float> sums ((size_t) numBins + 1), scratch ((size_t) numBins);
        OctaveSmoothingStrategy (OctaveSmoothingStrategy::thirdOctaveK).apply (spectrum, ranges, sums, scratch);

        EXPECT_EQ (spectrum[0], original[0]) << "DC is never averaged";
        // The chosen bins include the lowest bins and the one-sided top bin as well as middle
        // bins.
        for (int bin : {1, 2, 100, 1000, 4000, 4096})
        {
            // The expected value is the plain mean of the original values over the inclusive
            // range, summed in double.
            const auto [first, last] = ranges[(size_t) bin];
            double sum = 0.0;
            for (int i = first; i <= last; ++i)
                sum += original[(size_t) i];
            // Single-precision running sums over up to 4097 values of -90..0 dB.
            EXPECT_NEAR (spectrum[(size_t) bin], sum / (last - first + 1), 0.05) << "bin " << bin;
        }
    }
} // namespace

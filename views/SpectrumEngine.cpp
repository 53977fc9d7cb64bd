#include "views/SpectrumEngine.h"

#include "views/NoSmoothingStrategy.h"
#include "views/OctaveSmoothingStrategy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// The two per-bin loops below run on every frame for both traces. On x86-64 Linux builds with
// GCC they get an AVX2 clone, chosen at load time, beside the baseline SSE2 one. Not under the
// thread sanitizer: its instrumented resolver would run before the sanitizer runtime is up.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) &&                           \
    !defined(__SANITIZE_THREAD__)
#define VORNALIS_CLONE_FOR_AVX2 __attribute__ ((target_clones ("avx2", "default")))
#else
#define VORNALIS_CLONE_FOR_AVX2
#endif

namespace
{
    // 2 / 0.35875: undoes the window's coherent gain and folds in the negative frequencies, so a
    // full-scale sine reads 0 dB.
    constexpr float magnitudeScale = 5.5749f;

    // 1 - 0.85 as single precision computes it.
    constexpr float tonalRise = 0.14999998f;
    constexpr float tonalKeep = 0.85f;

    constexpr std::int32_t infinityBits = 0x7f800000;

    // The per-bin loops are written so that they vectorise: no library call, and every choice is
    // a select on integer bits (compilers keep a branch for a float select under strict FP traps).
    inline std::int32_t bitsOf (float x) noexcept
    {
        std::int32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    }

    inline float floatOf (std::int32_t bits) noexcept
    {
        float x;
        std::memcpy (&x, &bits, sizeof (x));
        return x;
    }

    // 20 log10 (x) within about 2e-5 dB for x > 0; below the smallest normal float (-758.6 dB)
    // it reads as that float. With x = m 2^e, m in [sqrt(1/2), sqrt(2)), ln m = 2 atanh (t),
    // t = (m - 1) / (m + 1), |t| < 0.172, summed to t^9.
    inline float decibelsOf (float x) noexcept
    {
        constexpr std::int32_t smallestNormalBits = 0x00800000;
        constexpr std::int32_t sqrtTwoMantissaBits = 0x3fb504f3;

        std::int32_t bits = bitsOf (x);
        bits = bits < smallestNormalBits ? smallestNormalBits : bits;

        std::int32_t mantissaBits = (bits & 0x007fffff) | 0x3f800000;
        const std::int32_t high = mantissaBits > sqrtTwoMantissaBits ? 1 : 0;
        mantissaBits -= high << 23;
        const std::int32_t exponent = ((bits >> 23) & 0xff) - 127 + high;

        const float m = floatOf (mantissaBits);
        const float t = (m - 1.0f) / (m + 1.0f);
        const float t2 = t * t;
        const float series = 1.0f + t2 * (1.0f / 3.0f + t2 * (1.0f / 5.0f + t2 * (1.0f / 7.0f + t2 * (1.0f / 9.0f))));

        constexpr float dbPerOctave = 6.0205999f; // 20 log10 (2)
        constexpr float dbPerNeper = 8.6858896f;  // 20 / ln (10)
        return (float) exponent * dbPerOctave + (2.0f * dbPerNeper) * t * series;
    }

    // Magnitudes become levels in dB, in place: 20 log10 (m x scale), never below the floor.
    VORNALIS_CLONE_FOR_AVX2
    void magnitudesToLevels (float* values, int count, float scale, float floorDb) noexcept
    {
        for (int k = 0; k < count; ++k)
        {
            const float x = values[k] * scale;
            const float raw = decibelsOf (x);
            const float aboveFloor = raw < floorDb ? floorDb : raw;

            // Zero reads as the floor, and so do NaN and infinity from a broken input, which
            // would otherwise stay in the ballistics for good.
            const std::int32_t bits = bitsOf (x);
            values[k] = bits > 0 && bits < infinityBits ? aboveFloor : floorDb;
        }
    }

    // Rises of more than riseDb show at once; anything else moves by (1 - decay) of the way.
    VORNALIS_CLONE_FOR_AVX2
    void applyBallistics (const float* levels, float* spectrumDb, int count, float decay, float riseDb) noexcept
    {
        const float keep = decay;
        const float take = 1.0f - decay;

        for (int k = 0; k < count; ++k)
        {
            const float level = levels[k];
            const float prev = spectrumDb[k];
            const float smoothed = take * level + keep * prev;
            const std::int32_t rise = level - prev > riseDb ? -1 : 0;
            spectrumDb[k] = floatOf ((bitsOf (level) & rise) | (bitsOf (smoothed) & ~rise));
        }
    }
} // namespace

SpectrumEngine::SpectrumEngine()
    : smoothing (std::make_unique<NoSmoothingStrategy>())
{
    prepare (defaultFftOrder, defaultFloorDb);
}

int SpectrumEngine::limitFftOrder (int order) noexcept
{
    return juce::jlimit (minFftOrder, maxFftOrder, order);
}

int SpectrumEngine::limitOverlap (int factor) noexcept
{
    return juce::jlimit (minOverlap, maxOverlap, factor);
}

int SpectrumEngine::hopSizeFor (int size, int overlap) noexcept
{
    return std::max (1, size / std::max (1, overlap));
}

void SpectrumEngine::prepare (int order, float newFloorDb)
{
    fftOrder = limitFftOrder (order);
    fftSize = 1 << fftOrder;
    numBins = fftSize / 2 + 1;
    floorDb = newFloorDb;

    // Periodic window (divisor N), single precision.
    window.resize ((size_t) fftSize);
    const float a = juce::MathConstants<float>::twoPi / (float) fftSize;

    for (int i = 0; i < fftSize; ++i)
    {
        const float x = a * (float) i;
        window[(size_t) i] =
            0.35875f - 0.48829f * std::cos (x) + 0.14128f * std::cos (2.0f * x) - 0.01168f * std::cos (3.0f * x);
    }

    primaryBuffer.assign ((size_t) fftSize, 0.0f);
    secondaryBuffer.assign ((size_t) fftSize, 0.0f);
    halfFft = std::make_unique<juce::dsp::FFT> (fftOrder - 1);
    complexIn.assign ((size_t) fftSize / 2, {});
    complexOut.assign ((size_t) fftSize / 2, {});
    twiddles.resize ((size_t) fftSize / 2 + 1);

    for (int k = 0; k <= fftSize / 2; ++k)
    {
        const double angle = -juce::MathConstants<double>::twoPi * k / fftSize;
        twiddles[(size_t) k] = {(float) std::cos (angle), (float) std::sin (angle)};
    }

    ranges.resize ((size_t) numBins);
    smoothedScratch.resize ((size_t) numBins);
    prefixSums.resize ((size_t) numBins + 1);
    tonalState.assign ((size_t) numBins, 0.0f);

    updateSlopeWeights();
    setSmoothingMode (smoothingMode);
}

void SpectrumEngine::setSampleRate (double newSampleRate)
{
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
        sampleRate = newSampleRate;

    computeRanges();
    updateSlopeWeights();
}

void SpectrumEngine::setSmoothingMode (int mode)
{
    smoothingMode = mode;

    switch (mode)
    {
    case 0:
        smoothing = std::make_unique<NoSmoothingStrategy>();
        break;
    case 1:
        smoothing = std::make_unique<OctaveSmoothingStrategy> (OctaveSmoothingStrategy::thirdOctaveK);
        break;
    case 2:
        smoothing = std::make_unique<OctaveSmoothingStrategy> (OctaveSmoothingStrategy::sixthOctaveK);
        break;
    case 3:
        smoothing = std::make_unique<OctaveSmoothingStrategy> (OctaveSmoothingStrategy::twelfthOctaveK);
        break;
    default:
        break;
    }

    // Ranges left from another strategy or size would average the wrong bins.
    computeRanges();
}

void SpectrumEngine::computeRanges()
{
    smoothing->computeRanges (numBins, sampleRate, fftSize, ranges);
}

void SpectrumEngine::updateSlopeWeights()
{
    slopeWeights.resize ((size_t) numBins);

    if (std::abs (slopeDbPerOctave) < flatSlopeDbPerOctave)
    {
        std::fill (slopeWeights.begin(), slopeWeights.end(), 1.0f);
        return;
    }

    slopeWeights[0] = 1.0f;
    const float rate = (float) sampleRate;
    const float size = (float) fftSize;

    for (int i = 1; i < numBins; ++i)
    {
        const float e = slopeDbPerOctave * std::log2 ((float) i * rate / size / slopePivotHz);
        slopeWeights[(size_t) i] = e > -100.0f ? std::pow (10.0f, e * 0.05f) : 0.0f;
    }
}

void SpectrumEngine::fillFrame (const float* left, const float* right, int start) noexcept
{
    const float* w = window.data();
    float* p = primaryBuffer.data();
    float* s = secondaryBuffer.data();

    // The circular window in two straight runs, so that each loop vectorises.
    const int firstRun = fftSize - start;
    const float* l = left + start;
    const float* r = right + start;

    for (int run = 0; run < 2; ++run)
    {
        const int count = run == 0 ? firstRun : start;

        switch (channelMode)
        {
        case 1:
            for (int j = 0; j < count; ++j)
            {
                p[j] = l[j] * w[j];
                s[j] = r[j] * w[j];
            }
            break;

        case 2:
            for (int j = 0; j < count; ++j)
                p[j] = (l[j] + r[j]) * 0.5f * w[j];
            break;

        default:
            for (int j = 0; j < count; ++j)
            {
                p[j] = (l[j] + r[j]) * 0.5f * w[j];
                s[j] = (l[j] - r[j]) * 0.5f * w[j];
            }
            break;
        }

        p += count;
        s += count;
        w += count;
        l = left;
        r = right;
    }
}

// FFTW's real-input plans allocate a scratch buffer on every call; its complex ones do not. The N
// real samples go in as N/2 complex pairs (even + j odd), and the half-size spectrum is split into
// the even and odd parts and recombined: the standard real FFT, at the cost of one r2c transform.
void SpectrumEngine::transformToMagnitudes (float* data) noexcept
{
    const int half = fftSize / 2;
    auto* z = complexIn.data();
    const auto* spectrum = complexOut.data();
    const auto* twiddle = twiddles.data();

    for (int n = 0; n < half; ++n)
        z[n] = {data[2 * n], data[2 * n + 1]};

    halfFft->perform (z, complexOut.data(), false);

    // Plain float arithmetic: std::complex products go through a NaN-checking library call.
    for (int k = 0; k <= half; ++k)
    {
        const auto zk = spectrum[k == half ? 0 : k];
        const auto zn = spectrum[k == 0 ? 0 : half - k];
        const float evenRe = 0.5f * (zk.real() + zn.real()), evenIm = 0.5f * (zk.imag() - zn.imag());
        const float oddRe = 0.5f * (zk.imag() + zn.imag()), oddIm = -0.5f * (zk.real() - zn.real());
        const float wRe = twiddle[k].real(), wIm = twiddle[k].imag();
        const float re = evenRe + wRe * oddRe - wIm * oddIm;
        const float im = evenIm + wRe * oddIm + wIm * oddRe;
        data[k] = std::sqrt (re * re + im * im);
    }
}

void SpectrumEngine::processFrame (const std::vector<float>& left, const std::vector<float>& right, int start,
                                   std::vector<float>& primaryDb, std::vector<float>& secondaryDb)
{
    const auto n = (size_t) fftSize;
    const auto bins = (size_t) numBins;

    if (left.size() != n || right.size() != n || primaryDb.size() != bins || secondaryDb.size() != bins)
    {
        jassertfalse;
        return;
    }

    start = ((start % fftSize) + fftSize) % fftSize;
    const bool transientTonal = channelMode == 2;

    fillFrame (left.data(), right.data(), start);

    float* p = primaryBuffer.data();
    float* s = secondaryBuffer.data();

    transformToMagnitudes (p);

    if (!transientTonal)
        transformToMagnitudes (s);

    if (std::abs (slopeDbPerOctave) > flatSlopeDbPerOctave && numBins > 1)
    {
        const float* weight = slopeWeights.data();

        for (int k = 1; k < numBins; ++k)
            p[k] *= weight[k];

        if (!transientTonal)
            for (int k = 1; k < numBins; ++k)
                s[k] *= weight[k];
    }

    if (transientTonal)
    {
        // The secondary transform would equal the primary one; the tonal part replaces it.
        float* tonal = tonalState.data();

        for (int k = 0; k < numBins; ++k)
        {
            const float m = p[k];
            const float t = tonalRise * m + tonalKeep * tonal[k];
            tonal[k] = t;
            p[k] = m - t > 0.0f ? m - t : 0.0f;
            s[k] = t;
        }
    }

    const float scale = magnitudeScale / (float) fftSize;
    magnitudesToLevels (p, numBins, scale, floorDb);
    magnitudesToLevels (s, numBins, scale, floorDb);
    applyBallistics (p, primaryDb.data(), numBins, decay, instantRiseDb);
    applyBallistics (s, secondaryDb.data(), numBins, decay, instantRiseDb);

    smoothing->apply (primaryDb, ranges, prefixSums, smoothedScratch);
    smoothing->apply (secondaryDb, ranges, prefixSums, smoothedScratch);
}

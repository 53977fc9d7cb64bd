#include "views/OctaveSmoothingStrategy.h"

#include <algorithm>
#include <cmath>

void OctaveSmoothingStrategy::computeRanges (int numBins, double sampleRate, int fftSize, std::vector<BinRange>& ranges)
{
    const int count = std::min (numBins, (int) ranges.size());

    if (count < 1)
        return;

    ranges[0] = {0, 0};

    if (numBins < 2)
        return;

    const float binHz = (float) sampleRate / (float) fftSize;
    const bool usable = std::isfinite (binHz) && binHz > 0.0f;

    for (int i = 1; i < count; ++i)
    {
        if (!usable)
        {
            ranges[(size_t) i] = {i, i};
            continue;
        }

        const float f = (float) i * binHz;
        const int first = std::max (1, (int) (f / k / binHz));
        const int last = std::min (numBins - 1, (int) (k * f / binHz));
        ranges[(size_t) i] = {first, last};
    }
}

void OctaveSmoothingStrategy::apply (std::vector<float>& spectrum, const std::vector<BinRange>& ranges,
                                     std::vector<float>& prefixSums, std::vector<float>& scratch)
{
    const size_t n = spectrum.size();

    if (n == 0 || ranges.size() != n || prefixSums.size() < n + 1 || scratch.size() < n)
        return;

    const float* in = spectrum.data();
    float* sums = prefixSums.data();
    float* out = scratch.data();

    sums[0] = 0.0f;

    for (size_t i = 0; i < n; ++i)
        sums[i + 1] = sums[i] + in[i];

    out[0] = in[0];

    // Gathering the sums cannot vectorise; the divisions can, so they get a pass of their own.
    for (size_t j = 1; j < n; ++j)
    {
        const auto [first, last] = ranges[j];
        jassert (first >= 0 && first <= last && (size_t) last < n);
        out[j] = sums[last + 1] - sums[first];
    }

    const BinRange* range = ranges.data();

    for (size_t j = 1; j < n; ++j)
        out[j] /= (float) (range[j].second - range[j].first + 1);

    // The means read only the prefix sums, so a caller that passes the spectrum as its own
    // scratch gets the result in place.
    if (&scratch == &spectrum)
        return;

    if (scratch.size() == n)
        spectrum.swap (scratch);
    else
        std::copy (out, out + n, spectrum.begin());
}

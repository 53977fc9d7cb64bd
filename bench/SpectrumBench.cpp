/*
 * Times one SpectrumEngine frame against a plain pair of JUCE FFTs of the same order, on a fixed
 * stereo signal. frameVersusFft configures the engine and a juce::dsp::FFT, then in each
 * repetition refills the FFT buffers, times the FFT pair and then the frame, and keeps both times
 * once warm-up is over. The ratio of the two medians is returned, so 1.0 means a frame costs
 * exactly two FFTs. The registered mode runs 2048, 4096 and 8192 points, and its last line is the
 * 8192-point ratio.
 */
#include "BenchRegistry.h"

#include "views/SpectrumEngine.h"

#include <juce_dsp/juce_dsp.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

// vornalis-bench spectrum: one SpectrumEngine::processFrame (M/S, slope +3 dB/oct, 1/3-octave
// smoothing, decay 0.95) against the two bare frequency-only FFTs of the same size that a frame
// needs at least. Each repetition times one frame and one FFT pair back to back; the FFT buffers are
// refilled outside the timed span, as the transforms work in place.
namespace
{
    // Takes its vector by value, so nth_element reorders a copy.
    double median (std::vector<double> values)
    {
        std::nth_element (values.begin(), values.begin() + (long) values.size() / 2, values.end());
        return values[values.size() / 2];
    }

    double frameVersusFft (int order, int repetitions)
    {
        // Order 11 gives 2048 points, and order 13 gives 8192.
        const int size = 1 << order;
        std::mt19937 rng (1234);
        std::normal_distribution<float> noise (0.0f, 0.1f);

        std::vector<float> left ((size_t) size), right ((size_t) size);
        for (int i = 0; i < size; ++i)
        {
            // The right channel carries the same tone at half level with its own noise, so the
            // channels differ.
            const float tone = 0.3f * std::sin (0.0713f * (float) i);
            left[(size_t) i] = tone + noise (rng);
            right[(size_t) i] = 0.5f * tone + noise (rng);
        }

        SpectrumEngine engine;
        engine.channelMode = 0;
        engine.slopeDbPerOctave = 3.0f;
        engine.decay = 0.95f;
        engine.prepare (order, -90.0f);
        engine.setSampleRate (48000.0);
        engine.setSmoothingMode (1);

        const auto bins = (size_t) engine.getNumBins();
        std::vector<float> primaryDb (bins, -90.0f), secondaryDb (bins, -90.0f);

        juce::dsp::FFT fft (order);
        // The frequency-only transform needs 2 × size floats of workspace; the upper half is
        // zeroed before every transform.
        std::vector<float> a ((size_t) size * 2), b ((size_t) size * 2);

        std::vector<double> frameTimes, fftTimes;
        frameTimes.reserve ((size_t) repetitions);
        fftTimes.reserve ((size_t) repetitions);
        int start = 0;

        // With 8000 repetitions the loop starts at -800, so 800 untimed warm-up iterations come
        // first.
        for (int rep = -repetitions / 10; rep < repetitions; ++rep) // the first tenth warms up
        {
            std::memcpy (a.data(), left.data(), (size_t) size * sizeof (float));
            std::memcpy (b.data(), right.data(), (size_t) size * sizeof (float));
            std::fill (a.begin() + size, a.end(), 0.0f);
            std::fill (b.begin() + size, b.end(), 0.0f);

            auto t0 = std::chrono::steady_clock::now();
            fft.performFrequencyOnlyForwardTransform (a.data());
            fft.performFrequencyOnlyForwardTransform (b.data());
            auto t1 = std::chrono::steady_clock::now();
            // The engine reads left and right directly from the given start offset, so its input
            // needs no refill.
            engine.processFrame (left, right, start, primaryDb, secondaryDb);
            auto t2 = std::chrono::steady_clock::now();

            // The start offset moves by 1021 each frame; at 2048 points the offsets run 0, 1021,
            // 2042, 1015, and so on.
            start = (start + 1021) % size;

            if (rep >= 0)
            {
                fftTimes.push_back (std::chrono::duration<double> (t1 - t0).count());
                frameTimes.push_back (std::chrono::duration<double> (t2 - t1).count());
            }
        }

        const double frame = median (frameTimes);
        const double twoFfts = median (fftTimes);
        std::printf ("  %5d points: frame %.2f us, two FFTs %.2f us (median of %d)\n", size, frame * 1e6, twoFfts * 1e6,
                     repetitions);
        // A value above 1 means a frame costs more than the two bare FFTs.
        return frame / twoFfts;
    }
} // namespace

static bench::Registrar reg ("spectrum",
                             []
                             {
                                 // Larger transforms get fewer repetitions.
                                 const double r2048 = frameVersusFft (11, 8000);
                                 const double r4096 = frameVersusFft (12, 5000);
                                 const double r8192 = frameVersusFft (13, 4000);
                                 std::printf ("spectrum_frame_vs_fft_2048: %.3f\n", r2048);
                                 std::printf ("spectrum_frame_vs_fft_4096: %.3f\n", r4096);
                                 std::printf ("spectrum_frame_vs_fft: %.3f\n", r8192);
                                 return 0;
                             });

// Loudness measurement throughput against libebur128, on 60 s of stereo white noise at 48 kHz
// (-20 dBFS RMS per channel) fed in 512-sample blocks as a host would.
//
//   loudness: LoudnessMeter alone.
//   block:    the whole VornalisAudioProcessor (DSP, meter, four data sinks) per block.
//
// libebur128 runs with modes M, S, I, LRA and sample peak and is asked for its figures once, at
// the end: its cheapest use. The meter keeps every figure current at each 100 ms block end.
// Each repetition times ours and the reference back to back; the medians are compared.

#include "BenchRegistry.h"

#include "engine/IAudioDataSink.h"
#include "engine/LoudnessMeter.h"
#include "engine/VornalisAudioProcessor.h"

#include <ebur128.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int seconds = 60;
    // 48000 × 60 = 2,880,000 frames, which is exactly 5625 host blocks of 512, so the std::min
    // guards below never shorten a block with these values.
    constexpr int numFrames = (int) sampleRate * seconds;
    constexpr int hostBlock = 512;
    constexpr int repetitions = 11;

    // Holds the same noise twice: planar for the meter and processor, and interleaved for
    // libebur128, which takes frames as L,R pairs.
    struct Audio
    {
        juce::AudioBuffer<float> planar{2, numFrames};
        std::vector<float> interleaved = std::vector<float> ((size_t) numFrames * 2);

        Audio()
        {
            // Uniform noise of RMS a/sqrt(3): a = 0.1732 gives -20 dBFS.
            juce::Random random (12345);
            // A fixed seed gives every run and both layouts identical samples; left and right take
            // alternate draws, so the two channels differ.
            for (int i = 0; i < numFrames; ++i)
                for (int ch = 0; ch < 2; ++ch)
                {
                    const float value = 0.1732f * (2.0f * random.nextFloat() - 1.0f);
                    planar.setSample (ch, i, value);
                    // Frame i of channel ch sits at 2i + ch, e.g. frame 3 right at index 7.
                    interleaved[(size_t) (2 * i + ch)] = value;
                }
        }
    };

    // Built lazily on the first call and shared by every mode. Each mode first calls it outside
    // the timed runs, so the 2.88 M-sample generation is never timed.
    const Audio& audio()
    {
        static const Audio instance;
        return instance;
    }

    struct Figures
    {
        double momentary = 0, shortTerm = 0, integrated = 0, range = 0, peakDb = 0;
    };

    // Each call creates and destroys its own state, so every timed reference run includes setup,
    // the whole 60 s of input and one query of each figure.
    Figures runLibebur128()
    {
        auto* st = ebur128_init (2, (unsigned long) sampleRate,
                                 EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA |
                                     EBUR128_MODE_SAMPLE_PEAK);
        const float* data = audio().interleaved.data();
        // The pointer advances two floats per frame, so block start 512 begins at float 1024.
        for (int start = 0; start < numFrames; start += hostBlock)
            ebur128_add_frames_float (st, data + 2 * start, (size_t) std::min (hostBlock, numFrames - start));

        Figures f;
        double left = 0, right = 0;
        ebur128_loudness_momentary (st, &f.momentary);
        ebur128_loudness_shortterm (st, &f.shortTerm);
        ebur128_loudness_global (st, &f.integrated);
        ebur128_loudness_range (st, &f.range);
        ebur128_sample_peak (st, 0, &left);
        ebur128_sample_peak (st, 1, &right);
        // Both channels' linear sample peaks reduce to the larger one, converted to dBFS.
        f.peakDb = 20.0 * std::log10 (std::max (left, right));
        ebur128_destroy (&st);
        return f;
    }

    // The momentary figure is passed in by the caller, which reads it from its own meter; the
    // other four come from the source.
    Figures figuresOf (const ILufsSource& source, float momentary)
    {
        return {momentary, source.getShortTermLufs(), source.getIntegratedLufs(), source.getLoudnessRange(),
                source.getPeakMax()};
    }

    void printFigures (const char* who, const Figures& f)
    {
        std::printf ("  %-12s M %.3f  S %.3f  I %.3f LUFS  LRA %.3f LU  peak %.3f dBFS\n", who, f.momentary,
                     f.shortTerm, f.integrated, f.range, f.peakDb);
    }

    // Each repetition times one run of ours and then one reference run, so a change in machine
    // load falls on both. The printed ratio is reference over ours: 120 ms against 60 ms gives
    // 2.00, and 60 ms for 60 s of audio prints 1000x real time.
    template <typename Ours> double compare (const char* name, const char* ourLabel, Ours&& runOurs)
    {
        std::vector<double> ourTimes, referenceTimes;
        for (int r = 0; r < repetitions; ++r)
        {
            ourTimes.push_back (bench::medianSeconds (runOurs, 1));
            referenceTimes.push_back (bench::medianSeconds ([] { runLibebur128(); }, 1));
        }
        // Takes its vector by value, so nth_element reorders a copy. With 11 repetitions it picks
        // index 5, the true middle.
        const auto median = [] (std::vector<double> v)
        {
            std::nth_element (v.begin(), v.begin() + (long) v.size() / 2, v.end());
            return v[v.size() / 2];
        };
        const double ours = median (ourTimes), reference = median (referenceTimes);
        std::printf ("%d s stereo at %.0f Hz in %d-sample blocks, median of %d:\n", seconds, sampleRate, hostBlock,
                     repetitions);
        std::printf ("  %-12s %8.2f ms  (%.0fx real time)\n", ourLabel, ours * 1000.0, seconds / ours);
        std::printf ("  %-12s %8.2f ms  (%.0fx real time)\n", "libebur128", reference * 1000.0, seconds / reference);
        const double ratio = reference / ours;
        std::printf ("%s: %.2f\n", name, ratio);
        return ratio;
    }

    // Stands in for a view: copies the block into its own storage, as the real sinks do.
    struct CopyingSink final : public IAudioDataSink
    {
        // Sized to one host block; a longer incoming block is cut to 512 samples, and extra
        // channels are ignored.
        juce::AudioBuffer<float> storage{2, hostBlock};

        void pushSamples (const juce::AudioBuffer<float>& buffer) override
        {
            const int n = std::min (buffer.getNumSamples(), storage.getNumSamples());
            for (int ch = 0; ch < std::min (buffer.getNumChannels(), storage.getNumChannels()); ++ch)
                storage.copyFrom (ch, 0, buffer, ch, 0, n);
        }

        // The sample rate is not used by this sink.
        void setSampleRate (double) override {}
    };
} // namespace

static bench::Registrar loudnessMode ("loudness",
                                      []
                                      {
                                          LoudnessMeter meter;
                                          auto& planar = audio().planar;
                                          // prepare runs at the start of every run, so each timed
                                          // run includes it.
                                          const auto runOurs = [&]
                                          {
                                              meter.prepare (sampleRate);
                                              // This AudioBuffer constructor refers to planar's
                                              // channel memory at the given offset instead of
                                              // copying it; it takes non-const pointers, hence the
                                              // const_cast.
                                              for (int start = 0; start < numFrames; start += hostBlock)
                                                  meter.process (juce::AudioBuffer<float> (
                                                      const_cast<float* const*> (planar.getArrayOfReadPointers()), 2,
                                                      start, std::min (hostBlock, numFrames - start)));
                                          };

                                          // One untimed run first, so the printed figures can be
                                          // checked against the reference before the timing
                                          // starts.
                                          runOurs();
                                          std::printf ("figures after the run:\n");
                                          printFigures ("LoudnessMeter", figuresOf (meter, meter.getMomentaryLufs()));
                                          printFigures ("libebur128", runLibebur128());

                                          compare ("loudness_vs_libebur128", "LoudnessMeter", runOurs);
                                          return 0;
                                      });

static bench::Registrar
    blockMode ("block",
               []
               {
                   juce::ScopedJuceInitialiser_GUI juceRuntime;
                   VornalisAudioProcessor processor;
                   // The sinks are declared after the processor and so are destroyed before it;
                   // the removal loop at the end unregisters them first.
                   CopyingSink sinks[4];
                   for (auto& sink : sinks)
                       processor.addDataSink (&sink);

                   juce::AudioBuffer<float> work (2, hostBlock);
                   juce::MidiBuffer midi;
                   auto& planar = audio().planar;
                   const auto runOurs = [&]
                   {
                       processor.prepareToPlay (sampleRate, hostBlock);
                       for (int start = 0; start < numFrames; start += hostBlock)
                       {
                           const int n = std::min (hostBlock, numFrames - start);
                           // With avoidReallocating set, resizing for a shorter block would keep
                           // the storage; here every block is 512, so the size never changes.
                           work.setSize (2, n, false, false, true);
                           // Each block is copied into work, so processBlock gets its own buffer
                           // rather than the shared planar audio.
                           for (int ch = 0; ch < 2; ++ch)
                               work.copyFrom (ch, 0, planar, ch, start, n);
                           processor.processBlock (work, midi);
                       }
                   };

                   runOurs();
                   std::printf ("figures after the run:\n");
                   // The momentary figure is read from the processor's own loudness meter.
                   printFigures ("processor", figuresOf (processor, processor.dsp.loudnessMeter.getMomentaryLufs()));
                   printFigures ("libebur128", runLibebur128());

                   compare ("block_vs_libebur128", "processor", runOurs);

                   for (auto& sink : sinks)
                       processor.removeDataSink (&sink);
                   return 0;
               });

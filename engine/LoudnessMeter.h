#pragma once

#include "engine/ILufsSource.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <vector>

// ITU-R BS.1770 loudness of the processed output: K-weighting, 100 ms measurement blocks,
// momentary (400 ms) and short-term (3 s) loudness, gated integrated loudness, the loudness range
// of EBU Tech 3342, the sample peak of the last 3 s, maxima since the last reset, PSR and PLR.
//
// prepare and process belong to the thread that runs the DSP; the getters and requestReset may be
// called from any thread. Every figure is an atomic float overwritten at a block end, so a reader
// may see figures from two successive block ends, never a torn value.
class LoudnessMeter final : public ILufsSource
{
public:
    static constexpr float floorDb = -100.0f;        // "no measurement" for loudness and peaks
    static constexpr int blocksPerSecond = 10;       // 100 ms measurement blocks
    static constexpr int momentaryBlocks = 4;        // 400 ms
    static constexpr int shortTermBlocks = 30;       // 3 s, also the span of the peak figure
    static constexpr int integratedCapacity = 36000; // one hour of momentary values
    static constexpr int rangeCapacity = 18000;      // 30 minutes of short-term values
    static constexpr int blocksPerRecompute = 10;    // integrated and range once per second

    // Allocates every ring here so that neither prepare nor process allocates.
    LoudnessMeter();

    // Not concurrently with process. Starts every measurement over.
    void prepare (double newSampleRate);

    // Audio thread. Channel 0 is left, channel 1 right; a single channel counts as both.
    void process (const juce::AudioBuffer<float>& buffer);

    float getShortTermLufs() const override { return load (published.shortTermLufs); }
    float getIntegratedLufs() const override { return load (published.integratedLufs); }
    float getPsr() const override { return load (published.psr); }
    float getLoudnessRange() const override { return load (published.loudnessRange); }
    float getMomentaryMax() const override { return load (published.momentaryMax); }
    float getShortTermMax() const override { return load (published.shortTermMax); }
    float getPeakMax() const override { return load (published.peakMax); }
    float getPlr() const override { return load (published.plr); }
    void requestReset() override { resetRequested.store (true, std::memory_order_relaxed); }

    float getMomentaryLufs() const { return load (published.momentaryLufs); } // LUFS
    float getPeakDb() const { return load (published.peakDb); }               // dBFS, last 3 s

private:
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    // Transposed direct form II states of one channel's two stages.
    struct ChannelState
    {
        double z1Shelf = 0.0, z2Shelf = 0.0, z1HighPass = 0.0, z2HighPass = 0.0;
    };

    struct Figures
    {
        float momentaryLufs = floorDb, shortTermLufs = floorDb, integratedLufs = floorDb, peakDb = floorDb;
        float psr = 0.0f, loudnessRange = floorDb;
        float momentaryMax = floorDb, shortTermMax = floorDb, peakMax = floorDb, plr = 0.0f;
    };

    struct PublishedFigures
    {
        std::atomic<float> momentaryLufs{floorDb}, shortTermLufs{floorDb}, integratedLufs{floorDb}, peakDb{floorDb},
            psr{0.0f}, loudnessRange{floorDb}, momentaryMax{floorDb}, shortTermMax{floorDb}, peakMax{floorDb},
            plr{0.0f};
    };

    static float load (const std::atomic<float>& figure) { return figure.load (std::memory_order_relaxed); }

    void designKWeighting();
    void restartLongTerm();
    void accumulate (const float* left, const float* right, int numSamples);
    void endBlock();
    void recomputeIntegrated();
    void recomputeRange();
    void publish();

    // Written by prepare, read by the audio thread.
    double sampleRate = 48000.0;
    int blockSize = 4800;
    Biquad shelf, highPass;

    // Audio thread only from here to `figures`.
    std::array<ChannelState, 2> channels{};
    int samplesInBlock = 0;
    double blockSumSquares = 0.0;
    float blockPeak = 0.0f;

    std::array<float, shortTermBlocks> window{};
    int windowIndex = 0, windowCount = 0;

    std::array<float, shortTermBlocks> peakRing{};
    int peakIndex = 0, peakCount = 0;

    std::vector<float> integratedRing; // momentary mean squares
    int integratedIndex = 0, integratedCount = 0, blocksSinceIntegrated = 0;

    std::vector<float> rangeRing;    // short-term mean squares
    std::vector<float> rangeScratch; // partially ordered copy for the percentiles
    int rangeIndex = 0, rangeCount = 0, blocksSinceRange = 0;

    Figures figures;            // the audio thread's working copy
    PublishedFigures published; // what readers see

    std::atomic<bool> resetRequested{false}; // set by any thread, taken by the audio thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessMeter)
};

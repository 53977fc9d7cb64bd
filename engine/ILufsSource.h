#pragma once

// Loudness figures of the processed output, for the loudness panel. -100 means "no measurement"
// for every loudness and peak figure; PSR and PLR are 0 while either of their inputs is -100.
class ILufsSource
{
public:
    virtual ~ILufsSource() = default;

    virtual float getShortTermLufs() const = 0;  // LUFS
    virtual float getIntegratedLufs() const = 0; // LUFS
    virtual float getPsr() const = 0;            // dB
    virtual float getLoudnessRange() const = 0;  // LU
    virtual float getMomentaryMax() const = 0;   // LUFS
    virtual float getShortTermMax() const = 0;   // LUFS
    virtual float getPeakMax() const = 0;        // dBFS
    virtual float getPlr() const = 0;            // dB

    // Any thread: the audio thread restarts the long-term figures at its next block.
    virtual void requestReset() = 0;
};

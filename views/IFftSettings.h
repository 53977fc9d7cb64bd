#pragma once

// Analysis settings of the spectrum display. Set the FFT order before the overlap: the hop size
// derives from both.
struct IFftSettings
{
    virtual ~IFftSettings() = default;

    virtual void setFftOrder (int order) = 0;
    virtual int getFftOrder() = 0;
    virtual void setOverlap (int framesPerWindow) = 0;
    virtual int getOverlap() = 0;
    virtual void setSmoothing (int mode) = 0; // 0 off, 1 1/3, 2 1/6, 3 1/12 octave
    virtual int getSmoothing() = 0;
    virtual void setDecay (float decay) = 0; // 0 to 1
    virtual float getDecay() = 0;
    virtual void setSlope (float dbPerOctave) = 0;
    virtual float getSlope() = 0;
};

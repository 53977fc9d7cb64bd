#pragma once

#include "views/IVisualizerControls.h"

// Control surface of the oscilloscope beyond what it shares with the spectrum analyser; called by
// the footer, the keyboard shortcuts, the preference panel and the editor. Message thread only.
class IOscilloscopeControls : public IVisualizerControls
{
public:
    ~IOscilloscopeControls() override = default;

    virtual void setVerticalScale (float scale) = 0; // amplitude multiplier, 0.1 to 5
    virtual float getVerticalScale() const = 0;
    virtual void setTimeDivision (int index) = 0; // 0 (1/16 note) to 7 (8 bars)
    virtual float getWindowLengthMs() const = 0;
    virtual void setBpm (double bpm) = 0; // changes under 0.01 bpm are ignored
    virtual void setSpectralColouring (bool enabled) = 0;
    virtual bool isSpectralColouring() const = 0;
    virtual void setSplitView (bool split) = 0;
    virtual bool isSplitView() const = 0;
    virtual void setBrightness (float brightness) = 0; // 0 to 2
    virtual float getBrightness() const = 0;
};

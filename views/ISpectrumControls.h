#pragma once

#include "views/IVisualizerControls.h"

#include <functional>

// Control surface of the spectrum analyser beyond what it shares with the oscilloscope; called by
// the footer, the keyboard shortcuts and the editor. Message thread only.
class ISpectrumControls : public IVisualizerControls
{
public:
    ~ISpectrumControls() override = default;

    virtual void setHoldEnabled (bool enabled) = 0;
    virtual bool isHoldEnabled() const = 0;
    virtual void auditionBand (bool on, float frequencyHz, float q) = 0;
    virtual void saveTargetCurve() = 0;                                   // opens a save dialog
    virtual void loadTargetCurve (std::function<void (bool)> onDone) = 0; // opens a load dialog
    virtual void clearTargetCurve() = 0;
    virtual bool hasTargetCurve() const = 0;
    virtual void setTargetVisible (bool visible) = 0;
    virtual bool isTargetVisible() const = 0;
};

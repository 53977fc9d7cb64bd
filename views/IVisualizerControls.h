#pragma once

// Control surface shared by the spectrum analyser and the oscilloscope, called by the footer, the
// keyboard shortcuts and the editor. Message thread only. Channel modes: 0 M/S, 1 L/R, 2 TRN;
// any other value means M/S.
class IVisualizerControls
{
public:
    virtual ~IVisualizerControls() = default;

    virtual void setPrimaryVisible (bool visible) = 0;
    virtual void setSecondaryVisible (bool visible) = 0;
    virtual void setGhostVisible (bool visible) = 0;
    virtual void setFrozen (bool frozen) = 0;
    virtual bool isFrozen() const = 0;
    virtual void setChannelMode (int mode) = 0;
    virtual void setSidechainAvailable (bool available) = 0;
    virtual void setReferenceActive (bool active) = 0; // traces take the reference colours while set
};

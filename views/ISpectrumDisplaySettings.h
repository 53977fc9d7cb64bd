#pragma once

#include "views/IColorSettings.h"
#include "views/IFftSettings.h"
#include "views/IRangeSettings.h"
#include "views/IReferenceLineSettings.h"

// Everything of the spectrum display that the settings file and the preference panel reach.
// IRangeSettings comes first so that it shares this interface's table of virtual operations.
struct ISpectrumDisplaySettings : public IRangeSettings,
                                  public IColorSettings,
                                  public IFftSettings,
                                  public IReferenceLineSettings
{
    ~ISpectrumDisplaySettings() override = default;

    virtual void setSolidFill (bool solid) = 0;
    virtual bool getSolidFill() = 0;
    virtual void setBrightness (float brightness) = 0; // 0 to 2
    virtual float getBrightness() = 0;
    virtual void setFrequencyScale (int scale) = 0; // 1 linear, anything else logarithmic
    virtual int getFrequencyScale() = 0;
};

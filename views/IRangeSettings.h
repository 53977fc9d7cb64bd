#pragma once

// Level and frequency range of the spectrum display. Setters limit what they are given.
struct IRangeSettings
{
    virtual ~IRangeSettings() = default;

    virtual void setDbRange (float minDb, float maxDb) = 0;
    virtual void setFrequencyRange (float minHz, float maxHz) = 0;
    virtual float getMinDb() = 0;
    virtual float getMaxDb() = 0;
    virtual float getMinFrequency() = 0; // Hz, as set; the drawing may start higher
    virtual float getMaxFrequency() = 0; // Hz
};

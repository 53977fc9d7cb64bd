/*
 * Records what a footer sends to the spectrum and oscilloscope views, so tests can assert it
 * afterwards. FakeVisualizer adds the calls common to both view interfaces on top of whichever
 * interface it is given, and keeps visibility, freeze and channel mode in public fields.
 * FakeSpectrum and FakeScope add the calls that belong to each view. FakeSpectrum holds the
 * callback of a target-curve load instead of running it, so a test decides when the load finishes
 * and whether it succeeds.
 */
#pragma once

#include "views/IOscilloscopeControls.h"
#include "views/ISpectrumControls.h"

#include <functional>

// Stand-ins for the two views that remember what the footer told them. The visibility flags
// start at -1 so a test can tell "never set" from "set to false".
template <typename Controls> struct FakeVisualizer : Controls
{
    void setPrimaryVisible (bool v) override { primaryVisible = v; }
    void setSecondaryVisible (bool v) override { secondaryVisible = v; }
    void setGhostVisible (bool v) override { ghostVisible = v; }
    void setFrozen (bool f) override { frozen = f; }
    bool isFrozen() const override { return frozen; }
    void setChannelMode (int mode) override { channelMode = mode; }
    // Sidechain and reference state are accepted and forgotten, so no test can read them back from
    // these fakes.
    void setSidechainAvailable (bool) override {}
    void setReferenceActive (bool) override {}

    int primaryVisible = -1;
    int secondaryVisible = -1;
    int ghostVisible = -1;
    bool frozen = false;
    // Stored without checking, including modes outside 0..2; -1 shows that no mode ever reached
    // the view.
    int channelMode = -1;
};

struct FakeSpectrum final : FakeVisualizer<ISpectrumControls>
{
    void setHoldEnabled (bool enabled) override { hold = enabled; }
    bool isHoldEnabled() const override { return hold; }
    void auditionBand (bool, float, float) override {}
    // Counts calls rather than capturing a curve, so a test checks how many saves the footer
    // requested.
    void saveTargetCurve() override { ++saves; }
    // Moves the callback into pendingLoad, replacing any unfinished one; calling it later with
    // true or false acts out a loaded or a cancelled file choice.
    void loadTargetCurve (std::function<void (bool)> onDone) override { pendingLoad = std::move (onDone); }
    void clearTargetCurve() override {}
    // Always reports no curve, so the footer's target state can come only from the result it is
    // passed in the load callback.
    bool hasTargetCurve() const override { return false; }
    void setTargetVisible (bool visible) override { targetVisible = visible; }
    bool isTargetVisible() const override { return targetVisible; }

    bool hold = false;
    int saves = 0;
    bool targetVisible = false;
    std::function<void (bool)> pendingLoad; // the open "dialog"; the test finishes it
};

struct FakeScope final : FakeVisualizer<IOscilloscopeControls>
{
    // scaleCalls grows on every call, even when the value is unchanged, so a test can see whether
    // a view switch sent the scale again.
    void setVerticalScale (float s) override
    {
        scale = s;
        ++scaleCalls;
    }
    float getVerticalScale() const override { return scale; }
    void setTimeDivision (int index) override { timeDivision = index; }
    float getWindowLengthMs() const override { return 0.0f; }
    void setBpm (double) override {}
    void setSpectralColouring (bool on) override { spectral = on; }
    bool isSpectralColouring() const override { return spectral; }
    void setSplitView (bool) override {}
    bool isSplitView() const override { return false; }
    void setBrightness (float) override {}
    float getBrightness() const override { return 1.0f; }

    // Starts at 0 so a scale the footer sends is easy to tell from the initial value.
    float scale = 0.0f;
    int scaleCalls = 0;
    int timeDivision = -1;
    bool spectral = false;
};

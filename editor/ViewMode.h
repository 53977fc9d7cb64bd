#pragma once

// The editor's two views; the values are stored as "viewMode" in the "Display" tree.
enum class ViewMode : int
{
    Spectrum = 0,
    Oscilloscope = 1
};

/*
 * Holds one fixed table of seven adjoining bands from 20 Hz to 20 kHz and derives each band's
 * centre and Q from its edges. lookup scans the bands in order.
 */
#pragma once

#include <array>

// The seven named bands of the analyser's band strip.
struct FrequencyBand final
{
    const char* name;
    float lowHz;
    float highHz;

    float centreHz() const noexcept { return (lowHz + highHz) * 0.5f; }
    // Q is centre over bandwidth: Mid (600 to 2000 Hz) has centre 1300 and width 1400, so Q is
    // about 0.93.
    float q() const noexcept { return centreHz() / (highHz - lowHz); }

    static const std::array<FrequencyBand, 7>& all() noexcept
    {
        // Each upper edge is the next band's lower edge, so a frequency matches at most one band,
        // and 20000 Hz or below 20 Hz gives -1.
        static const std::array<FrequencyBand, 7> bands{{{"Sub", 20.0f, 80.0f},
                                                         {"Low", 80.0f, 300.0f},
                                                         {"Low-Mid", 300.0f, 600.0f},
                                                         {"Mid", 600.0f, 2000.0f},
                                                         {"Hi-Mid", 2000.0f, 6000.0f},
                                                         {"High", 6000.0f, 12000.0f},
                                                         {"Air", 12000.0f, 20000.0f}}};
        return bands;
    }

    // The band holding f (lower edge included, upper excluded), or -1.
    static int lookup (float frequencyHz) noexcept
    {
        const auto& bands = all();

        for (size_t i = 0; i < bands.size(); ++i)
            if (bands[i].lowHz <= frequencyHz && frequencyHz < bands[i].highHz)
                return (int) i;

        return -1;
    }
};

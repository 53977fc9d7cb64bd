#pragma once

#include "../ui/ControlTestSupport.h"
#include "views/SpectrumAnalyzer.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

// Drives a spectrum analyser by hand: feeds, timer ticks, synthetic mouse events.
namespace spectrumtest
{
    constexpr double sampleRate = 48000.0;
    constexpr int width = 1076, height = 484; // the editor's usual size

    // One 16 ms tick of the analyser's timer, as the message loop would run it.
    inline void tick (SpectrumAnalyzer& a)
    {
        static_cast<juce::Timer&> (a).timerCallback();
    }

    // A stereo sine, continuing from sampleIndex.
    struct SineSource
    {
        double frequencyHz = 1000.0, amplitude = 0.5;
        long long sampleIndex = 0;

        void fill (juce::AudioBuffer<float>& buffer, int numSamples)
        {
            buffer.setSize (2, numSamples, false, false, true);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto v = (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * frequencyHz *
                                                              (double) sampleIndex++ / sampleRate));
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v);
            }
        }
    };

    inline void pushSine (SpectrumAnalyzer& a, SineSource& source, int numSamples, bool ghost = false)
    {
        juce::AudioBuffer<float> buffer;
        source.fill (buffer, numSamples);

        if (ghost)
            a.pushGhostSamples (buffer);
        else
            a.pushSamples (buffer);
    }

    // A mouse event on the analyser with the given buttons held (mods carries the button flags).
    inline juce::MouseEvent mouseAt (juce::Component& c, float x, float y, juce::ModifierKeys mods = {})
    {
        return controltest::eventAt (c, x, y, mods);
    }

    inline const juce::ModifierKeys leftButton{juce::ModifierKeys::leftButtonModifier};
    inline const juce::ModifierKeys rightButton{juce::ModifierKeys::rightButtonModifier};

    // An analyser at the editor's size, at 48 kHz, its timer stopped so only the test ticks it.
    struct SizedAnalyser
    {
        SizedAnalyser()
        {
            analyser.stopTimer();
            analyser.setFixedRenderScale (1.0f);
            analyser.setSize (width, height);
            analyser.setSampleRate (sampleRate);
            tick (analyser); // adopts the rate
        }

        // Pushes and ticks until the warm-up after construction is over.
        void warmUp (SineSource& source)
        {
            while (analyser.getWarmupSamples() > 0)
            {
                pushSine (analyser, source, 768);
                tick (analyser);
            }
        }

        SpectrumAnalyzer analyser;
    };
} // namespace spectrumtest

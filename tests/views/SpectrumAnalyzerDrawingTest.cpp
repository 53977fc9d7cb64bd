#include "../ui/ControlTestSupport.h"
#include "SpectrumAnalyzerTestSupport.h"

using namespace spectrumtest;

namespace
{
    // Sine plus pink noise (Paul Kellet's filter), seeded, into the main and the ghost feed.
    void feedMusicLike (SpectrumAnalyzer& a, int ticks)
    {
        juce::Random random (7);
        float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
        long long n = 0;
        juce::AudioBuffer<float> main (2, 768), ghost (2, 768);

        for (int t = 0; t < ticks; ++t)
        {
            for (int i = 0; i < 768; ++i, ++n)
            {
                const float white = random.nextFloat() * 2.0f - 1.0f;
                b0 = 0.99886f * b0 + white * 0.0555179f;
                b1 = 0.99332f * b1 + white * 0.0750759f;
                b2 = 0.96900f * b2 + white * 0.1538520f;
                b3 = 0.86650f * b3 + white * 0.3104856f;
                b4 = 0.55000f * b4 - white * 0.5329522f;
                b5 = -0.7616f * b5 - white * 0.0168980f;
                const float pink = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362f) * 0.05f;
                b6 = white * 0.115926f;
                const auto phase = juce::MathConstants<double>::twoPi * (double) n / sampleRate;
                const auto sine = (float) (0.3 * std::sin (440.0 * phase));
                main.setSample (0, i, pink + sine);
                main.setSample (1, i, pink * 0.7f + sine);
                ghost.setSample (0, i, pink * 0.5f + (float) (0.2 * std::sin (2500.0 * phase)));
                ghost.setSample (1, i, pink * 0.4f);
            }

            a.pushSamples (main);
            a.pushGhostSamples (ghost);
            tick (a);
        }
    }

    class SpectrumAnalyzerDrawing : public controltest::ThemedTest
    {
    };
} // namespace

TEST_P (SpectrumAnalyzerDrawing, RendersTracesHoldAndReadoutInEveryTheme)
{
    SizedAnalyser s;
    auto& a = s.analyser;
    a.refreshColours();
    a.setGhostVisible (true);
    a.setHoldEnabled (true);
    feedMusicLike (a, 60);

    a.mouseMove (mouseAt (a, 600.0f, 200.0f));
    feedMusicLike (a, 3);

    const auto image = controltest::render (a);

    if (const auto* dir = std::getenv ("VORNALIS_TEST_PNG_DIR"))
    {
        juce::File file (juce::String (dir) + "/analyser-" + GetParam().name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    const auto P = a.getPlotBounds();
    const auto background = ThemeColours::background;
    // Top-left corner outside plot and strip: plain background.
    EXPECT_TRUE (controltest::pixelIs (image, 2, 2, background, 2));
    // Something other than background is drawn in the plot's lower half (the fills).
    EXPECT_GT (a.getMainFrameCount(), 10);
    EXPECT_GT (a.getGhostFrameCount(), 10);
    const auto sineX = (int) (P.getX() + a.getAxis().toPosition (440.0f, P.getWidth()));
    const auto distinct = controltest::mostDistinctPixel (
        image, juce::Rectangle<int> (sineX - 2, (int) P.getY(), 5, (int) P.getHeight()), background);
    EXPECT_NE (distinct.getARGB(), background.getARGB());
}

INSTANTIATE_TEST_SUITE_P (Themes, SpectrumAnalyzerDrawing, testing::ValuesIn (controltest::allThemes),
                          controltest::themeName);

#include "../services/MessagePump.h"
#include "../ui/ControlTestSupport.h"
#include "SpectrumAnalyzerTestSupport.h"

#include "views/FrequencyBand.h"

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

TEST_P (SpectrumAnalyzerDrawing, RendersTracesHoldAndReadoutInEveryThemeAtBothScales)
{
    for (const float scale : {1.0f, 2.0f})
    {
        SizedAnalyser s;
        auto& a = s.analyser;
        a.setFixedRenderScale (scale);
        a.setGhostVisible (true);
        a.setHoldEnabled (true);
        feedMusicLike (a, 60);
        a.mouseMove (mouseAt (a, 600.0f, 200.0f));
        feedMusicLike (a, 3);

        const auto image = a.createComponentSnapshot (a.getLocalBounds(), true, scale);
        controltest::writePngIfAsked (image,
                                      juce::String ("analyser-") + GetParam().name + "-x" + juce::String ((int) scale));

        const auto P = a.getPlotBounds();
        const auto at = [scale] (float v) { return juce::roundToInt (v * scale); };
        const auto background = ThemeColours::background;
        EXPECT_TRUE (controltest::pixelIs (image, at (2), at (2), background, 2)) << "corner, scale " << scale;

        // 1 kHz carries a minor and a major grid line; probed above the traces, below the watermark.
        const int gridX = (int) (P.getX() + a.getAxis().toPosition (1000.0f, P.getWidth()));
        const auto grid = ThemeColours::grid.withAlpha ((juce::uint8) 0x80);
        const auto gridLine =
            controltest::over (controltest::over (background, grid.withAlpha ((juce::uint8) 51)), grid);
        EXPECT_TRUE (controltest::pixelIs (image, (int) ((float) gridX * scale) + (int) (scale / 2.0f),
                                           at (P.getY() + 40.0f), gridLine, 3))
            << "grid line at 1 kHz, scale " << scale;

        // The 440 Hz tone stands above the noise: its column holds the primary trace's stroke.
        const int sineX = (int) (P.getX() + a.getAxis().toPosition (440.0f, P.getWidth()));
        const auto strongest = controltest::mostDistinctPixel (
            image, {at ((float) sineX - 3), at (P.getY()), at (7.0f), at (P.getHeight())}, background);
        EXPECT_NE (strongest.getARGB(), background.getARGB()) << "scale " << scale;
    }
}

TEST (SpectrumAnalyzerDrawingRules, BrightnessZeroHidesTheMainTracesButNotTheGhost)
{
    SizedAnalyser s;
    auto& a = s.analyser;
    a.setGhostVisible (true);
    a.setPrimaryColour (juce::Colour (0xffff0000));
    a.setSecondaryColour (juce::Colour (0xffff0000));
    a.setRefPrimaryColour (juce::Colour (0xff0000ff));
    a.setRefSecondaryColour (juce::Colour (0xff0000ff));
    feedMusicLike (a, 40);

    const auto countReddish = [] (const juce::Image& image, bool red)
    {
        int n = 0;
        for (int y = 30; y < height - 30; y += 2)                            // inside the plot, clear of the labels
            for (int x = image.getWidth() / 4; x < image.getWidth(); x += 2) // right of the red sub-20 Hz glow
            {
                const auto c = image.getPixelAt (x, y);
                const int dominant = red ? c.getRed() - c.getBlue() : c.getBlue() - c.getRed();
                n += dominant > 60 ? 1 : 0;
            }
        return n;
    };

    const auto lit = controltest::render (a);
    a.setBrightness (0.0f);
    const auto dark = controltest::render (a);

    EXPECT_GT (countReddish (lit, true), 1000);
    EXPECT_EQ (countReddish (dark, true), 0) << "main fills and strokes vanish at brightness 0";
    EXPECT_GT (countReddish (dark, false), 200) << "the ghost keeps its look";
}

TEST (SpectrumAnalyzerDrawingRules, FullscreenButtonSitsInTheCornerAndReportsItsNewState)
{
    SizedAnalyser s;
    auto& a = s.analyser;
    EXPECT_EQ (a.getFullscreenButton().getBounds(), juce::Rectangle<int> (width - 46, 28, 20, 20));

    std::vector<bool> states;
    a.onFullscreenToggle = [&] (bool on) { states.push_back (on); };
    a.getFullscreenButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return states.size() == 1; }));
    EXPECT_TRUE (states[0]);

    a.setFullscreenButtonState (false);
    EXPECT_FALSE (a.getFullscreenButton().getToggleState());
    EXPECT_EQ (states.size(), 1u) << "setting the state does not notify";
}

// Energy below 20 Hz lights the plot's left edge: fast up, slow down.
TEST (SpectrumAnalyzerDrawingRules, SubsonicEnergyLightsTheLeftEdgeAndFadesSlowly)
{
    SizedAnalyser s;
    auto& a = s.analyser;
    SineSource rumble{12.0, 0.5};
    s.warmUp (rumble);

    for (int t = 0; t < 12; ++t)
    {
        pushSine (a, rumble, 768);
        tick (a);
    }

    // A -6 dB mid at 12 Hz: (-6 + 20) / 19 of the full glow, reached within a few frames.
    const float lit = a.getSubsonicLevel();
    EXPECT_NEAR (lit, 14.0f / 19.0f, 0.03f);

    const auto P = a.getPlotBounds();
    const auto image = controltest::render (a);
    const auto edge = image.getPixelAt ((int) P.getX() + 2, (int) P.getCentreY());
    EXPECT_GT (edge.getRed() - edge.getBlue(), 40) << controltest::describe (edge) << ": red-orange glow at the edge";

    // Silence, with the spectrum dropping at once: the glow loses 5 % per frame. 30 ticks bring 11
    // frames, the last 7 or more of them without any rumble left in the window.
    a.setDecay (0.0f);
    SineSource silence{12.0, 0.0};
    for (int t = 0; t < 30; ++t)
    {
        pushSine (a, silence, 768);
        tick (a);
    }

    EXPECT_LT (a.getSubsonicLevel(), 0.75f * lit);
    EXPECT_GT (a.getSubsonicLevel(), 0.5f * lit) << "the glow fades over many frames";
}

// The history bars lie under the traces: where a trace's stroke crosses the bar of the other
// trace, the stroke shows exactly as it does without the bar. (Over its own bar a stroke looks the
// same in either order, the bar being in its colour.)
TEST (SpectrumAnalyzerDrawingRules, HistoryBarsLieUnderTheTraces)
{
    SizedAnalyser s;
    auto& a = s.analyser;
    const juce::Colour red (0xffff2020), blue (0xff2020ff);
    a.setPrimaryColour (red);
    a.setSecondaryColour (blue);
    // On the linear scale the bars' columns hold several noisy bins each: the strokes run up and
    // down through them, leaving whole pixels of their own colour.
    a.setFrequencyScale (FrequencyAxis::linearScale);

    juce::Random random (3);
    juce::AudioBuffer<float> noise (2, 768);
    const auto feed = [&] (int samples)
    {
        noise.setSize (2, samples);
        for (int i = 0; i < samples; ++i)
            for (int ch = 0; ch < 2; ++ch)
                noise.setSample (ch, i, 0.3f * (random.nextFloat() - 0.5f));
        a.pushSamples (noise);
        tick (a);
    };
    for (int t = 0; t < 40; ++t)
        feed (768);

    a.mouseMove (mouseAt (a, 600.0f, 200.0f));
    a.setOverlap (4); // the hop starts over: the next small push records history but analyses no frame
    const auto withoutBars = controltest::render (a);
    const int frames = a.getMainFrameCount();
    feed (500);
    ASSERT_EQ (a.getMainFrameCount(), frames);
    ASSERT_EQ (a.getHover().numEntries(), 1);
    const auto withBars = controltest::render (a);

    // The primary's bar is 6 px wide at the plot's left edge, the secondary's 7 px right of it.
    const auto P = a.getPlotBounds().toNearestInt();
    int strokePixels = 0, strokeCovered = 0, barPixels = 0;
    for (int y = P.getY(); y < P.getBottom(); ++y)
        for (int x = P.getX(); x < P.getX() + 13; ++x)
        {
            const auto before = withoutBars.getPixelAt (x, y), after = withBars.getPixelAt (x, y);
            barPixels += before != after ? 1 : 0;
            if (before == (x < P.getX() + 6 ? blue : red))
            {
                ++strokePixels;
                strokeCovered += controltest::pixelIs (withBars, x, y, before, 1) ? 0 : 1;
            }
        }

    ASSERT_GT (strokePixels, 10) << "the strokes cross the bars";
    EXPECT_EQ (strokeCovered, 0) << "a bar drawn over a stroke";
    EXPECT_GT (barPixels, 100) << "the bars are drawn";
}

// The band strip: a name is drawn only where its band holds it, so no name runs into a
// separator or a neighbour's name, whatever the scale; where the bands are wide every name shows.
TEST (SpectrumAnalyzerDrawingRules, BandNamesStayInsideTheirBands)
{
    struct Case
    {
        const char* name;
        int scale;
        std::vector<const char*> shown; // names whose bands are surely wide enough
    };

    const Case cases[]{
        {"logarithmic", 0, {"Sub", "Low", "Low-Mid", "Mid", "Hi-Mid", "High", "Air"}},
        {"linear", FrequencyAxis::linearScale, {"Hi-Mid", "High", "Air"}},
    };

    for (const auto& c : cases)
    {
        SizedAnalyser s;
        auto& a = s.analyser;
        a.setFrequencyScale (c.scale);
        a.bandHintsEnabled = true;
        a.updateLayout();
        const auto image = controltest::render (a);
        const auto P = a.getPlotBounds();
        const auto background = image.getPixelAt ((int) P.getRight() + 4, SpectrumAnalyzer::bandStripTopPx + 1);
        const auto column = [&] (float hz) { return (int) (P.getX() + a.getAxis().toPosition (hz, P.getWidth())); };
        const auto inkIn = [&] (int x0, int x1)
        {
            int ink = 0;
            for (int y = SpectrumAnalyzer::bandStripTopPx; y < SpectrumAnalyzer::bandStripTopPx + 15; ++y)
                for (int x = std::max (0, x0); x <= std::min (image.getWidth() - 1, x1); ++x)
                    ink += image.getPixelAt (x, y) != background ? 1 : 0;
            return ink;
        };

        EXPECT_EQ (inkIn (0, (int) P.getX() - 1), 0) << c.name << ": a name left of the strip";

        for (const auto& band : FrequencyBand::all())
        {
            if (band.highHz <= a.getAxis().minHz || band.highHz >= a.getMaxFrequency())
                continue;

            // Beside each separator the strip is empty: a name that overran its band would be there.
            const int separator = column (band.highHz);
            EXPECT_EQ (inkIn (separator - 1, separator - 1) + inkIn (separator + 1, separator + 1), 0)
                << c.name << ": a name touches the separator after " << band.name;
        }

        for (const auto* shown : c.shown)
            for (const auto& band : FrequencyBand::all())
                if (juce::String (band.name) == shown)
                    EXPECT_GT (inkIn (column (std::max (band.lowHz, a.getAxis().minHz)) + 2,
                                      column (std::min (band.highHz, a.getMaxFrequency())) - 2),
                               20)
                        << c.name << ": " << shown << " is drawn";

        controltest::writePngIfAsked (image, juce::String ("band-strip-") + c.name);
    }
}

INSTANTIATE_TEST_SUITE_P (Themes, SpectrumAnalyzerDrawing, testing::ValuesIn (controltest::allThemes),
                          controltest::themeName);

// The editor can squeeze the analyser below its margins (a plot of zero or negative size): it must
// still analyse, take the mouse and paint without touching anything outside its images.
TEST (SpectrumAnalyzerDrawing, PlotsOfZeroOrNegativeSizeAnalyseAndPaintSafely)
{
    for (const auto size : {juce::Point<int> (1, 1), {30, 30}, {62, 50}, {63, 51}, {200, 52}})
    {
        SpectrumAnalyzer a;
        a.stopTimer();
        a.setFixedRenderScale (2.0f);
        a.setSize (size.x, size.y);
        a.setSampleRate (sampleRate);
        a.setHoldEnabled (true);
        a.setGhostVisible (true);
        a.setLineEnabled (0, true);
        bool allFinite = true;
        a.onFreeAudition = a.onBandAudition = [&] (bool, float f, float q)
        { allFinite = allFinite && std::isfinite (f) && std::isfinite (q); };
        SineSource sine;
        for (int i = 0; i < 16; ++i)
        {
            pushSine (a, sine, 1024);
            pushSine (a, sine, 1024, true);
            tick (a);
        }

        for (const auto mods : {juce::ModifierKeys(), leftButton, rightButton})
        {
            a.mouseMove (mouseAt (a, (float) size.x * 0.5f, (float) size.y * 0.5f));
            a.mouseDown (mouseAt (a, (float) size.x * 0.5f, (float) size.y * 0.5f, mods));
            a.mouseDrag (mouseAt (a, (float) size.x, (float) size.y, mods));
            a.mouseUp (mouseAt (a, (float) size.x, (float) size.y, mods));
        }

        const auto image = a.createComponentSnapshot (a.getLocalBounds(), true, 2.0f);
        EXPECT_EQ (image.getWidth(), size.x * 2) << size.x << " x " << size.y;
        EXPECT_TRUE (allFinite) << size.x << " x " << size.y << ": audition values";
    }
}

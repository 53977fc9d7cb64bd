#include "views/StereoMeteringPanel.h"

#include "ui/ColourOps.h"
#include "ui/MonoFonts.h"
#include "ui/ThemeColours.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>

namespace
{
    constexpr const char* bandLabels[StereoMeteringPanel::numBands]{"31", "63", "125", "250", "500",
                                                                    "1k", "2k", "4k",  "8k",  "16k"};
    constexpr double upperBandEdge = 1.4142135;  // half an octave up
    constexpr double lowerBandEdge = 0.70710677; // half an octave down
    constexpr double silenceThreshold = 1.0e-10;
    constexpr float widthGuard = 1.0e-10f;
    constexpr juce::uint32 negativeCorrelationArgb = 0xffcc4444;
    constexpr juce::uint8 gridAlpha = 0x99;
    constexpr juce::uint8 rampAlpha = 0x4c;
    constexpr float figureChipPaddingPx = 3.0f;
    constexpr float visibleCorrelation = 0.01f;
    constexpr double goniometerReach = 0.88; // of the half-width, so full-scale points stay inside

    // A host can hand over NaN or infinity; it enters every analysis as silence so that no
    // smoothed figure or persistent pixel keeps it.
    inline float finiteOrZero (float sample) noexcept
    {
        return std::isfinite (sample) ? sample : 0.0f;
    }

    // Splat weights of the 3 x 3 block around a point: centre, edges, corners.
    constexpr float splatWeights[3][3]{{0.15f, 0.45f, 0.15f}, {0.45f, 1.0f, 0.45f}, {0.15f, 0.45f, 0.15f}};
} // namespace

StereoMeteringPanel::StereoMeteringPanel()
    : AudioVisualizerBase (fifoCapacitySamples, windowSizeSamples)
    , fft (std::make_unique<juce::dsp::FFT> (fftOrder))
    , window ((size_t) fftSize)
    , midData ((size_t) (2 * fftSize))
    , sideData ((size_t) (2 * fftSize))
    , spectrumData ((size_t) (2 * fftSize))
{
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), (size_t) fftSize,
                                                              juce::dsp::WindowingFunction<float>::hann, true);
    figureChipWidthPx = makeMonoFont (fontHeightPx).getStringWidthFloat ("-0.00") + 2.0f * figureChipPaddingPx;
    sampleRateChanged();
}

StereoMeteringPanel::~StereoMeteringPanel()
{
    stopTimer();
}

StereoMeteringPanel::BinRange StereoMeteringPanel::bandBins (float centreHz, double rateHz) noexcept
{
    if (!(rateHz > 0.0) || !std::isfinite (rateHz) || !(centreHz > 0.0f))
        return {};

    const double binWidthHz = rateHz / fftSize;
    // Limited before rounding, so that absurd rates cannot overflow the conversion to int.
    const auto toBin = [] (double bin) { return (int) std::lround (juce::jlimit (0.0, (double) fftSize, bin)); };
    return {std::max (1, toBin (centreHz * lowerBandEdge / binWidthHz)),
            std::min (fftSize / 2, toBin (centreHz * upperBandEdge / binWidthHz))};
}

void StereoMeteringPanel::pushSamples (const juce::AudioBuffer<float>& buffer)
{
    AudioVisualizerBase::pushSamples (buffer);
}

void StereoMeteringPanel::setSampleRate (double newSampleRate)
{
    AudioVisualizerBase::setSampleRate (newSampleRate);
}

void StereoMeteringPanel::sampleRateChanged()
{
    for (size_t band = 0; band < bandRanges.size(); ++band)
        bandRanges[band] = bandBins (bandCentresHz[band], sampleRate);
}

void StereoMeteringPanel::processNewData (int numNewSamples)
{
    if (numNewSamples == 0)
        return;

    updateGoniometer();
    correlation = correlationSmoothing * windowCorrelation() + (1.0f - correlationSmoothing) * correlation;
    placeCorrelationFigure();
    updateBandWidths();
}

//==============================================================================
void StereoMeteringPanel::updateGoniometer()
{
    if (!goniometerImage.isValid())
        return;

    if (ThemeColours::background != goniometerBackground)
        clearImage();

    fadeGoniometer();

    const int width = goniometerImage.getWidth(), height = goniometerImage.getHeight();
    const double cx = width * 0.5, cy = height * 0.5, scale = goniometerReach * cx;
    const auto& left = fifo.getWindowLeft();
    const auto& right = fifo.getWindowRight();
    const auto trace = ThemeColours::primaryTrace;

    juce::Image::BitmapData pixels (goniometerImage, juce::Image::BitmapData::readWrite);

    for (size_t i = 0; i < left.size() && i < right.size(); i += goniometerStride)
    {
        const double l = finiteOrZero (left[i]), r = finiteOrZero (right[i]);
        // A signal in the left channel alone leans toward the "L" letter.
        const double px = cx + (r - l) * 0.5 * scale;
        const double py = cy - (l + r) * 0.5 * scale;

        // Large finite samples land far outside; skipping them also keeps the rounding in range.
        if (px < -2.0 || py < -2.0 || px > width + 1.0 || py > height + 1.0)
            continue;

        const int x = juce::roundToInt (px), y = juce::roundToInt (py);

        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const int sx = x + dx, sy = y + dy;
                if (sx < 0 || sy < 0 || sx >= width || sy >= height)
                    continue;

                auto* pixel = reinterpret_cast<juce::PixelRGB*> (pixels.getPixelPointer (sx, sy));
                pixel->set (
                    juce::Colour (*pixel).interpolatedWith (trace, splatWeights[dy + 1][dx + 1]).getPixelARGB());

                auto& span = markedSpans[(size_t) sy];
                span = span.isEmpty() ? juce::Range<int> (sx, sx + 1) : span.getUnionWith ({sx, sx + 1});
            }
    }
}

void StereoMeteringPanel::fadeGoniometer()
{
    // One translucent fill of the background, done in place. Each step is rounded away from the
    // old value, so a faded point reaches the background exactly instead of settling a few
    // levels off it, which would leave a ghost square around the goniometer.
    juce::Image::BitmapData pixels (goniometerImage, juce::Image::BitmapData::readWrite);
    juce::PixelRGB targetPixel;
    targetPixel.set (goniometerBackground.getPixelARGB());
    juce::uint8 target[3];
    std::memcpy (target, &targetPixel, sizeof (target)); // in the image's own byte order

    const auto step = [] (int from, int to) noexcept
    {
        const int difference = to - from;
        const int rounding = difference > 0 ? 254 : -254;
        return (juce::uint8) (from + (difference * fadeAlpha + rounding) / 255);
    };

    const auto isBackground = [&target] (const juce::uint8* pixel) noexcept
    { return pixel[0] == target[0] && pixel[1] == target[1] && pixel[2] == target[2]; };

    // Only the marked span of each row can differ from the background.
    for (int y = 0; y < pixels.height && y < (int) markedSpans.size(); ++y)
    {
        auto& span = markedSpans[(size_t) y];
        int first = span.getEnd(), last = span.getStart() - 1;

        for (int x = span.getStart(); x < span.getEnd(); ++x)
        {
            auto* pixel = pixels.getPixelPointer (x, y);
            if (isBackground (pixel))
                continue;

            auto* rgb = reinterpret_cast<juce::PixelRGB*> (pixel);
            rgb->setARGB (0xff, step (rgb->getRed(), goniometerBackground.getRed()),
                          step (rgb->getGreen(), goniometerBackground.getGreen()),
                          step (rgb->getBlue(), goniometerBackground.getBlue()));

            if (!isBackground (pixel))
            {
                first = std::min (first, x);
                last = x;
            }
        }

        span = first <= last ? juce::Range<int> (first, last + 1) : juce::Range<int>();
    }
}

float StereoMeteringPanel::windowCorrelation() const noexcept
{
    const auto& left = fifo.getWindowLeft();
    const auto& right = fifo.getWindowRight();
    double lr = 0.0, ll = 0.0, rr = 0.0;

    for (size_t i = 0; i < left.size() && i < right.size(); ++i)
    {
        const double l = finiteOrZero (left[i]), r = finiteOrZero (right[i]);
        lr += l * r;
        ll += l * l;
        rr += r * r;
    }

    const double norm = std::sqrt (ll * rr);
    if (!(norm >= silenceThreshold) || !std::isfinite (norm))
        return 0.0f;

    return (float) juce::jlimit (-1.0, 1.0, lr / norm);
}

void StereoMeteringPanel::updateBandWidths()
{
    const auto& left = fifo.getWindowLeft();
    const auto& right = fifo.getWindowRight();
    const int size = (int) std::min (left.size(), right.size());
    if (size != fftSize)
        return;

    // Mid and side each go through a transform of their own: separating two real signals packed
    // into one complex transform leaves rounding residue in the side spectrum, which a mono
    // signal would show as width wherever its mid energy is only leakage. A zero side input stays
    // exactly zero this way. FFTW's complex plan needs no scratch memory per call; its real-input
    // plan would allocate on every call.
    auto* mid = reinterpret_cast<std::complex<float>*> (midData.data());
    auto* side = reinterpret_cast<std::complex<float>*> (sideData.data());
    auto* spectrum = reinterpret_cast<std::complex<float>*> (spectrumData.data());
    const int oldest = fifo.getWindowWritePos();
    for (int k = 0; k < fftSize; ++k)
    {
        const auto index = (size_t) ((oldest + k) % fftSize);
        const float l = finiteOrZero (left[index]), r = finiteOrZero (right[index]);
        const float w = window[(size_t) k];
        mid[k] = {(l + r) * 0.5f * w, 0.0f};
        side[k] = {(l - r) * 0.5f * w, 0.0f};
    }

    std::array<double, numBands> midEnergy{}, sideEnergy{};
    const auto bandEnergies = [&] (const std::complex<float>* input, std::array<double, numBands>& energy)
    {
        fft->perform (input, spectrum, false);
        for (size_t band = 0; band < energy.size(); ++band)
            for (int bin = bandRanges[band].lowest; bin <= bandRanges[band].highest; ++bin)
                energy[band] += std::norm (std::complex<double> (spectrum[bin]));
    };
    bandEnergies (mid, midEnergy);
    bandEnergies (side, sideEnergy);

    for (size_t band = 0; band < bandWidths.size(); ++band)
    {
        auto share = (float) (sideEnergy[band] / (sideEnergy[band] + midEnergy[band] + widthGuard));
        // Samples near the float limit can still overflow the transform; such a frame counts as
        // silence rather than leaving a NaN in the smoothed width for good.
        if (!std::isfinite (share))
            share = 0.0f;

        bandWidths[band] = widthSmoothing * share + (1.0f - widthSmoothing) * bandWidths[band];
    }
}

//==============================================================================
void StereoMeteringPanel::resized()
{
    const int width = getWidth(), height = getHeight();
    const int section =
        height < minFullHeightPx ? compactGoniometerHeightPx : std::min (width, height - spaceBelowGoniometerPx);

    goniometerArea = {0, 0, width, std::min (height, section)};
    correlationArea = {0, section, width, std::min (std::max (height - section, 0), correlationHeightPx)};
    widthArea = {0, section + correlationHeightPx, width, std::max (height - section - correlationHeightPx, 0)};

    int side = std::min (section - titleHeightPx, width);
    if (side < 2)
        side = 1;

    goniometerBounds = {(width - side) / 2,
                        titleHeightPx + (std::max (std::min (height, section) - titleHeightPx, 0) - side) / 2, side,
                        side};
    placeCorrelationFigure();
    rebuildImage();
}

void StereoMeteringPanel::rebuildImage()
{
    if (goniometerBounds.getWidth() <= 0)
        return;

    renderScale = getRenderScale();
    // Every pixel is opaque: an RGB image is copied where an ARGB one would be blended on each paint.
    const int side = std::max (1, juce::roundToInt ((float) goniometerBounds.getWidth() * renderScale));
    goniometerImage = juce::Image (juce::Image::RGB, side, side, false, juce::NativeImageType());
    markedSpans.assign ((size_t) side, {});
    clearImage();
}

void StereoMeteringPanel::clearImage()
{
    goniometerImage.clear (goniometerImage.getBounds(), ThemeColours::background);
    goniometerBackground = ThemeColours::background;
    std::fill (markedSpans.begin(), markedSpans.end(), juce::Range<int>());
}

juce::Rectangle<int> StereoMeteringPanel::markedArea() const noexcept
{
    int top = -1, bottom = -1, left = std::numeric_limits<int>::max(), right = std::numeric_limits<int>::min();

    for (int y = 0; y < (int) markedSpans.size(); ++y)
    {
        const auto span = markedSpans[(size_t) y];
        if (span.isEmpty())
            continue;

        top = top < 0 ? y : top;
        bottom = y + 1;
        left = std::min (left, span.getStart());
        right = std::max (right, span.getEnd());
    }

    if (top < 0 || renderScale <= 0.0f)
        return {};

    const auto pixels =
        juce::Rectangle<float>::leftTopRightBottom ((float) left, (float) top, (float) right, (float) bottom);
    return ((pixels / renderScale).getSmallestIntegerContainer() + goniometerBounds.getPosition())
        .getIntersection (goniometerBounds);
}

bool StereoMeteringPanel::imageCoversBounds() const noexcept
{
    // At a fractional render scale the rounded image can miss an edge row of pixels.
    const float exactSide = (float) goniometerBounds.getWidth() * renderScale;
    return goniometerImage.isValid() && (float) goniometerImage.getWidth() == exactSide;
}

void StereoMeteringPanel::paint (juce::Graphics& g)
{
    if (goniometerImage.isValid() && std::abs (getRenderScale() - renderScale) > 0.01f)
        rebuildImage();

    // Outside its marked rows the image holds only the background, so a plain fill paints the
    // same pixels for less than a copy; the image is copied where points may be. At a fractional
    // render scale, or before the first update after a theme change, the whole image is drawn.
    const bool imageCovers = imageCoversBounds();
    const auto imageArea = !goniometerImage.isValid()                                        ? juce::Rectangle<int>()
                           : imageCovers && goniometerBackground == ThemeColours::background ? markedArea()
                                                                                             : goniometerBounds;
    {
        const juce::Graphics::ScopedSaveState state (g);
        if (imageCovers)
            g.excludeClipRegion (imageArea);
        g.fillAll (ThemeColours::background);
    }

    g.setFont (makeMonoFont (fontHeightPx));
    paintGoniometer (g, imageArea);
    g.setColour (ThemeColours::border);
    g.fillRect (0, goniometerArea.getBottom(), getWidth(), 1);
    paintCorrelation (g);
    g.setColour (ThemeColours::border);
    g.fillRect (0, correlationArea.getBottom(), getWidth(), 1);
    paintWidths (g);
}

void StereoMeteringPanel::paintGoniometer (juce::Graphics& g, juce::Rectangle<int> imageArea) const
{
    const auto area = goniometerArea;
    g.setColour (ThemeColours::textDim);
    g.drawText ("Goniometer", area.getX(), area.getY(), area.getWidth(), titleHeightPx, juce::Justification::centred,
                true);

    const int bx = goniometerBounds.getX(), by = goniometerBounds.getY(), d = goniometerBounds.getWidth();
    if (!imageArea.isEmpty())
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (imageArea);
        g.drawImage (goniometerImage, goniometerBounds.toFloat());
    }

    g.setColour (ThemeColours::grid.withAlpha (gridAlpha));
    g.fillRect (bx + d / 2, by, 1, d);
    g.fillRect (bx, by + d / 2, d, 1);
    const float radius = 0.9f * (float) d / 2.0f;
    const auto centre = juce::Point<float> ((float) (bx + d / 2), (float) (by + d / 2));
    g.drawEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre), 1.0f);

    g.setColour (ThemeColours::textDim);
    g.drawText ("M", bx, by - 6, d, 18, juce::Justification::centred, true);
    g.drawText ("L", bx - 6, by + d / 2 - 9, 18, 18, juce::Justification::centred, true);
    g.drawText ("R", bx + d - 12, by + d / 2 - 9, 18, 18, juce::Justification::centred, true);
    g.drawText ("S", bx, by + d - 18, d, 18, juce::Justification::centred, true);
}

juce::Rectangle<float> StereoMeteringPanel::getCorrelationBar() const noexcept
{
    const auto area = correlationArea;
    const int title = std::min (area.getHeight(), titleHeightPx);
    const int rest = area.getHeight() - title;
    const int labelRow = std::min (rest, labelRowHeightPx);
    return {(float) (area.getX() + barInsetPx), (float) (area.getY() + title + 2),
            (float) (area.getWidth() >= 9 ? area.getWidth() - 2 * barInsetPx : 0),
            (float) (rest - labelRow >= 5 ? rest - labelRow - barInsetPx : 0)};
}

juce::Rectangle<float> StereoMeteringPanel::getCorrelationFigureArea() const noexcept
{
    const auto bar = getCorrelationBar();
    const auto half =
        figureOnLeft ? bar.withWidth (bar.getWidth() * 0.5f) : bar.withTrimmedLeft (bar.getWidth() * 0.5f);
    return half.withSizeKeepingCentre (std::min (figureChipWidthPx, half.getWidth()), bar.getHeight());
}

// The marker and the centre line must stay visible at every value, and neither may run through
// the figure's digits: the figure sits in the middle of one half of the bar, and moves to the
// other half when the marker reaches it. Deciding only then keeps a correlation that wavers
// around one value from making the figure jump.
void StereoMeteringPanel::placeCorrelationFigure() noexcept
{
    if (std::abs (correlation) <= visibleCorrelation)
        return;

    const auto bar = getCorrelationBar();
    const float marker = bar.getX() + (correlation + 1.0f) * 0.5f * bar.getWidth();
    const auto figure = getCorrelationFigureArea().expanded (1.0f, 0.0f);
    if (marker + 0.5f >= figure.getX() && marker - 0.5f <= figure.getRight())
        figureOnLeft = !figureOnLeft;
}

void StereoMeteringPanel::paintCorrelation (juce::Graphics& g) const
{
    const auto area = correlationArea;
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int title = std::min (h, titleHeightPx);
    const int labelRow = std::min (h - title, labelRowHeightPx);

    g.setColour (ThemeColours::textDim);
    g.drawText ("Correlation", x, y, w, title, juce::Justification::centred, true);

    const auto bar = getCorrelationBar();
    g.setColour (ThemeColours::background);
    g.fillRect (bar);

    const auto colour = correlation >= 0.0f ? ThemeColours::primaryTrace : juce::Colour (negativeCorrelationArgb);
    const float centreX = bar.getX() + bar.getWidth() * 0.5f;

    const float level = bar.getX() + (correlation + 1.0f) * 0.5f * bar.getWidth();
    const bool markerShown = std::abs (correlation) > visibleCorrelation;
    if (markerShown)
    {
        const auto span = juce::Rectangle<float>::leftTopRightBottom (std::min (centreX, level), bar.getY(),
                                                                      std::max (centreX, level), bar.getBottom());
        g.setGradientFill (juce::ColourGradient (colour.withAlpha ((juce::uint8) 0), centreX, 0.0f,
                                                 ColourOps::withAlpha (colour, rampAlpha), level, 0.0f, false));
        g.fillRect (span);
    }

    // The figure's chip of the background keeps the ramp out of its digits, where the ramp passes
    // under it; the marker and the centre line never reach it (placeCorrelationFigure).
    const auto figureArea = getCorrelationFigureArea();
    g.setColour (ThemeColours::background);
    g.fillRect (figureArea.withSizeKeepingCentre (figureArea.getWidth(),
                                                  std::min (g.getCurrentFont().getHeight(), bar.getHeight())));

    if (markerShown)
    {
        g.setColour (colour);
        g.fillRect (juce::Rectangle<float> (level - 0.5f, bar.getY(), 1.0f, bar.getHeight()));
    }

    g.setColour (ThemeColours::textDim);
    g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (centreX), bar.getY(), 1.0f, bar.getHeight()));

    const int rowY = y + h - labelRow;
    g.drawText ("-1", x, rowY, 16, labelRow, juce::Justification::centredLeft, true);
    g.drawText ("0", x, rowY, w, labelRow, juce::Justification::centred, true);
    g.drawText ("+1", x + w - 16, rowY, 16, labelRow, juce::Justification::centredRight, true);

    g.setColour (ThemeColours::text);
    g.drawText (getCorrelationText(), figureArea, juce::Justification::centred, true);
}

void StereoMeteringPanel::paintWidths (juce::Graphics& g) const
{
    const auto area = widthArea;
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int title = std::min (h, titleHeightPx);

    g.setColour (ThemeColours::textDim);
    g.drawText ("Width / Octave", x, y + 2, w, std::max (title - 2, 0), juce::Justification::centred, true);

    const int barsTop = y + title;
    const int barsHeight = std::max (h - title - labelRowHeightPx, 0);
    const int pitch = (w >= 9 ? w - 2 * barInsetPx : 0) / numBands;

    for (int band = 0; band < numBands; ++band)
    {
        const int left = x + barInsetPx + band * pitch;
        const float share = bandWidths[(size_t) band];
        const auto colour = ThemeColours::primaryTrace.interpolatedWith (ThemeColours::secondaryTrace, share);
        // The panel's fill already laid the background under the bars.
        drawLevelBar (g, juce::Rectangle<int> (left + 1, barsTop, pitch - 2, barsHeight).toFloat(), share, colour,
                      juce::Colours::transparentBlack);

        if (band % 2 == 0)
        {
            g.setColour (ThemeColours::textDim);
            g.drawText (bandLabels[band], left, barsTop + barsHeight, 2 * pitch, labelRowHeightPx,
                        juce::Justification::centred, true);
        }
    }
}

void StereoMeteringPanel::drawLevelBar (juce::Graphics& g, juce::Rectangle<float> area, float level,
                                        juce::Colour colour, juce::Colour background)
{
    if (!background.isTransparent())
    {
        g.setColour (background);
        g.fillRect (area);
    }

    const float filled = area.getHeight() * juce::jlimit (0.0f, 1.0f, std::isfinite (level) ? level : 0.0f);
    if (filled <= 0.5f)
        return;

    const float top = area.getBottom() - filled;
    g.setGradientFill (juce::ColourGradient (ColourOps::withAlpha (colour, rampAlpha), 0.0f, top,
                                             colour.withAlpha ((juce::uint8) 0), 0.0f, area.getBottom(), false));
    g.fillRect (juce::Rectangle<float> (area.getX(), top, area.getWidth(), filled));
    g.setColour (colour);
    g.fillRect (juce::Rectangle<float> (area.getX(), top, area.getWidth(), 1.0f));
}

//==============================================================================
void StereoMeteringPanel::mouseEnter (const juce::MouseEvent&)
{
    if (hintManager != nullptr)
        hoverHint = hintManager->pushHint ("DRAG", "Divider to resize  |  Goniometer  |  Correlation  |  Width");
}

void StereoMeteringPanel::mouseExit (const juce::MouseEvent&)
{
    hoverHint.reset();
}

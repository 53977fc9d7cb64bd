/*
 * Holds a target spectrum as two dB level arrays, primary and secondary, one value per FFT bin. It
 * validates a JSON file into those arrays, writes them back as JSON, resamples them onto the
 * analyser's current bin grid and draws them as dashed outlines. loadFromFile starts from clear(),
 * so a failed load always leaves the curve unloaded and empty. mapToBins and draw both do nothing
 * useful until a load has succeeded. draw fills the dash outlines, so rebuildDashes must run after
 * primaryPath or secondaryPath change, or stale dashes are shown.
 */
#include "views/TargetCurve.h"

#include "services/InputCheck.h"

#include <cfloat>
#include <cmath>
#include <optional>

namespace
{
    // The writer and the reader share these keys, so a rename on one side breaks files made by the
    // other.
    const juce::Identifier versionKey{"version"}, typeKey{"type"}, fftSizeKey{"fftSize"}, numBinsKey{"numBins"},
        sampleRateKey{"sampleRate"}, minDbKey{"minDb"}, maxDbKey{"maxDb"}, minFreqKey{"minFreq"}, maxFreqKey{"maxFreq"},
        channelModeKey{"channelMode"}, primaryDbKey{"primaryDb"}, secondaryDbKey{"secondaryDb"};

    // Written by toJson and required verbatim by loadFromFile, so JSON of any other kind is
    // refused.
    constexpr const char* typeText = "target_curve";

    // Numbers stay doubles until checked: casting an out-of-range double to int or float is
    // undefined behaviour, and JSON can spell 1e300 as easily as 2048.
    std::optional<double> numberOf (const juce::var& v)
    {
        // Strings, booleans, arrays and objects are refused here rather than converted to a
        // number.
        if (!(v.isInt() || v.isInt64() || v.isDouble()))
            return std::nullopt;
        const auto d = static_cast<double> (v);
        if (!std::isfinite (d))
            return std::nullopt;
        return d;
    }

    std::optional<int> wholeNumberIn (const juce::var& v, int low, int high)
    {
        const auto d = numberOf (v);
        // Range is checked on the double before the cast, so 1e300 never reaches it; the floor
        // test refuses fractions such as 2048.5.
        if (!d || *d < low || *d > high || std::floor (*d) != *d)
            return std::nullopt;
        return static_cast<int> (*d);
    }

    bool readLevels (const juce::var& v, int expectedSize, std::vector<float>& out)
    {
        const auto* array = v.getArray();
        // getArray gives null for anything but an array; a length mismatch is refused, not padded
        // or truncated.
        if (array == nullptr || array->size() != expectedSize)
            return false;
        out.resize ((size_t) expectedSize);
        for (int i = 0; i < expectedSize; ++i)
        {
            const auto d = numberOf (array->getReference (i));
            // Beyond FLT_MAX the value would narrow to infinity: refused like any non-finite level.
            if (!d || std::abs (*d) > (double) FLT_MAX)
                return false;
            // In-range levels are clamped into the curve's dB limits. On failure, out may already
            // hold some values, which the caller discards.
            out[(size_t) i] = juce::jlimit (TargetCurve::minLevelDb, TargetCurve::maxLevelDb, (float) *d);
        }
        return true;
    }

    juce::var levelsToVar (const std::vector<float>& values, int count)
    {
        juce::Array<juce::var> array;
        array.ensureStorageAllocated (count);
        for (int i = 0; i < count; ++i)
            array.add (i < (int) values.size() ? (double) values[(size_t) i] : (double) TargetCurve::minLevelDb);
        return array;
    }
} // namespace

void TargetCurve::clear()
{
    loaded = false;
    // Swapping with an empty vector releases the capacity, which clear() alone would keep.
    std::vector<float>().swap (primaryDb);
    std::vector<float>().swap (secondaryDb);
    std::vector<float>().swap (mappedPrimaryDb);
    std::vector<float>().swap (mappedSecondaryDb);
    fftSize = 0;
    numBins = 0;
    sampleRate = notLoadedSampleRateHz;
    primaryPath.clear();
    secondaryPath.clear();
    primaryDashes.clear();
    secondaryDashes.clear();
}

juce::String TargetCurve::toJson (const std::vector<float>& primaryValues, const std::vector<float>& secondaryValues,
                                  int fftSizeToWrite, int numBinsToWrite, double sampleRateToWrite,
                                  const FrequencyAxis& axis, const juce::String& modeText)
{
    auto object = juce::DynamicObject::Ptr (new juce::DynamicObject());
    object->setProperty (versionKey, 1);
    object->setProperty (typeKey, typeText);
    object->setProperty (fftSizeKey, fftSizeToWrite);
    object->setProperty (numBinsKey, numBinsToWrite);
    // A zero, negative or NaN rate is replaced so the file never stores an unusable rate.
    object->setProperty (sampleRateKey, sampleRateToWrite > 0.0 ? sampleRateToWrite : notLoadedSampleRateHz);
    object->setProperty (minDbKey, (double) axis.minDb);
    object->setProperty (maxDbKey, (double) axis.maxDb);
    object->setProperty (minFreqKey, (double) axis.minHz);
    object->setProperty (maxFreqKey, (double) axis.maxHz);
    object->setProperty (channelModeKey, modeText);
    object->setProperty (primaryDbKey, levelsToVar (primaryValues, numBinsToWrite));
    object->setProperty (secondaryDbKey, levelsToVar (secondaryValues, numBinsToWrite));
    return juce::JSON::toString (juce::var (object.get()));
}

bool TargetCurve::loadFromFile (const juce::File& file)
{
    // Resetting first means every early return below leaves the curve unloaded.
    clear();

    const auto parsed = InputCheck::parseJsonFile (file, {maxFileBytes, maxJsonDepth});
    if (!parsed || !parsed->isObject())
        return false;
    const auto& root = *parsed;

    if (!root[typeKey].isString() || root[typeKey].toString() != typeText)
        return false;

    const auto size = wholeNumberIn (root[fftSizeKey], minFftSize, maxFftSize);
    if (!size || !juce::isPowerOfTwo (*size))
        return false;
    const auto bins = wholeNumberIn (root[numBinsKey], 1, maxFftSize / 2 + 1);
    // A valid file has one bin per real FFT output: fftSize 2048 must come with numBins 1025.
    if (!bins || *bins != *size / 2 + 1)
        return false;
    const auto rate = numberOf (root[sampleRateKey]);
    if (!rate || *rate < minSampleRateHz || *rate > maxSampleRateHz)
        return false;

    if (!readLevels (root[primaryDbKey], *bins, primaryDb) || !readLevels (root[secondaryDbKey], *bins, secondaryDb))
    {
        // primaryDb may already be filled when the secondary array fails, so it is emptied again.
        clear();
        return false;
    }

    fftSize = *size;
    numBins = *bins;
    sampleRate = *rate;
    loaded = true;
    return true;
}

void TargetCurve::mapToBins (int currentFftSize, int currentNumBins, double currentSampleRate)
{
    // !(rate > 0) also catches NaN, which a plain <= 0 test would let through.
    if (!loaded || currentFftSize <= 0 || currentNumBins <= 0 || !(currentSampleRate > 0.0))
    {
        mappedPrimaryDb.clear();
        mappedSecondaryDb.clear();
        return;
    }

    mappedPrimaryDb.resize ((size_t) currentNumBins);
    mappedSecondaryDb.resize ((size_t) currentNumBins);

    const auto lastStored = numBins - 1;
    const auto storedBinHz = sampleRate / fftSize;
    const auto currentBinHz = currentSampleRate / currentFftSize;
    // Example: stored 4096 points at 48 kHz gives 11.72 Hz bins; current 1024 points at 48 kHz
    // gives 46.875 Hz bins, so storedPerCurrent is 4.
    const auto storedPerCurrent = currentBinHz / storedBinHz;

    for (int i = 0; i < currentNumBins; ++i)
    {
        const auto position = i * storedPerCurrent; // fractional stored index of this bin's frequency
        auto& primaryOut = mappedPrimaryDb[(size_t) i];
        auto& secondaryOut = mappedSecondaryDb[(size_t) i];

        // Bins above the stored range by more than half a stored bin get the floor level rather
        // than a held edge value.
        if (position > lastStored + 0.5)
        {
            primaryOut = secondaryOut = minLevelDb;
            continue;
        }

        // When a current bin spans several stored bins, the loudest one is kept so narrow peaks
        // survive. With ratio 4 and i = 10, position is 40, and the maximum is taken over stored
        // bins 38 to 42.
        if (storedPerCurrent > 1.0)
        {
            const auto low = juce::jlimit (0, lastStored, (int) std::ceil (position - 0.5 * storedPerCurrent));
            const auto high = juce::jlimit (low, lastStored, (int) std::floor (position + 0.5 * storedPerCurrent));
            auto p = primaryDb[(size_t) low];
            auto s = secondaryDb[(size_t) low];
            for (auto k = low + 1; k <= high; ++k)
            {
                p = std::max (p, primaryDb[(size_t) k]);
                s = std::max (s, secondaryDb[(size_t) k]);
            }
            primaryOut = p;
            secondaryOut = s;
        }
        else
        {
            // Finer current grids interpolate linearly. With ratio 0.5 and i = 3, position 1.5
            // gives k0 1, k1 2 and t 0.5; at the top end k1 is clamped so it stays in bounds.
            const auto k0 = juce::jmin ((int) position, lastStored);
            const auto k1 = juce::jmin (k0 + 1, lastStored);
            const auto t = (float) juce::jlimit (0.0, 1.0, position - k0);
            primaryOut = primaryDb[(size_t) k0] + t * (primaryDb[(size_t) k1] - primaryDb[(size_t) k0]);
            secondaryOut = secondaryDb[(size_t) k0] + t * (secondaryDb[(size_t) k1] - secondaryDb[(size_t) k0]);
        }
    }
}

void TargetCurve::rebuildDashes()
{
    static constexpr float dashLengths[] = {dashOnPx, dashOffPx};
    const juce::PathStrokeType stroke (dashStrokePx);
    primaryDashes.clear();
    secondaryDashes.clear();
    // The dashes are filled outlines, not strokes, so draw only needs fillPath and a translation.
    stroke.createDashedStroke (primaryDashes, primaryPath, dashLengths, 2);
    stroke.createDashedStroke (secondaryDashes, secondaryPath, dashLengths, 2);
}

void TargetCurve::draw (juce::Graphics& g, juce::Point<float> plotOrigin, bool primaryVisible, bool secondaryVisible,
                        juce::Colour primaryColour, juce::Colour secondaryColour) const
{
    if (!loaded)
        return;
    static constexpr juce::uint8 dashAlpha = 0xb2;
    const auto toPlot = juce::AffineTransform::translation (plotOrigin);
    // Secondary is drawn first so the primary dashes lie on top where the two overlap.
    if (secondaryVisible && !secondaryPath.isEmpty())
    {
        g.setColour (secondaryColour.withAlpha (dashAlpha));
        g.fillPath (secondaryDashes, toPlot);
    }
    if (primaryVisible && !primaryPath.isEmpty())
    {
        g.setColour (primaryColour.withAlpha (dashAlpha));
        g.fillPath (primaryDashes, toPlot);
    }
}

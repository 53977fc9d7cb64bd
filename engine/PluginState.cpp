/*
 * Saves and restores the plug-in state as JUCE binary XML. saveState puts a versioned root around
 * copies of the parameter tree and the display tree, rewrites string properties into a form that
 * can be stored, and writes the XML as binary. restoreState checks the header against the blob's
 * size and parses the text within fixed size and depth limits. It then sanitises the parameter
 * values before they replace the parameter tree, and hands back the display child, under its
 * current or older name, with its numbers checked.
 */
#include "engine/PluginState.h"
#include "services/InputCheck.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace
{
    // JUCE's binary XML: "VC2!", the text's length in bytes (little-endian), UTF-8 text.
    constexpr juce::uint32 binaryXmlMagic = 0x21324356;
    constexpr int binaryXmlHeaderBytes = 8;
    // A saved state is a few kilobytes three levels deep; the caps leave ample room and keep
    // JUCE's recursive tree code far from the stack's end.
    constexpr InputCheck::Limits stateLimits{4 * 1024 * 1024, 32};

    std::unique_ptr<juce::XmlElement> parseBinaryXml (const void* data, int sizeInBytes)
    {
        // A null pointer, or a blob no longer than the 8-byte header, has no text to parse.
        if (data == nullptr || sizeInBytes <= binaryXmlHeaderBytes)
            return nullptr;

        const auto* bytes = static_cast<const char*> (data);
        if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
            return nullptr;

        // The length stored in bytes 4 to 7 is capped by what the blob really holds: a 100-byte
        // blob that claims 1000 bytes yields at most 92.
        const auto declared = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
        const auto* text = bytes + binaryXmlHeaderBytes;
        auto length = juce::jmin (declared, (size_t) (sizeInBytes - binaryXmlHeaderBytes));

        // As for JUCE's reader, the text ends at the terminating zero that follows it.
        if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, length)))
            length = (size_t) (zero - text);

        return InputCheck::parseXml (text, length, stateLimits);
    }

    // Walks the tree recursively and sets a string property only when InputCheck's storable form
    // differs from it, so unchanged properties are never rewritten.
    void makeTextsStorable (juce::ValueTree tree)
    {
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            const auto& value = tree[name];

            if (value.isString())
                if (const auto storable = InputCheck::toStorableXmlText (value.toString());
                    storable != value.toString())
                    tree.setProperty (name, storable, nullptr);
        }

        for (auto child : tree)
            makeTextsStorable (child);
    }
} // namespace

void sanitiseParameterValues (juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& parameters)
{
    static const juce::Identifier idKey{"id"};
    static const juce::Identifier valueKey{"value"};

    // Any child carrying an id, whatever its element name: the parameter tree reads them all.
    for (auto child : parameters)
    {
        // Children with an unknown id or with no value are left exactly as they are.
        auto* parameter = apvts.getParameter (child[idKey].toString());
        if (parameter == nullptr || !child.hasProperty (valueKey))
            continue;

        const auto range = parameter->getNormalisableRange();
        // The text is trimmed first, so surrounding spaces do not reject an otherwise valid
        // number.
        const auto value = InputCheck::parseNumber (child[valueKey].toString().trim());

        // Held to the range in double: a float cast first would turn 1e39 into infinity.
        if (value.has_value())
            child.setProperty (valueKey, juce::jlimit ((double) range.start, (double) range.end, *value), nullptr);
        else
            child.setProperty (valueKey, (double) parameter->convertFrom0to1 (parameter->getValue()), nullptr);
    }
}

void sanitiseDisplayNumbers (juce::ValueTree& display)
{
    const juce::Identifier* integers[] = {
        &StateIds::channelMode,   &StateIds::viewMode,         &StateIds::vScale,
        &StateIds::timeDivision,  &StateIds::spectralColoring, &StateIds::fftOrder,
        &StateIds::overlapFactor, &StateIds::primaryVisible,   &StateIds::secondaryVisible};
    const juce::Identifier* reals[] = {&StateIds::curveDecay, &StateIds::slope};

    for (const auto* id : integers)
    {
        if (!display.hasProperty (*id))
            continue;

        const auto value = InputCheck::parseNumber (display[*id].toString());

        // Only whole numbers within ±1e9 fit the int cast. "4" is stored as the int 4, while "3.5"
        // or "1e12" is removed.
        if (value.has_value() && *value == std::floor (*value) && std::abs (*value) <= 1.0e9)
            display.setProperty (*id, (int) *value, nullptr);
        else
            display.removeProperty (*id, nullptr);
    }

    for (const auto* id : reals)
    {
        if (!display.hasProperty (*id))
            continue;

        const auto value = InputCheck::parseNumber (display[*id].toString());

        // The bound keeps a later float cast finite: 1e39 is removed, and 0.5 stays as a double.
        if (value.has_value() && std::abs (*value) <= (double) std::numeric_limits<float>::max())
            display.setProperty (*id, *value, nullptr);
        else
            display.removeProperty (*id, nullptr);
    }
}

// These strings are the element and property names inside saved blobs, so renaming one stops older
// blobs from being read.
const juce::Identifier StateIds::pluginState{"PluginState"};
const juce::Identifier StateIds::version{"version"};
const juce::Identifier StateIds::display{"Display"};
const juce::Identifier StateIds::displaySettingsLegacy{"DisplaySettings"};
const juce::Identifier StateIds::channelMode{"channelMode"};
const juce::Identifier StateIds::viewMode{"viewMode"};
const juce::Identifier StateIds::vScale{"vScale"};
const juce::Identifier StateIds::timeDivision{"timeDivision"};
const juce::Identifier StateIds::spectralColoring{"spectralColoring"};
const juce::Identifier StateIds::fftOrder{"fftOrder"};
const juce::Identifier StateIds::overlapFactor{"overlapFactor"};
const juce::Identifier StateIds::curveDecay{"curveDecay"};
const juce::Identifier StateIds::slope{"slope"};
const juce::Identifier StateIds::presetName{"presetName"};
const juce::Identifier StateIds::primaryVisible{"primaryVisible"};
const juce::Identifier StateIds::secondaryVisible{"secondaryVisible"};

void saveState (juce::AudioProcessorValueTreeState& apvts, const juce::ValueTree& displayState,
                juce::MemoryBlock& destination)
{
    juce::ValueTree root (StateIds::pluginState);
    root.setProperty (StateIds::version, StateIds::currentVersion, nullptr);
    // Both children are copies, so the live parameter and display trees are never touched by
    // makeTextsStorable.
    root.appendChild (apvts.copyState(), nullptr);

    // With no valid display tree the blob has no display child, and a later restore of it leaves
    // the display untouched.
    if (displayState.isValid())
        root.appendChild (displayState.createCopy(), nullptr);

    makeTextsStorable (root);

    // If no XML can be made, nothing is written to destination.
    if (auto xml = root.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

bool restoreState (juce::AudioProcessorValueTreeState& apvts, juce::ValueTree& displayState, const void* data,
                   int sizeInBytes)
{
    auto xml = parseBinaryXml (data, sizeInBytes);
    // A blob that fails to parse returns here, before any tree has changed.
    if (xml == nullptr)
        return false;

    auto root = juce::ValueTree::fromXml (*xml);
    if (!root.isValid() || !root.hasType (StateIds::pluginState))
        return false;

    auto parameters = root.getChildWithName (apvts.state.getType());
    if (parameters.isValid())
    {
        // Values are sanitised before replaceState, so out-of-range or non-numeric text never
        // reaches the parameters.
        sanitiseParameterValues (apvts, parameters);
        apvts.replaceState (parameters);
    }

    // The blob's own display child, whatever the tree held before: an instance that once restored
    // an older state must still take a current one (undo, A/B compare, pasted states).
    auto display = root.getChildWithName (StateIds::display);
    if (!display.isValid())
        display = root.getChildWithName (StateIds::displaySettingsLegacy);

    if (display.isValid())
    {
        // Copying detaches the display from the parsed root before its numbers are checked.
        displayState = display.createCopy();
        sanitiseDisplayNumbers (displayState);
    }

    // Success reflects only the parameter state: a blob that carries just a display child still
    // returns false.
    return parameters.isValid();
}

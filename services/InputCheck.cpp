#include "services/InputCheck.h"

// Interim form: size limits only; the strict checks replace it.
namespace
{
    std::optional<juce::MemoryBlock> readCapped (const juce::File& file, size_t maxBytes)
    {
        if (!file.existsAsFile() || (juce::uint64) file.getSize() > (juce::uint64) maxBytes)
            return std::nullopt;
        juce::MemoryBlock data;
        if (!file.loadFileAsData (data) || data.getSize() > maxBytes)
            return std::nullopt;
        return data;
    }
} // namespace

std::unique_ptr<juce::XmlElement> InputCheck::parseXml (const void* utf8, size_t numBytes, Limits limits)
{
    if (utf8 == nullptr || numBytes > limits.maxBytes)
        return nullptr;
    return juce::XmlDocument::parse (juce::String::fromUTF8 (static_cast<const char*> (utf8), (int) numBytes));
}

std::unique_ptr<juce::XmlElement> InputCheck::parseXml (const juce::String& text, Limits limits)
{
    return parseXml (text.toRawUTF8(), text.getNumBytesAsUTF8(), limits);
}

std::unique_ptr<juce::XmlElement> InputCheck::parseXmlFile (const juce::File& file, Limits limits)
{
    if (auto data = readCapped (file, limits.maxBytes))
        return parseXml (data->getData(), data->getSize(), limits);
    return nullptr;
}

std::optional<juce::var> InputCheck::parseJson (const void* utf8, size_t numBytes, Limits limits)
{
    if (utf8 == nullptr || numBytes > limits.maxBytes)
        return std::nullopt;
    juce::var result;
    if (juce::JSON::parse (juce::String::fromUTF8 (static_cast<const char*> (utf8), (int) numBytes), result).failed())
        return std::nullopt;
    return result;
}

std::optional<juce::var> InputCheck::parseJson (const juce::String& text, Limits limits)
{
    return parseJson (text.toRawUTF8(), text.getNumBytesAsUTF8(), limits);
}

std::optional<juce::var> InputCheck::parseJsonFile (const juce::File& file, Limits limits)
{
    if (auto data = readCapped (file, limits.maxBytes))
        return parseJson (data->getData(), data->getSize(), limits);
    return std::nullopt;
}

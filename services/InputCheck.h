#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// Outside bytes (host state, the settings file, preset files, update answers, target-curve files)
// reach an XML or JSON tree only through here: each reader states the size and nesting its format
// can need, and anything beyond that, or anything malformed, is refused before JUCE's own readers,
// which trust their input, see it. XML: well-formed UTF-8 with one root element, no DTD, entities
// or processing instructions (the XML declaration is allowed), no repeated attributes. JSON:
// RFC 8259 with unique, non-empty member names, finite numbers and exponents of at most four digits.
class InputCheck final
{
public:
    struct Limits
    {
        size_t maxBytes;
        int maxDepth; // elements (XML) or arrays and objects (JSON) open at once
    };

    // UTF-8 text; nullptr when refused.
    static std::unique_ptr<juce::XmlElement> parseXml (const void* utf8, size_t numBytes, Limits limits);
    static std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text, Limits limits);
    // A file larger than maxBytes is refused without being read.
    static std::unique_ptr<juce::XmlElement> parseXmlFile (const juce::File& file, Limits limits);

    // Empty when refused.
    static std::optional<juce::var> parseJson (const void* utf8, size_t numBytes, Limits limits);
    static std::optional<juce::var> parseJson (const juce::String& text, Limits limits);
    static std::optional<juce::var> parseJsonFile (const juce::File& file, Limits limits);

    // The text with every character that XML 1.0 cannot carry (most control characters, U+FFFE,
    // U+FFFF) replaced by U+FFFD. JUCE writes such characters as references that no strict
    // reader, this one included, accepts; what the product writes must read back.
    static juce::String toStorableXmlText (const juce::String& text);

    // A value read from an attribute or a stored text: a plain decimal number (optional sign,
    // at most 40 characters and four exponent digits) that is finite; empty otherwise. JUCE's
    // own number readers overflow on long exponents and read "nan", so outside numbers come here.
    static std::optional<double> parseNumber (const juce::String& text);

    InputCheck() = delete;
};

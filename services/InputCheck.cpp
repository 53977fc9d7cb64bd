/*
 * Parses outside XML and JSON under caller-given byte and nesting limits, reads size-capped files
 * for both, checks standalone number strings and makes text storable as XML. File input goes
 * through readCapped and then into the same byte-level entry points that in-memory text uses. XML
 * bytes go to expat, whose callbacks build a juce::XmlElement tree in XmlTreeBuilder. JSON bytes
 * go through JsonReader, a recursive-descent reader that produces juce::var. Both readers refuse
 * at the first fault instead of repairing the input, and each parse makes its own builder or
 * reader (and expat parser), uses it once and discards it.
 */
#include "services/InputCheck.h"

#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    /** Reads a regular file of at most maxBytes. A FIFO, device or socket under a preset or curve
        name would block the message thread on open or read, so only regular files are read, and
        the type and size are taken from the opened descriptor, not from a separate look-up. */
    std::optional<juce::MemoryBlock> readCapped (const juce::File& file, size_t maxBytes)
    {
        // O_NONBLOCK keeps open from waiting for a writer when the path is a FIFO, O_NOCTTY stops
        // a terminal device from becoming the controlling terminal, and O_CLOEXEC keeps the
        // descriptor out of child processes. A missing or unreadable file gives nullopt.
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return std::nullopt;

        std::optional<juce::MemoryBlock> result;
        struct stat info
        {
        };
        // The type and size come from fstat on this same descriptor, so the file that is read is
        // the one that was checked. Both sides are widened to unsigned 64-bit only after st_size
        // is known to be non-negative. A file of exactly maxBytes is accepted.
        if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_size >= 0 &&
            (juce::uint64) info.st_size <= (juce::uint64) maxBytes)
        {
            juce::MemoryBlock data ((size_t) info.st_size);
            size_t done = 0;
            // read may return fewer bytes than asked, so it loops. EINTR retries. An error, or an
            // early end because the file shrank, stops the loop with done short of the size, and
            // the file is refused below.
            while (done < data.getSize())
            {
                const auto n = ::read (fd, static_cast<char*> (data.getData()) + done, data.getSize() - done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                done += (size_t) n;
            }

            // A file that grew past its stat size while being read is refused rather than cut.
            char extra = 0;
            // An empty file arrives here with size 0: the loop is skipped and the one-byte read
            // returns 0, so it yields an empty block, which both parsers then refuse.
            if (done == data.getSize() && ::read (fd, &extra, 1) == 0)
                result = std::move (data);
        }

        ::close (fd);
        return result;
    }

    //==============================================================================
    // XML: expat reads the bytes (non-recursive; it rejects malformed UTF-8, bad character
    // references, repeated attributes and unbalanced tags) and the element tree is built from its
    // callbacks, so JUCE's own XML reader, which trusts its input, never sees outside bytes.
    class XmlTreeBuilder final
    {
    public:
        // Registers this builder as expat's user data so the static callbacks can reach it, so the
        // builder must stay alive and in place during XML_Parse. The handlers for processing
        // instructions, DOCTYPE and entity declarations exist only to refuse. No handler is set
        // for the XML declaration, so it passes.
        XmlTreeBuilder (XML_Parser p, int maxDepthToAllow)
            : parser (p)
            , maxDepth (maxDepthToAllow)
        {
            XML_SetUserData (parser, this);
            XML_SetElementHandler (parser, onStart, onEnd);
            XML_SetCharacterDataHandler (parser, onText);
            XML_SetProcessingInstructionHandler (parser, onProcessingInstruction);
            XML_SetStartDoctypeDeclHandler (parser, onDoctype);
            XML_SetEntityDeclHandler (parser, onEntityDeclaration);
            XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
        }

        std::unique_ptr<juce::XmlElement> parse (const char* bytes, size_t numBytes)
        {
            // XML_Parse takes an int length, so a larger input is refused rather than cut.
            if (numBytes > (size_t) std::numeric_limits<int>::max())
                return nullptr;

            // The whole input goes in one call marked final, so expat itself reports unclosed tags
            // and trailing junk. Any fault yields nullptr, and a partly built tree is freed along
            // with root when the builder goes.
            const auto status = XML_Parse (parser, bytes, (int) numBytes, XML_TRUE);

            if (status != XML_STATUS_OK || refused || root == nullptr || !open.empty())
                return nullptr;

            return std::move (root);
        }

    private:
        // Records the refusal and asks expat to stop for good (XML_FALSE means not resumable).
        // parse tests refused as well as the status.
        void refuse()
        {
            refused = true;
            XML_StopParser (parser, XML_FALSE);
        }

        // Expat may hand one run of text over in several onText calls, so the pieces gather in
        // pendingText and become a single text element when the next tag opens or closes. Example:
        // "<a> x <b/> </a>" gives a the text child " x " and then b; the blank run before </a> is
        // dropped.
        void flushText()
        {
            if (pendingText.empty())
                return;

            // Whitespace between elements is layout, as for JUCE's own reader.
            const auto text = juce::String::fromUTF8 (pendingText.data(), (int) pendingText.size());
            pendingText.clear();

            if (!open.empty() && text.containsNonWhitespaceChars())
                open.back()->addChildElement (juce::XmlElement::createTextElement (text));
        }

        // With maxDepth 1 only the root may open; its first child finds open.size() 1 >= 1 and is
        // refused. A second top-level element (open empty, root already set) is refused, as is any
        // tag name that JUCE's isValidXmlName rejects.
        void start (const XML_Char* name, const XML_Char** attributes)
        {
            flushText();

            const auto tag = juce::String::fromUTF8 (name);

            if ((int) open.size() >= maxDepth || (open.empty() && root != nullptr) ||
                !juce::XmlElement::isValidXmlName (tag))
            {
                refuse();
                return;
            }

            auto element = std::make_unique<juce::XmlElement> (tag);

            // Expat passes the attributes as a null-terminated array of name/value pairs with the
            // values already unescaped, hence the step of two.
            for (auto** a = attributes; *a != nullptr; a += 2)
            {
                const auto attributeName = juce::String::fromUTF8 (a[0]);

                if (!juce::XmlElement::isValidXmlName (attributeName))
                {
                    refuse();
                    return;
                }

                element->setAttribute (juce::Identifier (attributeName), juce::String::fromUTF8 (a[1]));
            }

            // The raw pointer is taken before ownership moves, either to root for the first
            // element or to its parent for the rest; open only borrows.
            auto* raw = element.get();

            if (open.empty())
                root = std::move (element);
            else
                open.back()->addChildElement (element.release());

            open.push_back (raw);
        }

        // No name check is needed here because expat has already matched the end tag against its
        // start tag.
        void end()
        {
            flushText();

            if (!open.empty())
                open.pop_back();
        }

        static XmlTreeBuilder& from (void* userData) { return *static_cast<XmlTreeBuilder*> (userData); }

        static void XMLCALL onStart (void* userData, const XML_Char* name, const XML_Char** attributes)
        {
            from (userData).start (name, attributes);
        }

        static void XMLCALL onEnd (void* userData, const XML_Char*) { from (userData).end(); }

        // Text outside any open element is ignored.
        static void XMLCALL onText (void* userData, const XML_Char* text, int length)
        {
            auto& self = from (userData);
            if (!self.open.empty())
                self.pendingText.append (text, (size_t) length);
        }

        static void XMLCALL onProcessingInstruction (void* userData, const XML_Char*, const XML_Char*)
        {
            from (userData).refuse();
        }

        static void XMLCALL onDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
        {
            from (userData).refuse();
        }

        static void XMLCALL onEntityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int,
                                                 const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
        {
            from (userData).refuse();
        }

        XML_Parser parser;
        const int maxDepth;
        bool refused = false;
        std::unique_ptr<juce::XmlElement> root;
        std::vector<juce::XmlElement*> open; // innermost last; owned through root
        std::string pendingText;             // UTF-8, checked by expat

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XmlTreeBuilder)
    };

    //==============================================================================
    // JSON (RFC 8259) read by a parser of our own: JUCE's reader overflows on long integers,
    // recurses without limit, accepts lone surrogates and non-JSON escapes.
    class JsonReader final
    {
    public:
        // pos walks from bytes to end and nothing is copied, so the bytes must outlive the reader.
        JsonReader (const char* bytes, size_t numBytes, int maxDepthToAllow)
            : pos (bytes)
            , end (bytes + numBytes)
            , maxDepth (maxDepthToAllow)
        {
        }

        // Exactly one value, with optional blanks around it, must fill the input. "1 2" or "{}x"
        // leave pos short of end and are refused, and empty input fails in parseValue.
        std::optional<juce::var> parseDocument()
        {
            skipBlanks();
            auto value = parseValue (0);
            skipBlanks();

            if (!value.has_value() || pos != end)
                return std::nullopt;

            return value;
        }

    private:
        // Caps the digits after e/E. "1e308" reaches from_chars, while "1e00001" is refused before
        // any conversion.
        static constexpr int maxExponentDigits = 4;

        // Only the four whitespace characters JSON allows are skipped. Others, such as form feed
        // or a non-breaking space, then fail as unexpected values.
        void skipBlanks()
        {
            while (pos < end && (*pos == ' ' || *pos == '\t' || *pos == '\n' || *pos == '\r'))
                ++pos;
        }

        // Checks that enough bytes remain before comparing, so "tru" at the end of the input fails
        // without reading past end. "trueish" consumes "true" and then fails on the leftover
        // "ish".
        bool consume (const char* word)
        {
            const auto length = std::strlen (word);
            if ((size_t) (end - pos) < length || std::memcmp (pos, word, length) != 0)
                return false;
            pos += length;
            return true;
        }

        // Dispatches on the first byte only. depth counts the containers already open, and each
        // container case adds one before its own limit check. Anything else, including '+', '.' or
        // a stray ']', goes to parseNumber, which refuses whatever is not a number.
        std::optional<juce::var> parseValue (int depth)
        {
            if (pos >= end)
                return std::nullopt;

            switch (*pos)
            {
            case '{':
                return parseObject (depth + 1);
            case '[':
                return parseArray (depth + 1);
            case '"':
                if (auto text = parseString())
                    return juce::var (*text);
                return std::nullopt;
            case 't':
                return consume ("true") ? std::optional<juce::var> (true) : std::nullopt;
            case 'f':
                return consume ("false") ? std::optional<juce::var> (false) : std::nullopt;
            case 'n':
                return consume ("null") ? std::optional<juce::var> (juce::var()) : std::nullopt;
            default:
                return parseNumber();
            }
        }

        // With maxDepth 2, [[1]] reads at depths 1 and 2, while [[[1]]] is refused at the third
        // bracket. With maxDepth 0 only scalars read.
        std::optional<juce::var> parseObject (int depth)
        {
            if (depth > maxDepth)
                return std::nullopt;

            ++pos; // '{'
            // The object is reference-counted, so returning nullopt partway through frees it.
            juce::DynamicObject::Ptr object (new juce::DynamicObject());
            skipBlanks();

            if (pos < end && *pos == '}')
            {
                ++pos;
                return juce::var (object.get());
            }

            // After a ',' a key string must follow, so a trailing comma as in {"a":1,} fails at
            // the '}'.
            for (;;)
            {
                skipBlanks();
                if (pos >= end || *pos != '"')
                    return std::nullopt;

                const auto key = parseString();
                // JUCE's property names cannot be empty, and a repeated name would keep only one value.
                if (!key.has_value() || key->isEmpty() || object->hasProperty (*key))
                    return std::nullopt;

                skipBlanks();
                if (pos >= end || *pos != ':')
                    return std::nullopt;
                ++pos;
                skipBlanks();

                // Member values are parsed at the object's own depth; a nested container adds one
                // itself.
                auto value = parseValue (depth);
                if (!value.has_value())
                    return std::nullopt;
                object->setProperty (*key, *value);

                skipBlanks();
                if (pos < end && *pos == ',')
                {
                    ++pos;
                    continue;
                }
                if (pos < end && *pos == '}')
                {
                    ++pos;
                    return juce::var (object.get());
                }
                return std::nullopt;
            }
        }

        // Depth works as for objects. "[1,]" fails because, after the ',', parseValue meets ']'
        // and parseNumber refuses it.
        std::optional<juce::var> parseArray (int depth)
        {
            if (depth > maxDepth)
                return std::nullopt;

            ++pos; // '['
            juce::Array<juce::var> items;
            skipBlanks();

            if (pos < end && *pos == ']')
            {
                ++pos;
                return juce::var (items);
            }

            for (;;)
            {
                skipBlanks();
                auto value = parseValue (depth);
                if (!value.has_value())
                    return std::nullopt;
                items.add (*value);

                skipBlanks();
                if (pos < end && *pos == ',')
                {
                    ++pos;
                    continue;
                }
                if (pos < end && *pos == ']')
                {
                    ++pos;
                    return juce::var (items);
                }
                return std::nullopt;
            }
        }

        // Follows JSON's number grammar: an optional minus, then either a single 0 or a digit run
        // not starting with 0, an optional fraction with at least one digit and an optional
        // exponent. "01" ends the number after "0", and the caller refuses the leftover "1". "-",
        // "1." and "1e" are refused here.
        std::optional<juce::var> parseNumber()
        {
            const char* const start = pos;
            const auto isDigit = [this] { return pos < end && *pos >= '0' && *pos <= '9'; };

            if (pos < end && *pos == '-')
                ++pos;

            if (!isDigit())
                return std::nullopt;

            if (*pos == '0')
                ++pos;
            else
                while (isDigit())
                    ++pos;

            bool integral = true;

            if (pos < end && *pos == '.')
            {
                integral = false;
                ++pos;
                if (!isDigit())
                    return std::nullopt;
                while (isDigit())
                    ++pos;
            }

            if (pos < end && (*pos == 'e' || *pos == 'E'))
            {
                integral = false;
                ++pos;
                if (pos < end && (*pos == '+' || *pos == '-'))
                    ++pos;

                const char* const exponentStart = pos;
                while (isDigit())
                    ++pos;

                if (pos == exponentStart || pos - exponentStart > maxExponentDigits)
                    return std::nullopt;
            }

            // "42" becomes an int var and "3000000000" an int64 var. For "99999999999999999999"
            // from_chars reports out of range, so it falls through to the double path. "-0" is
            // integral and reads as int 0.
            if (integral)
            {
                juce::int64 value = 0;
                const auto [next, error] = std::from_chars (start, pos, value);

                if (error == std::errc() && next == pos)
                {
                    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
                        return juce::var ((int) value);
                    return juce::var (value);
                }
            }

            // Integers beyond 64 bits fall through to a double, as in JUCE's reader.
            double value = 0.0;
            // The grammar above admits no leading '+', so from_chars never meets one. A value out
            // of double range, such as "1e400", makes from_chars report an error and is refused.
            const auto [next, error] = std::from_chars (start, pos, value);

            if (error != std::errc() || next != pos || !std::isfinite (value))
                return std::nullopt;

            return juce::var (value);
        }

        static int hexValue (char c)
        {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        }

        // Moves pos by one for each digit consumed and refuses at the first non-hex digit. "00e9"
        // gives 0xe9.
        std::optional<juce::uint32> readHex4()
        {
            if (end - pos < 4)
                return std::nullopt;

            juce::uint32 value = 0;
            for (int i = 0; i < 4; ++i)
            {
                const auto digit = hexValue (*pos++);
                if (digit < 0)
                    return std::nullopt;
                value = (value << 4) | (juce::uint32) digit;
            }
            return value;
        }

        // One UTF-8 sequence at pos, checked (shortest form, no surrogates, at most U+10FFFF).
        std::optional<juce::uint32> readUtf8()
        {
            // Lead bytes 0xc0 and 0xc1 (which only start overlong forms), 0xf5 and above, and
            // stray continuation bytes 0x80 to 0xbf are refused up front. Example: c3 a9 gives
            // (0x03 << 6) | 0x29 = 0xe9. e0 80 80 decodes to 0, below the 0x800 minimum, and is
            // refused. ed a0 80 decodes to 0xd800, a surrogate, and is refused.
            const auto lead = (juce::uint8) *pos;
            int extra = 0;
            juce::uint32 codePoint = 0;
            juce::uint32 minimum = 0;

            if (lead < 0x80)
                return (juce::uint32) (juce::uint8) *pos++;
            if (lead >= 0xc2 && lead <= 0xdf)
                extra = 1, codePoint = lead & 0x1fu, minimum = 0x80;
            else if (lead >= 0xe0 && lead <= 0xef)
                extra = 2, codePoint = lead & 0x0fu, minimum = 0x800;
            else if (lead >= 0xf0 && lead <= 0xf4)
                extra = 3, codePoint = lead & 0x07u, minimum = 0x10000;
            else
                return std::nullopt;

            // The lead byte plus extra continuation bytes must all fit before end, so a sequence
            // cut off by the end of the input fails. pos moves only on success.
            if (end - pos <= extra)
                return std::nullopt;

            for (int i = 1; i <= extra; ++i)
            {
                const auto next = (juce::uint8) pos[i];
                if ((next & 0xc0) != 0x80)
                    return std::nullopt;
                codePoint = (codePoint << 6) | (next & 0x3fu);
            }

            if (codePoint < minimum || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return std::nullopt;

            pos += extra + 1;
            return codePoint;
        }

        // Called with pos on the opening quote. Raw bytes below 0x20, tab and newline included,
        // must be escaped in JSON and are refused. Every other byte goes through readUtf8, so the
        // stored text is checked UTF-8.
        std::optional<juce::String> parseString()
        {
            ++pos; // opening quote
            juce::MemoryOutputStream text;

            for (;;)
            {
                if (pos >= end)
                    return std::nullopt;

                const auto c = (juce::uint8) *pos;

                if (c == '"')
                {
                    ++pos;
                    return text.toUTF8();
                }

                if (c < 0x20)
                    return std::nullopt;

                if (c != '\\')
                {
                    const auto codePoint = readUtf8();
                    if (!codePoint.has_value())
                        return std::nullopt;
                    text.appendUTF8Char ((juce::juce_wchar) *codePoint);
                    continue;
                }

                if (++pos >= end)
                    return std::nullopt;

                const char escape = *pos++;
                juce::uint32 codePoint = 0;

                switch (escape)
                {
                case '"':
                case '\\':
                case '/':
                    codePoint = (juce::uint32) escape;
                    break;
                case 'b':
                    codePoint = '\b';
                    break;
                case 'f':
                    codePoint = '\f';
                    break;
                case 'n':
                    codePoint = '\n';
                    break;
                case 'r':
                    codePoint = '\r';
                    break;
                case 't':
                    codePoint = '\t';
                    break;
                case 'u':
                {
                    const auto unit = readHex4();
                    if (!unit.has_value())
                        return std::nullopt;
                    codePoint = *unit;

                    // A lone low surrogate is refused.
                    if (codePoint >= 0xdc00 && codePoint <= 0xdfff)
                        return std::nullopt;

                    if (codePoint >= 0xd800 && codePoint <= 0xdbff)
                    {
                        if (end - pos < 2 || pos[0] != '\\' || pos[1] != 'u')
                            return std::nullopt;
                        pos += 2;
                        const auto low = readHex4();
                        if (!low.has_value() || *low < 0xdc00 || *low > 0xdfff)
                            return std::nullopt;
                        codePoint = 0x10000 + ((codePoint - 0xd800) << 10) + (*low - 0xdc00);
                    }

                    // JUCE strings end at a zero character.
                    if (codePoint == 0)
                        return std::nullopt;
                    break;
                }
                // Escapes outside JSON's set, such as \x41 or \', are refused.
                default:
                    return std::nullopt;
                }

                text.appendUTF8Char ((juce::juce_wchar) codePoint);
            }
        }

        const char* pos;
        const char* const end;
        const int maxDepth;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JsonReader)
    };
} // namespace

// Null, empty or oversized input is refused before any parser exists, and so is a maxDepth below
// 1, since XML needs at least its root element open.
std::unique_ptr<juce::XmlElement> InputCheck::parseXml (const void* utf8, size_t numBytes, Limits limits)
{
    if (utf8 == nullptr || numBytes == 0 || numBytes > limits.maxBytes || limits.maxDepth <= 0)
        return nullptr;

    // The encoding is fixed: a declaration naming another one is not followed.
    const auto parser = XML_ParserCreate ("UTF-8");
    if (parser == nullptr)
        return nullptr;

    // The builder is a temporary that ends with this statement, before the parser it points to is
    // freed.
    auto result = XmlTreeBuilder (parser, limits.maxDepth).parse (static_cast<const char*> (utf8), numBytes);
    XML_ParserFree (parser);
    return result;
}

std::unique_ptr<juce::XmlElement> InputCheck::parseXml (const juce::String& text, Limits limits)
{
    // The length is the string's UTF-8 byte count, so an empty string is refused as zero bytes.
    return parseXml (text.toRawUTF8(), text.getNumBytesAsUTF8(), limits);
}

std::unique_ptr<juce::XmlElement> InputCheck::parseXmlFile (const juce::File& file, Limits limits)
{
    // readCapped refuses a non-regular or oversized file before parsing, and the same limits then
    // bound the parse of what was read.
    if (auto data = readCapped (file, limits.maxBytes))
        return parseXml (data->getData(), data->getSize(), limits);
    return nullptr;
}

std::optional<juce::var> InputCheck::parseJson (const void* utf8, size_t numBytes, Limits limits)
{
    // Unlike parseXml, this check lets through empty input and a maxDepth of 0. The reader then
    // refuses the empty input, and depth 0 allows only a lone scalar such as 3 or "x".
    if (utf8 == nullptr || numBytes > limits.maxBytes || limits.maxDepth < 0)
        return std::nullopt;

    return JsonReader (static_cast<const char*> (utf8), numBytes, limits.maxDepth).parseDocument();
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

// The 40-character limit is counted in UTF-8 bytes. "+3" drops the plus and reads 3. "+-3" is
// refused, and so is "+", by the length test after stripping. "nan" and "inf" convert but fail
// isfinite. Leading spaces or trailing text leave end short of the input and fail.
std::optional<double> InputCheck::parseNumber (const juce::String& text)
{
    constexpr size_t maxNumberChars = 40;
    constexpr size_t maxExponentDigits = 4;

    const auto* utf8 = text.toRawUTF8();
    auto length = std::strlen (utf8);

    if (length == 0 || length > maxNumberChars)
        return std::nullopt;

    // from_chars takes no plus sign; JUCE's reader does, so a stored "+3" still reads.
    if (utf8[0] == '+')
    {
        ++utf8;
        --length;

        if (length > 0 && utf8[0] == '-')
            return std::nullopt;
    }

    // Everything after the first e or E counts as the exponent, with one sign left out. "1e+0005"
    // has four digits and passes this check, while "1e00005" has five and is refused.
    if (const auto* e = std::strpbrk (utf8, "eE"))
    {
        auto digits = std::strlen (e + 1);
        if (e[1] == '+' || e[1] == '-')
            --digits;
        if (digits > maxExponentDigits)
            return std::nullopt;
    }

    double value = 0.0;
    const auto [end, error] = std::from_chars (utf8, utf8 + length, value);

    if (length == 0 || error != std::errc() || end != utf8 + length || !std::isfinite (value))
        return std::nullopt;

    return value;
}

// The storable ranges are XML 1.0's allowed characters, so surrogates and U+FFFE/U+FFFF fall
// outside them. The first pass only looks: with nothing to replace, text itself is returned. At
// the first bad character a second pass rebuilds the whole string, so "a" U+0001 "b" becomes "a"
// U+FFFD "b".
juce::String InputCheck::toStorableXmlText (const juce::String& text)
{
    const auto storable = [] (juce::juce_wchar c)
    {
        return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd) ||
               (c >= 0x10000 && c <= 0x10ffff);
    };

    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        if (storable (*p))
            continue;

        juce::String result;
        for (auto q = text.getCharPointer(); !q.isEmpty(); ++q)
            result += storable (*q) ? *q : (juce::juce_wchar) 0xfffd;
        return result;
    }

    return text;
}

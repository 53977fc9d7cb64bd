/*
 * Exercises the input checker's XML, JSON and number readers from both sides: parameterised tables
 * of hostile byte strings must each be refused, while well-formed documents must come back as the
 * tree or typed values they describe. A Limits value carries a byte cap followed by a nesting cap,
 * and the limit tests show that both bounds are inclusive. The file readers are checked
 * separately: they must refuse files over the byte cap, missing paths, directories and named pipes
 * without blocking. XML refusal shows as a null pointer and JSON refusal as an empty optional.
 */
#include "services/InputCheck.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <sys/stat.h>

namespace
{
    // XML documents may use 64 KiB and 16 levels of element nesting; the nesting row with 17
    // levels sits one past this cap.
    constexpr InputCheck::Limits xmlLimits{64 * 1024, 16};
    // JSON gets the same byte cap but only 8 levels, so the deep-objects row with 9 nested objects
    // is refused on depth alone.
    constexpr InputCheck::Limits jsonLimits{64 * 1024, 8};

    // Builds the long nesting strings for the tables by plain concatenation; a count of zero or
    // less yields an empty string.
    std::string repeat (const std::string& text, int times)
    {
        std::string result;
        for (int i = 0; i < times; ++i)
            result += text;
        return result;
    }

    // The bytes are held in a std::string rather than a C string so that embedded zero bytes reach
    // the parser intact, as in the binary properties row built with an explicit length of 8.
    struct Case
    {
        const char* name;
        std::string bytes;
    };

    // GoogleTest calls this overload to print a parameter in failure messages, so a failing row
    // shows its name instead of a dump of its raw bytes.
    void PrintTo (const Case& c, std::ostream* os)
    {
        *os << c.name;
    }

    class RefusedXml : public ::testing::TestWithParam<Case>
    {
    };

    TEST_P (RefusedXml, IsRefusedPromptly)
    {
        const auto& bytes = GetParam().bytes;
        // The name is streamed after the check so that a failure says which hostile row was
        // accepted.
        EXPECT_EQ (InputCheck::parseXml (bytes.data(), bytes.size(), xmlLimits), nullptr) << GetParam().name;
    }

    // The last argument names the generated tests row0, row1 and so on by index, because
    // GoogleTest allows only letters, digits and underscores in parameter names and the case names
    // contain spaces. The deep unclosed row is 400000 × 3 = 1 200 000 bytes, so it exceeds the
    // byte cap as well as the nesting cap.
    INSTANTIATE_TEST_SUITE_P (HostileInput, RefusedXml,
                              ::testing::Values (
                                  // JUCE's reader loops for ever on a processing instruction followed by text.
                                  Case{"processing instruction then text", "<a><?x?>b"},
                                  Case{"processing instruction in a closed element", "<a><?x?>b</a>"},
                                  Case{"processing instruction after the root", "<a/><?x y?>"},
                                  Case{"character reference beyond Unicode", "<a v=\"https://x&#x80000000;AAAA\"/>"},
                                  Case{"character reference to zero", "<a>&#0;</a>"},
                                  Case{"character reference to a surrogate", "<a>&#xD800;</a>"},
                                  Case{"character reference cut at the end", "<m>&#x"},
                                  Case{"UTF-8 sequence cut at the end", "<a>\xc3"},
                                  Case{"overlong UTF-8", "<a>\xc0\x80</a>"},
                                  Case{"encoded surrogate", "<a>\xed\xa0\x80</a>"},
                                  Case{"repeated attribute", "<PARAM id=\"bypass\" value=\"0\" value=\"1\"/>"},
                                  Case{"document type", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"},
                                  Case{"undeclared entity", "<a>&e;</a>"},
                                  Case{"nesting beyond the cap", repeat ("<a>", 17) + repeat ("</a>", 17)},
                                  Case{"deep unclosed nesting", repeat ("<a>", 400000)}, Case{"two roots", "<a/><b/>"},
                                  Case{"unclosed root", "<a>"}, Case{"text only", "hello"}, Case{"empty", ""},
                                  Case{"binary properties file", std::string ("PROP\x01\x00\x00\x00", 8)}),
                              [] (const auto& info) { return "row" + std::to_string (info.index); });

    TEST (InputCheck, XmlBecomesTheTreeItDescribes)
    {
        // One document mixes an XML declaration, a comment, an entity, a character reference and a
        // CDATA section, and the reader must accept and resolve all of them.
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n"
                                 "<PluginState version=\"1\">\n  <PARAM id=\"gain\" value=\"-3.5\"/>\n"
                                 "  <t>a &amp; b &#x263A; <![CDATA[<raw>]]></t>\n</PluginState>";

        const auto root = InputCheck::parseXml (text.data(), text.size(), xmlLimits);

        ASSERT_NE (root, nullptr);
        EXPECT_TRUE (root->hasTagName ("PluginState"));
        EXPECT_EQ (root->getIntAttribute ("version"), 1);
        EXPECT_EQ (root->getNumChildElements(), 2) << "whitespace between elements is not text";
        EXPECT_EQ (root->getChildByName ("PARAM")->getStringAttribute ("value"), "-3.5");
        // The entity becomes "&", the character reference becomes the same character as the
        // three-byte UTF-8 escape in the expectation, and the CDATA content is kept as literal
        // text rather than read as an element.
        EXPECT_EQ (root->getChildByName ("t")->getAllSubText(), juce::String::fromUTF8 ("a & b \xe2\x98\xba <raw>"));
    }

    TEST (InputCheck, LimitsAreInclusive)
    {
        // Sixteen levels of elements at a nesting cap of 16 are accepted; the same 112-byte text
        // is refused when the byte cap is 111, one below its size.
        const auto nested = repeat ("<a>", 16) + repeat ("</a>", 16);
        EXPECT_NE (InputCheck::parseXml (nested.data(), nested.size(), xmlLimits), nullptr);
        EXPECT_EQ (InputCheck::parseXml (nested.data(), nested.size(), {nested.size() - 1, 16}), nullptr);

        // Eight bracket levels in 16 bytes pass the JSON caps; with {64, 7} only the nesting cap
        // can refuse them, since 16 bytes are well under 64.
        const auto arrays = repeat ("[", 8) + repeat ("]", 8);
        EXPECT_TRUE (InputCheck::parseJson (arrays.data(), arrays.size(), jsonLimits).has_value());
        EXPECT_FALSE (InputCheck::parseJson (arrays.data(), arrays.size(), {64, 7}).has_value());
    }

    TEST (InputCheck, FilesLargerThanTheCapAreNotRead)
    {
        juce::TemporaryFile file;
        // The file holds 3 + 100 + 4 = 107 bytes, so a cap of 1000 reads it and a cap of 100
        // refuses it; a path that does not exist also yields null.
        ASSERT_TRUE (file.getFile().replaceWithText ("<a>" + juce::String::repeatedString ("x", 100) + "</a>"));
        EXPECT_NE (InputCheck::parseXmlFile (file.getFile(), {1000, 4}), nullptr);
        EXPECT_EQ (InputCheck::parseXmlFile (file.getFile(), {100, 4}), nullptr);
        EXPECT_EQ (InputCheck::parseXmlFile (file.getFile().getSiblingFile ("absent.xml"), {1000, 4}), nullptr);
    }

    // A FIFO under a preset or curve name would block the reader forever on open or read.
    TEST (InputCheck, OnlyRegularFilesAreRead)
    {
        // createTempFile only picks an unused name, which is then made a directory so the pipe has
        // a private place to live.
        const auto folder = juce::File::createTempFile ("fifo");
        ASSERT_TRUE (folder.createDirectory());
        const auto fifo = folder.getChildFile ("x.xml");
        // mkfifo creates a named pipe that only the owner can read and write; with no writer on
        // the other end, a plain open for reading would block.
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

        EXPECT_EQ (InputCheck::parseXmlFile (fifo, {1000, 4}), nullptr);
        EXPECT_FALSE (InputCheck::parseJsonFile (fifo, {1000, 4}).has_value());
        // A directory is refused as well, since only regular files are read.
        EXPECT_EQ (InputCheck::parseXmlFile (folder, {1000, 4}), nullptr);
        folder.deleteRecursively();
    }

    class RefusedJson : public ::testing::TestWithParam<Case>
    {
    };

    TEST_P (RefusedJson, IsRefused)
    {
        const auto& bytes = GetParam().bytes;
        // parseJson returns an optional that is empty on refusal, so has_value() is the whole
        // check.
        EXPECT_FALSE (InputCheck::parseJson (bytes.data(), bytes.size(), jsonLimits).has_value()) << GetParam().name;
    }

    // The leading zero, plus sign, NaN and single-quote rows are forms a lenient reader takes but
    // the JSON grammar does not; the repeated-member and empty-member-name rows are refused even
    // though the grammar allows them.
    INSTANTIATE_TEST_SUITE_P (HostileInput, RefusedJson,
                              ::testing::Values (
                                  // 65 536 levels fit the 64 KiB cap and overflow JUCE's recursive reader's stack.
                                  Case{"deep arrays", repeat ("[", 65536)},
                                  Case{"deep objects", repeat ("{\"a\":", 9) + "1" + repeat ("}", 9)},
                                  Case{"exponent of ten digits", "{\"v\": 1e1000000000}"},
                                  Case{"number overflowing a double", "1e400"}, Case{"leading zero", "01"},
                                  Case{"bare minus", "-"}, Case{"trailing dot", "1."}, Case{"plus sign", "+1"},
                                  Case{"NaN word", "NaN"}, Case{"lone high surrogate", "\"\\ud800\""},
                                  Case{"lone low surrogate", "\"\\udc00x\""}, Case{"escaped zero", "\"a\\u0000b\""},
                                  Case{"non-JSON escape", "\"\\a\""}, Case{"raw control character", "\"a\x01\""},
                                  Case{"invalid UTF-8", "\"\xc3\""}, Case{"overlong UTF-8", "\"\xc0\xaf\""},
                                  Case{"single quotes", "'v'"}, Case{"repeated member", "{\"v\":1,\"v\":2}"},
                                  Case{"empty member name", "{\"\":1}"}, Case{"trailing comma", "[1,]"},
                                  Case{"text after the value", "{} x"}, Case{"unclosed string", "\"abc"},
                                  Case{"empty", ""}),
                              [] (const auto& info) { return "row" + std::to_string (info.index); });

    TEST (InputCheck, JsonValuesKeepTheirTypes)
    {
        // The JSON reader also takes a juce::String, used here so that the non-ASCII escapes go in
        // as UTF-8 text.
        const auto parsed = InputCheck::parseJson (
            juce::String::fromUTF8 (
                "{\"version\":\"1.2.3\",\"n\":-7,\"big\":12345678901,\"huge\":123456789012345678901234,"
                "\"x\":2.5e-3,\"ok\":true,\"none\":null,\"list\":[1,\"\\u00e9\\ud83d\\ude00\\n\"]}"),
            jsonLimits);

        ASSERT_TRUE (parsed.has_value());
        const auto& v = *parsed;
        EXPECT_EQ (v["version"].toString(), "1.2.3");
        // -7 fits in 32 bits and stays an int; 12345678901 exceeds 32 bits and becomes an int64;
        // the 24-digit number exceeds int64, so it falls back to double.
        EXPECT_TRUE (v["n"].isInt());
        EXPECT_EQ ((int) v["n"], -7);
        EXPECT_TRUE (v["big"].isInt64());
        EXPECT_EQ ((juce::int64) v["big"], 12345678901LL);
        EXPECT_TRUE (v["huge"].isDouble());
        EXPECT_DOUBLE_EQ ((double) v["x"], 0.0025);
        EXPECT_TRUE (v["ok"].isBool() && (bool) v["ok"]);
        EXPECT_TRUE (v["none"].isVoid());
        EXPECT_EQ (v["list"][1].toString(), juce::String::fromUTF8 ("\xc3\xa9\xf0\x9f\x98\x80\n"));
    }
} // namespace

namespace
{
    // parseNumber is looser than the JSON reader about a leading plus sign: "+3" gives 3, while
    // the JSON row "+1" is refused. It still rejects whitespace, hex, non-finite words, doubled
    // signs, overflow and overlong text, returning an empty optional for each.
    TEST (InputCheck, NumbersAreReadStrictly)
    {
        struct NumberCase
        {
            const char* text;
            std::optional<double> expected;
        };

        const NumberCase cases[]{
            {"-12.5", -12.5},
            {"+3", 3.0},
            {"1e-3", 0.001},
            {"2E+10", 2.0e10},
            {"1e99999999999", std::nullopt}, // JUCE's reader overflows an int on such exponents
            {"1e400", std::nullopt},
            {"nan", std::nullopt},
            {"inf", std::nullopt},
            {"+-3", std::nullopt},
            {"3 ", std::nullopt},
            {"0x10", std::nullopt},
            {"", std::nullopt},
            {"12345678901234567890123456789012345678901", std::nullopt}, // over 40 characters
        };

        // EXPECT_EQ on optionals compares presence and, when both hold a value, the exact double,
        // so "1e-3" must parse to the same double as the literal 0.001.
        for (const auto& c : cases)
            EXPECT_EQ (InputCheck::parseNumber (c.text), c.expected) << c.text;
    }
} // namespace

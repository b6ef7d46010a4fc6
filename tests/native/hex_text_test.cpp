// Bytes as hexadecimal digits and back; UTF-8 one character at a time.
#include "hex_text.h"
#include "utf8_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(HexText, WritesLowerCaseDigitsFirstByteFirst)
{
    const unsigned char bytes[] = {0x00, 0x01, 0x7f, 0x80, 0xab, 0xff};
    EXPECT_EQ(LowerHexText(bytes, sizeof bytes), "00017f80abff");
    EXPECT_EQ(LowerHexText(bytes, 0), "");
}

TEST(HexText, ReadsExactlyTheDigitsOfTheCaseAllowed)
{
    struct Case {
        const char* text;
        HexCase letters;
        bool read;
    };
    const Case cases[] = {
        {"00017f80abff", HexCase::LowerOnly, true}, {"00017F80ABFF", HexCase::LowerOnly, false},
        {"00017F80ABFF", HexCase::Either, true},    {"00017f80abf", HexCase::Either, false},
        {"00017f80abfff", HexCase::Either, false},  {"00017f80abfg", HexCase::Either, false},
        {"00017f80ab f", HexCase::Either, false},   {"0x017f80abff", HexCase::Either, false},
        {"00017f80ab:f", HexCase::Either, false},   {"00017f80ab@f", HexCase::Either, false},
        {"00017f80ab`f", HexCase::Either, false},   {"00017f80abGf", HexCase::Either, false},
    };
    for (const Case& c : cases) {
        unsigned char bytes[6] = {};
        EXPECT_EQ(ReadHexBytes(c.text, c.letters, bytes, sizeof bytes), c.read) << c.text;
        if (c.read) {
            const unsigned char expected[] = {0x00, 0x01, 0x7f, 0x80, 0xab, 0xff};
            EXPECT_EQ(std::string(bytes, bytes + 6), std::string(expected, expected + 6)) << c.text;
        }
    }
}

TEST(Utf8Text, ReadsWellFormedCharactersOnly)
{
    struct Case {
        const char* label;
        std::string text;
        bool read;
        std::uint32_t character;
        std::size_t length;
    };
    const Case cases[] = {
        {"ASCII", "a", true, 'a', 1},
        {"NUL", std::string(1, '\0'), true, 0, 1},
        {"two bytes", "\xC3\xBC", true, 0xFC, 2},
        {"three bytes", "\xE2\x82\xAC", true, 0x20AC, 3},
        {"four bytes", "\xF0\x9F\x98\x80", true, 0x1F600, 4},
        {"the last character", "\xF4\x8F\xBF\xBF", true, 0x10FFFF, 4},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false, 0, 0},
        {"a surrogate", "\xED\xA0\x80", false, 0, 0},
        {"overlong two bytes", "\xC0\xAF", false, 0, 0},
        {"overlong three bytes", "\xE0\x80\xAF", false, 0, 0},
        {"overlong four bytes", "\xF0\x80\x80\xAF", false, 0, 0},
        {"a continuation byte first", "\x80", false, 0, 0},
        {"cut short", "\xE2\x82", false, 0, 0},
        {"a bad continuation", "\xC3\x41", false, 0, 0},
        {"empty", "", false, 0, 0},
    };
    for (const Case& c : cases) {
        std::size_t position = 0;
        std::uint32_t character = 0;
        EXPECT_EQ(ReadUtf8Char(c.text, position, character), c.read) << c.label;
        EXPECT_EQ(position, c.length) << c.label;
        if (c.read) {
            EXPECT_EQ(character, c.character) << c.label;
            std::string written;
            AppendUtf8Char(character, written);
            EXPECT_EQ(written, c.text) << c.label;
        }
    }
}

} // namespace

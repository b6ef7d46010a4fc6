// Unicode text one character at a time, in UTF-8 and UTF-16; and the UTF-16 rules behind
// the wide calls: a text with an unpaired surrogate is refused, and an error text is cut
// between characters, never inside a surrogate pair.
#include "utf_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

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

// Every unit that is no surrogate is a character, and so is a high surrogate followed by a
// low one; a surrogate alone is none. What is read, written again, gives the same units.
TEST(Utf16Text, ReadsCharactersAndPairsOnly)
{
    struct Case {
        const char* label;
        std::u16string text;
        bool read;
        std::uint32_t character;
        std::size_t length;
    };
    const Case cases[] = {
        {"ASCII", u"a", true, 'a', 1},
        {"NUL", std::u16string(1, 0), true, 0, 1},
        {"the last unit before the surrogates", std::u16string(1, 0xD7FF), true, 0xD7FF, 1},
        {"the first unit after them", std::u16string(1, 0xE000), true, 0xE000, 1},
        {"the last unit", std::u16string(1, 0xFFFF), true, 0xFFFF, 1},
        {"the first pair", std::u16string{0xD800, 0xDC00}, true, 0x10000, 2},
        {"a pair", u"\U0001F600", true, 0x1F600, 2},
        {"the last pair", std::u16string{0xDBFF, 0xDFFF}, true, 0x10FFFF, 2},
        {"a pair is read first, whatever follows", std::u16string{0xD83D, 0xDE00, 0xDC00}, true, 0x1F600, 2},
        {"a high surrogate at the end", std::u16string(1, 0xD800), false, 0, 0},
        {"a high surrogate before a letter", std::u16string{0xD800, 'a'}, false, 0, 0},
        {"two high surrogates", std::u16string{0xD800, 0xD800}, false, 0, 0},
        {"a low surrogate first", std::u16string{0xDC00, 0xD800}, false, 0, 0},
        {"empty", u"", false, 0, 0},
    };
    for (const Case& c : cases) {
        std::size_t position = 0;
        std::uint32_t character = 0;
        EXPECT_EQ(ReadUtf16Char(c.text.data(), c.text.size(), position, character), c.read) << c.label;
        EXPECT_EQ(position, c.length) << c.label;
        if (c.read) {
            EXPECT_EQ(character, c.character) << c.label;
            std::u16string written;
            AppendUtf16Char(character, written);
            EXPECT_EQ(written, c.text.substr(0, c.length)) << c.label;
        }
    }
}

// A character is a value up to U+10FFFF that is no surrogate.
TEST(Utf16Text, CharactersAreTheValuesUpTo10FFFFButTheSurrogates)
{
    const struct {
        std::uint32_t value;
        bool character;
    } cases[] = {
        {0, true},      {0xD7FF, true},   {0xD800, false},   {0xDBFF, false},    {0xDC00, false},
        {0xDFFF, false}, {0xE000, true},  {0x10FFFF, true},  {0x110000, false},  {0xFFFFFFFF, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsUnicodeCharacter(c.value), c.character) << std::hex << c.value;
    }
}

TEST(Utf16Units, WellFormedOnlyWithEverySurrogatePaired)
{
    const struct {
        std::u16string text;
        bool wellFormed;
    } cases[] = {
        {u"", true},
        {u"plain", true},
        {u"C:\\Install\u03A9\\", true},
        {u"\U0001F600", true},
        {u"a\U0001F600b\U00010000", true},
        {std::u16string(1, 0xD800), false},
        {u"C:\\" + std::u16string(1, 0xD800) + u"\\", false},
        {std::u16string(1, 0xDC00) + u"x", false},
        {u"x" + std::u16string(1, 0xDBFF), false},
        {std::u16string{0xDC00, 0xD800}, false},
        {std::u16string{0xD800, 0xD800, 0xDC00}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsWellFormedUtf16(c.text.data(), c.text.size()), c.wellFormed)
            << "case " << (&c - cases);
    }
}

TEST(Utf16Units, CutEndsBetweenCharacters)
{
    const std::u16string text = u"ab\U0001F600c";  // a b <high> <low> c
    const struct {
        std::size_t room;
        std::size_t length;
    } cases[] = {
        {0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 4}, {5, 5}, {6, 5}, {100, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16CutLength(text.data(), text.size(), c.room), c.length) << "room " << c.room;
    }
    const std::u16string lone = u"a" + std::u16string(1, 0xD800) + u"b";
    EXPECT_EQ(Utf16CutLength(lone.data(), lone.size(), 2), 2u) << "a lone surrogate is no pair to keep whole";
}

} // namespace

// Blanks and letter case of ASCII text.
#include "ascii_text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(AsciiText, TwoKindsOfBlank)
{
    struct Case {
        char c;
        bool spaceOrTab;
        bool blankOrLineBreak;
    };
    const Case cases[] = {
        {' ', true, true},    {'\t', true, true},   {'\r', false, true}, {'\n', false, true},
        {'\v', false, false}, {'\f', false, false}, {'x', false, false}, {'\0', false, false},
        {static_cast<char>(0xA0), false, false}, // a no-break space in code page 1252 is a byte like any other
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSpaceOrTab(c.c), c.spaceOrTab) << static_cast<int>(c.c);
        EXPECT_EQ(IsBlankOrLineBreak(c.c), c.blankOrLineBreak) << static_cast<int>(c.c);
    }
}

TEST(AsciiText, TrimsSpacesAndTabsOnly)
{
    EXPECT_EQ(TrimSpaceAndTab(" \t bytes 0-1/2 \t"), "bytes 0-1/2");
    EXPECT_EQ(TrimSpaceAndTab("\r\nx\r\n"), "\r\nx\r\n");
    EXPECT_EQ(TrimSpaceAndTab(" \t "), "");
    EXPECT_EQ(TrimSpaceAndTab(""), "");
}

TEST(AsciiText, FoldsAsciiLettersOnly)
{
    struct Case {
        std::string_view a;
        std::string_view b;
        bool equal;
    };
    const Case cases[] = {
        {"none", "NONE", true},
        {"Bytes ", "bytes ", true},
        {"COM1", "com1", true},
        {"", "", true},
        {"none", "non", false},
        {"non", "none", false},
        {"@", "`", false}, // the neighbours of the letters are not letters
        {"[", "{", false},
        {"\xC4", "\xE4", false}, // bytes beyond ASCII keep their case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
    EXPECT_EQ(AsciiLower('Q'), 'q');
    EXPECT_EQ(AsciiLower('q'), 'q');
    EXPECT_EQ(AsciiLower('7'), '7');
}

} // namespace

// The numbers the transfer worker reads from response header texts (the status code and
// the content length), read from a fixed buffer that the header text may not fill.
#include "header_number.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct HeaderNumberCase {
    const char* what;
    std::string text; // the whole buffer, NULs included
    std::uint64_t expected;
};

// Each text is passed with its whole length, as the worker passes its whole buffer.
void ExpectEach(const std::vector<HeaderNumberCase>& cases)
{
    for (const HeaderNumberCase& c : cases) {
        EXPECT_EQ(ParseHeaderNumber(c.text.data(), c.text.size()), c.expected) << c.what;
    }
}

TEST(HeaderNumber, LeadingWhiteSpaceIsSkipped)
{
    ExpectEach({
        {"none", "200", 200},
        {"blanks", "   200", 200},
        {"tab", "\t200", 200},
        {"every kind of white space", " \t\n\v\f\r42", 42},
        {"white space between sign and digits ends the number", "- 5", 0},
        {"white space ends the digits", "12 34", 12},
    });
}

TEST(HeaderNumber, OneSignIsRead)
{
    ExpectEach({
        {"plus", "+7", 7},
        {"plus after blanks", "  +7", 7},
        {"minus negates modulo 2^64", "-1", UINT64_MAX},
        {"minus, low 32 bits as 32-bit arithmetic gives them", "-2", 0xFFFFFFFFFFFFFFFEu},
        {"minus zero", "-0", 0},
        {"a second sign is no digit", "--1", 0},
        {"plus then minus", "+-1", 0},
    });
}

TEST(HeaderNumber, NoDigitsGiveZero)
{
    ExpectEach({
        {"empty", "", 0},
        {"only blanks", "    ", 0},
        {"only a sign", "-", 0},
        {"letters", "abc", 0},
        {"hexadecimal prefix stops at the x", "0x10", 0},
        {"digits end at the first other character", "123abc", 123},
        {"a decimal point ends the digits", "1.5", 1},
    });
}

TEST(HeaderNumber, NumbersFrom2To32OnKeepAll64Bits)
{
    ExpectEach({
        {"2^32 - 1", "4294967295", 4294967295u},
        {"2^32", "4294967296", 4294967296u},
        {"2^32 + 5", "4294967301", 4294967301u},
        {"a length of 12 GB", "12000000000", 12000000000u},
        {"leading zeros", "0000000000004294967296", 4294967296u},
    });
}

TEST(HeaderNumber, WrapsModulo2To64)
{
    ExpectEach({
        {"2^64 - 1", "18446744073709551615", UINT64_MAX},
        {"2^64", "18446744073709551616", 0},
        {"2^64 + 1", "18446744073709551617", 1},
        {"10^20", "100000000000000000000", 7766279631452241920u},
        {"-(2^64 - 1)", "-18446744073709551615", 1},
    });
}

TEST(HeaderNumber, LooksAtNoMoreThanTheLength)
{
    const struct {
        const char* text;
        std::size_t length;
        std::uint64_t expected;
    } cases[] = {
        {"12345", 3, 123},
        {"12345", 0, 0},
        {"  12", 2, 0},  // the length ends inside the blanks
        {"  12", 3, 1},
        {"-12", 1, 0},   // only the sign
        {"-12", 2, UINT64_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseHeaderNumber(c.text, c.length), c.expected) << '"' << c.text << "\" length " << c.length;
    }
}

TEST(HeaderNumber, StopsAtTheFirstNul)
{
    // The header text is shorter than the buffer: what follows its NUL is never read.
    ExpectEach({
        {"digits after the NUL", std::string("12\0" "34", 5), 12},
        {"NUL first", std::string("\0" "5", 2), 0},
        {"NUL among the blanks", std::string(" \0" " 7", 4), 0},
        {"NUL after the sign", std::string("-\0" "1", 3), 0},
        {"a status code in the worker's 32-byte buffer", std::string("404") + std::string(29, '\0'), 404},
    });
}

} // namespace

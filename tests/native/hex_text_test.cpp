// Bytes as hexadecimal digits and back.
#include "hex_text.h"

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

} // namespace

// Decimal numbers written and read.
#include "decimal_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(DecimalNumber, WritesSignedDecimal)
{
    EXPECT_EQ(DecimalText(0), "0");
    EXPECT_EQ(DecimalText(12029), "12029");
    EXPECT_EQ(DecimalText(-5), "-5");
    EXPECT_EQ(DecimalText(INT32_MAX), "2147483647");
    EXPECT_EQ(DecimalText(INT32_MIN), "-2147483648");
    // A 32-bit error code with its top bit set reads as its signed value, as "%d" shows it.
    EXPECT_EQ(DecimalText(static_cast<std::int32_t>(0x80070005u)), "-2147024891");
}

TEST(DecimalNumber, ReadsTheDigitsAtAPosition)
{
    struct Case {
        const char* label;
        std::string text;
        std::size_t start;
        bool read;
        std::uint64_t value;
        std::size_t end; // where the position is left when read
    };
    const Case cases[] = {
        {"one digit", "7", 0, true, 7, 1},
        {"stops at a non-digit", "123-456", 0, true, 123, 3},
        {"from inside the text", "bytes 42/", 6, true, 42, 8},
        {"leading zeros", "0007", 0, true, 7, 4},
        {"the largest value", "18446744073709551615", 0, true, UINT64_MAX, 20},
        {"one past the largest", "18446744073709551616", 0, false, 0, 0},
        {"no digit", "x1", 0, false, 0, 0},
        {"a sign is no digit", "+1", 0, false, 0, 0},
        {"a blank is no digit", " 1", 0, false, 0, 0},
        {"at the end", "12", 2, false, 0, 0},
        {"empty", "", 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        std::size_t position = c.start;
        std::uint64_t value = 0;
        EXPECT_EQ(ReadDecimal(c.text, position, value), c.read) << c.label;
        if (c.read) {
            EXPECT_EQ(value, c.value) << c.label;
            EXPECT_EQ(position, c.end) << c.label;
        }
    }
}

} // namespace

// Decimal numbers written and read.
#include "decimal_number.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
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

// What the C library's "%0.Nf" writes: the reference for the fixed-point text.
std::string LibraryFixedPoint(double value, int decimals)
{
    char text[400];
    std::snprintf(text, sizeof text, "%0.*f", decimals, value);
    return text;
}

// Ties (exact halves in binary), values just beside them, the ends of the range and the
// special values, at each number of decimals the progress texts use.
TEST(DecimalNumber, WritesFixedPointAsTheCLibraryRoundsIt)
{
    const double values[] = {
        0.0, -0.0, 0.5, 1.5, 2.5, 0.25, 0.75, 0.125, 0.375, 0.005, 0.015, 0.045, 1.005, 9.995, 0.05,
        0.15, 0.35, 1023.95, 1023.999, 999.995, 0.4999999999999999, 2.675, 1e-7, 1e-300, 5e-324,
        4503599627370495.5, 9007199254740993.0, 18446744073709551616.0, 1e22, 1e300, DBL_MAX,
        std::nextafter(0.5, 0.0), std::nextafter(0.5, 1.0), std::nextafter(0.125, 1.0), -2.5, -0.004,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};
    for (const double value : values) {
        for (int decimals = 0; decimals <= 3; ++decimals) {
            EXPECT_EQ(FixedPointText(value, decimals), LibraryFixedPoint(value, decimals))
                << "value " << value << ", " << decimals << " decimals";
        }
    }
}

// Every size in KB and a sweep of MB as the progress texts compute them (bytes / 1024 and
// bytes / 1048576), where most ties of the shown digits lie.
TEST(DecimalNumber, WritesEverySizeAsTheCLibraryDoes)
{
    for (std::uint64_t bytes = 1024; bytes < 1048576; ++bytes) {
        const double kilobytes = static_cast<double>(bytes) * (1.0 / 1024.0);
        ASSERT_EQ(FixedPointText(kilobytes, 1), LibraryFixedPoint(kilobytes, 1)) << bytes << " bytes";
    }
    for (std::uint64_t bytes = 1048576; bytes < 1048576 * 64; bytes += 1021) {
        const double megabytes = static_cast<double>(bytes) * (1.0 / 1048576.0);
        ASSERT_EQ(FixedPointText(megabytes, 2), LibraryFixedPoint(megabytes, 2)) << bytes << " bytes";
        ASSERT_EQ(FixedPointText(megabytes, 0), LibraryFixedPoint(megabytes, 0)) << bytes << " bytes";
    }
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

// Every digit is read, whatever the number's size; past 64 bits the value wraps as 64-bit
// arithmetic makes it, and `fits` says so.
TEST(DecimalNumber, ReadsEveryDigitAndSaysWhetherItFits)
{
    struct Case {
        const char* label;
        std::string text;
        std::size_t start;
        std::uint64_t value;
        bool fits;
        std::size_t end;
    };
    const Case cases[] = {
        {"no digit", "x1", 0, 0, true, 0},
        {"empty", "", 0, 0, true, 0},
        {"at the end", "12", 2, 0, true, 2},
        {"stops at a non-digit", "42 7", 0, 42, true, 2},
        {"from inside the text", "port:8080/", 5, 8080, true, 9},
        {"the largest value", "18446744073709551615", 0, UINT64_MAX, true, 20},
        {"one past the largest wraps to 0", "18446744073709551616", 0, 0, false, 20},
        {"ten past the largest", "18446744073709551625", 0, 9, false, 20},
        {"a digit more: the value times ten plus it, modulo 2^64", "184467440737095516150", 0,
         UINT64_MAX - 9, false, 21},
        {"many digits are all read", "000000000000000000000000000042x", 0, 42, true, 30},
    };
    for (const Case& c : cases) {
        std::size_t position = c.start;
        bool fits = !c.fits;
        EXPECT_EQ(ReadDecimalDigits(c.text, position, fits), c.value) << c.label;
        EXPECT_EQ(fits, c.fits) << c.label;
        EXPECT_EQ(position, c.end) << c.label;
    }
}

// A whole text that is one number: digits only, one at least, within 64 bits.
TEST(DecimalNumber, ParsesAWholeText)
{
    struct Case {
        const char* label;
        std::string text;
        bool parsed;
        std::uint64_t value;
    };
    const Case cases[] = {
        {"one digit", "0", true, 0},
        {"leading zeros", "0065535", true, 65535},
        {"the largest value", "18446744073709551615", true, UINT64_MAX},
        {"one past the largest", "18446744073709551616", false, 0},
        {"empty", "", false, 0},
        {"a sign", "+5", false, 0},
        {"a blank before", " 5", false, 0},
        {"a blank after", "5 ", false, 0},
        {"a letter after", "5x", false, 0},
        {"a NUL after", std::string("5\0", 2), false, 0},
    };
    for (const Case& c : cases) {
        std::uint64_t value = 0;
        EXPECT_EQ(ParseDecimal(c.text, value), c.parsed) << c.label;
        if (c.parsed) {
            EXPECT_EQ(value, c.value) << c.label;
        }
    }
}

} // namespace

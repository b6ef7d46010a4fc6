#include "decimal_number.h"

#include <charconv>
#include <cmath>

namespace {

// The decimal digits of mantissa * 2^exponent (exponent >= 0): the number is doubled
// digit by digit, which stays exact whatever the size (a double can reach 309 digits).
std::string IntegerDigits(std::uint64_t mantissa, int exponent)
{
    std::string digits = std::to_string(mantissa);
    for (int doubling = 0; doubling < exponent; ++doubling) {
        int carry = 0;
        for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
            const int twice = (*digit - '0') * 2 + carry;
            *digit = static_cast<char>('0' + twice % 10);
            carry = twice / 10;
        }
        if (carry != 0) {
            digits.insert(digits.begin(), '1');
        }
    }
    return digits;
}

// mantissa * 2^exponent (exponent < 0) times 10^decimals, rounded to the nearest integer,
// a tie to the even one. mantissa * 10^decimals stays below 2^63 (53 bits and at most 10).
std::uint64_t RoundedScaled(std::uint64_t mantissa, int exponent, int decimals)
{
    std::uint64_t scaled = mantissa;
    for (int digit = 0; digit < decimals; ++digit) {
        scaled *= 10;
    }
    const int shift = -exponent;
    if (shift >= 64) {
        return 0; // below 2^63 / 2^64: less than a half
    }
    const std::uint64_t quotient = scaled >> shift;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    return rest > half || (rest == half && (quotient & 1) != 0) ? quotient + 1 : quotient;
}

} // namespace

std::string DecimalText(std::int32_t value)
{
    char text[16];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

std::string FixedPointText(double value, int decimals)
{
    std::string text = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) {
        return text + "nan";
    }
    if (std::isinf(value)) {
        return text + "inf";
    }
    // |value| = mantissa * 2^exponent exactly, the mantissa an integer of 53 bits at most.
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    if (exponent >= 0) {
        text += IntegerDigits(mantissa, exponent);
        return decimals > 0 ? text + "." + std::string(static_cast<std::size_t>(decimals), '0') : text;
    }
    std::uint64_t unit = 1;
    for (int digit = 0; digit < decimals; ++digit) {
        unit *= 10;
    }
    const std::uint64_t rounded = RoundedScaled(mantissa, exponent, decimals);
    text += std::to_string(rounded / unit);
    if (decimals > 0) {
        const std::string fractionDigits = std::to_string(rounded % unit);
        const std::size_t zeros = static_cast<std::size_t>(decimals) - fractionDigits.size();
        text += "." + std::string(zeros, '0') + fractionDigits;
    }
    return text;
}

std::uint64_t ReadDecimalDigits(std::string_view text, std::size_t& position, bool& fits)
{
    std::uint64_t value = 0;
    fits = true;
    for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position) {
        const std::uint64_t digit = static_cast<std::uint64_t>(text[position] - '0');
        fits = fits && value <= (UINT64_MAX - digit) / 10;
        value = value * 10 + digit;
    }
    return value;
}

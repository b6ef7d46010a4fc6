// Decimal numbers as the messages, the pack table and the header fields spell them: the
// one place that writes and reads their digits. The rules around the digits (blanks, a
// sign, the range a field allows) are each reader's own.
#ifndef INSTALLHELPER_DECIMAL_NUMBER_H
#define INSTALLHELPER_DECIMAL_NUMBER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Signed decimal, as "%d" writes it; an error code of 32 bits reads as its signed value.
std::string DecimalText(std::int32_t value);

// The value with `decimals` (0 to 3) digits after the point, as "%0.Nf" writes it with the
// C library's rounding: the value exactly as stored, rounded to the nearest, a tie to the
// even digit; "inf" and "nan" with a leading "-" when the sign bit is set.
std::string FixedPointText(double value, int decimals);

// The decimal digits at text[position], as many as there are (none too): moves position
// past all of them and answers their value modulo 2^64, as 64-bit arithmetic makes it;
// `fits` says whether that is the number itself.
std::uint64_t ReadDecimalDigits(std::string_view text, std::size_t& position, bool& fits);

// The two readers below are inline: each call is a call of the digits' reader, with no
// function of their own in the DLL.

// The decimal digits at text[position] (one at least, nothing before them), within 64 bits;
// moves position past them. False when there is no digit there or the number does not fit.
inline bool ReadDecimal(std::string_view text, std::size_t& position, std::uint64_t& value)
{
    const std::size_t start = position;
    bool fits = false;
    value = ReadDecimalDigits(text, position, fits);
    return position != start && fits;
}

// The whole text as one decimal number: digits only, one at least, within 64 bits.
inline bool ParseDecimal(std::string_view text, std::uint64_t& value)
{
    std::size_t position = 0;
    return ReadDecimal(text, position, value) && position == text.size();
}

#endif

// Decimal numbers as the messages, the pack table and the header fields spell them.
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

// The decimal digits at text[position] (one at least, nothing before them), within 64 bits;
// moves position past them. False when there is no digit there or the number does not fit.
bool ReadDecimal(std::string_view text, std::size_t& position, std::uint64_t& value);

#endif

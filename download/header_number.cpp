/*
 * Reads a decimal number from a counted text in one forward pass: white space, sign, digits.
 */
#include "header_number.h"

std::uint64_t ParseHeaderNumber(const char* text, std::size_t length)
{
    std::size_t i = 0;
    // Past the end this gives NUL, which matches no test below, so the loops need no bounds checks
    // of their own.
    auto at = [&](std::size_t index) { return index < length ? text[index] : '\0'; };
    while (at(i) == ' ' || at(i) == '\t' || at(i) == '\n' || at(i) == '\v' || at(i) == '\f' || at(i) == '\r') {
        ++i;
    }
    bool negative = false;
    if (at(i) == '+' || at(i) == '-') {
        negative = at(i) == '-';
        ++i;
    }
    std::uint64_t value = 0;
    for (; at(i) >= '0' && at(i) <= '9'; ++i) {
        value = value * 10 + static_cast<std::uint64_t>(at(i) - '0');
    }
    // Unsigned negation is defined: "-1" gives 2^64 - 1.
    return negative ? 0 - value : value;
}

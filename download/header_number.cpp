#include "header_number.h"

#include "decimal_number.h"

#include <string_view>

std::uint64_t ParseHeaderNumber(const char* text, std::size_t length)
{
    // A NUL is no blank, sign or digit, so nothing after it is read.
    const std::string_view field(text, length);
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    // Past 64 bits the digits wrap, as the arithmetic this rule stands for does.
    bool fits = true;
    const std::uint64_t value = ReadDecimalDigits(field, i, fits);
    return negative ? 0 - value : value;
}

#include "decimal_number.h"

#include <cinttypes>
#include <cstdio>

std::string DecimalText(std::int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%" PRId32, value);
    return text;
}

bool ReadDecimal(std::string_view text, std::size_t& position, std::uint64_t& value)
{
    const std::size_t start = position;
    value = 0;
    while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
        const std::uint64_t digit = static_cast<std::uint64_t>(text[position] - '0');
        if (value > (UINT64_MAX - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
        ++position;
    }
    return position != start;
}

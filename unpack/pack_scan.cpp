#include "pack_scan.h"

#include "decimal_number.h"
#include "pack_format.h"

#include <string_view>

ScannedNumber ScanPackNumber(const unsigned char* field, std::size_t length)
{
    std::size_t pos = 0;
    while (pos < length && pack_format::IsWhiteSpace(field[pos])) {
        ++pos;
    }
    ScannedNumber result;
    if (pos == length) {
        result.status = NumberScanStatus::Blank;
        return result;
    }

    bool negative = false;
    if (field[pos] == '+' || field[pos] == '-') {
        negative = field[pos] == '-';
        ++pos;
    }
    // The magnitude may reach one past INT32_MAX, so that INT32_MIN is reachable; every
    // digit is read, whatever the number's size.
    const std::size_t digitsStart = pos;
    bool fits = true;
    const std::uint64_t digits =
        ReadDecimalDigits(std::string_view(reinterpret_cast<const char*>(field), length), pos, fits);
    if (pos == digitsStart) {
        result.status = NumberScanStatus::NoDigits;
        return result;
    }
    const bool tooLarge = !fits || digits > static_cast<std::uint64_t>(INT32_MAX) + 1;
    const std::int64_t magnitude = tooLarge ? 0 : static_cast<std::int64_t>(digits);
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (tooLarge || value > INT32_MAX || value < INT32_MIN) {
        result.status = NumberScanStatus::TooLarge;
        return result;
    }
    result.status = NumberScanStatus::Ok;
    result.value = static_cast<std::int32_t>(value);
    return result;
}

ScannedName ScanPackName(const unsigned char* field, std::size_t length)
{
    std::size_t start = 0;
    while (start < length && pack_format::IsWhiteSpace(field[start])) {
        ++start;
    }
    ScannedName result;
    if (start == length) {
        result.status = NameScanStatus::Empty;
        return result;
    }
    std::size_t end = start;
    while (end < length && !pack_format::IsWhiteSpace(field[end])) {
        ++end;
    }
    result.name.assign(reinterpret_cast<const char*>(field + start), end - start);
    // In a 100-byte field, 99 name bytes and a blank give Ok; 100 name bytes give Unended.
    result.status = end < length ? NameScanStatus::Ok : NameScanStatus::Unended;
    return result;
}

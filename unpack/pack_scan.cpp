/*
 * Turns the raw bytes of one pack field into a number or a name plus a status. Both scanners skip
 * leading white space, then take bytes while they belong to the value. Every access is bounded by
 * the length passed in, so a field needs no terminating NUL.
 */
#include "pack_scan.h"

#include "pack_format.h"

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
    // The magnitude in 64 bits, which holds every value up to one past INT32_MAX, so that
    // INT32_MIN is reachable; past that the digits are only skipped.
    std::int64_t magnitude = 0;
    bool anyDigit = false;
    bool tooLarge = false;
    while (pos < length && field[pos] >= '0' && field[pos] <= '9') {
        anyDigit = true;
        if (!tooLarge) {
            magnitude = magnitude * 10 + (field[pos] - '0');
            // The limit lets 2147483648 through, since with a minus sign it is INT32_MIN.
            // Accumulation stops once it is passed, so a long run of digits cannot overflow the 64
            // bits.
            if (magnitude > static_cast<std::int64_t>(INT32_MAX) + 1) {
                tooLarge = true;
            }
        }
        ++pos;
    }
    if (!anyDigit) {
        result.status = NumberScanStatus::NoDigits;
        return result;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // Without a minus sign 2147483648 gets past the loop and is refused only here.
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

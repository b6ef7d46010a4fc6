// Scanners for the text fields of a pack file: the count, the sizes and the names.
// They work on the bytes of one field as far as the file holds them and never look
// beyond that field, so a malformed slot cannot make a scan run into the next one.
#ifndef INSTALLHELPER_PACK_SCAN_H
#define INSTALLHELPER_PACK_SCAN_H

#include <cstddef>
#include <cstdint>
#include <string>

enum class NumberScanStatus {
    Ok,        // an optional sign and at least one digit, value within signed 32 bits
    Blank,     // nothing but white space (or no bytes at all)
    NoDigits,  // something other than white space, but no sign-and-digits number
    TooLarge,  // digits whose value does not fit a signed 32-bit integer
};

struct ScannedNumber {
    NumberScanStatus status = NumberScanStatus::Blank;
    std::int32_t value = 0;  // meaningful only when status is Ok
};

// Skips leading white space, takes an optional '+' or '-', then decimal digits up to the
// first byte that is not a digit or the end of the field.
ScannedNumber ScanPackNumber(const unsigned char* field, std::size_t length);

enum class NameScanStatus {
    Ok,       // a name ended by a white-space byte inside the field
    Empty,    // nothing but white space (or no bytes at all)
    Unended,  // the name runs to the end of the field without a white-space byte behind it
};

struct ScannedName {
    NameScanStatus status = NameScanStatus::Empty;
    std::string name;  // the bytes taken; for Unended, all bytes from the name's start
};

// Skips leading white space, then takes every byte up to the first white-space byte.
// A NUL byte does not end a name.
ScannedName ScanPackName(const unsigned char* field, std::size_t length);

#endif

// Numbers in HTTP response header texts: the status code and the content length.
#ifndef INSTALLHELPER_HEADER_NUMBER_H
#define INSTALLHELPER_HEADER_NUMBER_H

#include <cstddef>
#include <cstdint>

// Reads a number the way the worker reads header values: leading white space skipped, an
// optional sign, then decimal digits up to the first character that is not one; no digits
// give 0. The arithmetic wraps modulo 2^64 (a "-" negates modulo 2^64), so the low 32 bits
// are what 32-bit arithmetic would give. At most `length` characters are looked at, and
// none after a NUL.
std::uint64_t ParseHeaderNumber(const char* text, std::size_t length);

#endif

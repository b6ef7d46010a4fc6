// Bytes as hexadecimal digits and back: digests, keys and signatures in the texts of the
// signature files and in the options that name keys.
#ifndef INSTALLHELPER_HEX_TEXT_H
#define INSTALLHELPER_HEX_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

// The bytes as lower-case hexadecimal digits, two a byte, the first byte first.
std::string LowerHexText(const unsigned char* bytes, std::size_t count);

enum class HexCase {
    LowerOnly, // what the files of this system write: one spelling for every value
    Either,    // what an author types
};

// Exactly 2 * count hexadecimal digits into `count` bytes; false (bytes unspecified) when
// the text has another length or a character that is no digit of `letters`.
bool ReadHexBytes(std::string_view text, HexCase letters, unsigned char* bytes, std::size_t count);

#endif

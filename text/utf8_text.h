// UTF-8 read and written one character at a time, strictly: overlong forms, surrogates and
// values above U+10FFFF are no characters.
#ifndef INSTALLHELPER_UTF8_TEXT_H
#define INSTALLHELPER_UTF8_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The character at text[position]: moves position past it; false (position unchanged)
// when no well-formed character starts there.
bool ReadUtf8Char(std::string_view text, std::size_t& position, std::uint32_t& character);

// Appends a character (at most U+10FFFF, no surrogate) in UTF-8.
void AppendUtf8Char(std::uint32_t character, std::string& text);

#endif

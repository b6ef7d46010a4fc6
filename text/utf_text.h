// Unicode text as UTF-8 and UTF-16, strictly: overlong forms, surrogates and values above
// U+10FFFF are no characters, and a surrogate is one only in a pair. The one place of this
// arithmetic; the conversions to and from a code page are the system's (platform/win).
// UTF-16 is read over any 16-bit code unit type: wchar_t on Windows, char16_t in the native
// tests (a wider unit is taken modulo 2^16).
#ifndef INSTALLHELPER_UTF_TEXT_H
#define INSTALLHELPER_UTF_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Whether `character` is one: at most U+10FFFF and no surrogate.
inline bool IsUnicodeCharacter(std::uint32_t character)
{
    return character <= 0x10FFFF && (character < 0xD800 || character > 0xDFFF);
}

// The character at text[position]: moves position past it; false (position unchanged)
// when no well-formed character starts there.
bool ReadUtf8Char(std::string_view text, std::size_t& position, std::uint32_t& character);

// Appends a character (at most U+10FFFF, no surrogate) in UTF-8.
void AppendUtf8Char(std::uint32_t character, std::string& text);

inline bool IsHighSurrogate(unsigned unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

inline bool IsLowSurrogate(unsigned unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The character that a high and a low surrogate stand for together.
inline std::uint32_t CharacterOfPair(unsigned high, unsigned low)
{
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// The character at text[position] (a unit, or a pair): moves position past it; false
// (position unchanged) for a surrogate that is not in a pair, or at the end.
template <typename Unit>
bool ReadUtf16Char(const Unit* text, std::size_t length, std::size_t& position, std::uint32_t& character)
{
    if (position >= length) {
        return false;
    }
    const unsigned unit = static_cast<unsigned>(text[position]) & 0xFFFF;
    if (IsHighSurrogate(unit) && position + 1 < length &&
        IsLowSurrogate(static_cast<unsigned>(text[position + 1]) & 0xFFFF)) {
        character = CharacterOfPair(unit, static_cast<unsigned>(text[position + 1]) & 0xFFFF);
        position += 2;
        return true;
    }
    if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
        return false;
    }
    character = unit;
    ++position;
    return true;
}

// Appends a character (at most U+10FFFF, no surrogate) in UTF-16: one unit, or a pair.
template <typename Units>
void AppendUtf16Char(std::uint32_t character, Units& text)
{
    using Unit = typename Units::value_type;
    if (character >= 0x10000) {
        text.push_back(static_cast<Unit>(0xD800 + ((character - 0x10000) >> 10)));
        text.push_back(static_cast<Unit>(0xDC00 + ((character - 0x10000) & 0x3FF)));
    } else {
        text.push_back(static_cast<Unit>(character));
    }
}

// False when a high surrogate is not followed by a low one, or a low one not preceded by a
// high one: such text names no characters, and a conversion would have to guess.
template <typename Unit>
bool IsWellFormedUtf16(const Unit* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned unit = static_cast<unsigned>(text[i]) & 0xFFFF;
        if (IsLowSurrogate(unit)) {
            return false;
        }
        if (IsHighSurrogate(unit)) {
            if (i + 1 >= length || !IsLowSurrogate(static_cast<unsigned>(text[i + 1]) & 0xFFFF)) {
                return false;
            }
            ++i;
        }
    }
    return true;
}

// The longest start of `text` of at most `room` units that ends between two characters.
template <typename Unit>
std::size_t Utf16CutLength(const Unit* text, std::size_t length, std::size_t room)
{
    if (length <= room) {
        return length;
    }
    if (room > 0 && IsHighSurrogate(static_cast<unsigned>(text[room - 1]) & 0xFFFF) &&
        IsLowSurrogate(static_cast<unsigned>(text[room]) & 0xFFFF)) {
        return room - 1;
    }
    return room;
}

#endif

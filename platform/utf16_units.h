// Rules of UTF-16 text, over any 16-bit code unit type (wchar_t on Windows, char16_t in
// the native tests): whether every surrogate is paired, and where text may be cut without
// splitting a pair.
#ifndef INSTALLHELPER_UTF16_UNITS_H
#define INSTALLHELPER_UTF16_UNITS_H

#include <cstddef>

inline bool IsHighSurrogate(unsigned unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

inline bool IsLowSurrogate(unsigned unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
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

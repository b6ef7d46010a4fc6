// Paths as the unpack core holds them: in the units the system's file functions take, so
// that a path is built once (prefix + member name) and handed to the system as it is.
// On Windows that is UTF-16 (wchar_t), which every path Windows allows fits and which the
// wide file functions take without a conversion; elsewhere it is the bytes the file system
// stores. std::filesystem::path makes the same choice; it is not used here because it
// would carry its library into every program that unpacks.
#ifndef INSTALLHELPER_PATH_TEXT_H
#define INSTALLHELPER_PATH_TEXT_H

#include <string>

#if defined(_WIN32)
using PathUnit = wchar_t;
#else
using PathUnit = char;
#endif

using PathText = std::basic_string<PathUnit>;

// ASCII text (the core's fixed words) as path units.
inline PathText PathFromAscii(const char* ascii)
{
    PathText path;
    for (; *ascii != '\0'; ++ascii) {
        path.push_back(static_cast<PathUnit>(static_cast<unsigned char>(*ascii)));
    }
    return path;
}

inline bool IsPathSeparator(PathUnit unit)
{
    return unit == '/' || unit == '\\';
}

// A path as a line or a box shows it: as far as its first NUL (a member name may hold one),
// as a C string shows it, and with `backslashes` every '/' as '\'. Works
// on path units and on the 8-bit text of the lines alike: no byte of a two-byte character
// of a Windows code page is a '/' (trail bytes start at 0x40), nor of UTF-8.
template <typename Unit>
std::basic_string<Unit> ShownPath(const std::basic_string<Unit>& path, bool backslashes)
{
    std::basic_string<Unit> shown = path.substr(0, path.find(Unit()));
    for (Unit& unit : shown) {
        if (backslashes && unit == '/') {
            unit = '\\';
        }
    }
    return shown;
}

#endif

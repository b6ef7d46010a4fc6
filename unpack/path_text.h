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

#endif

// The one extraction routine behind both unpack operations; they differ only in the
// settings they pass. The stream sizes are part of the settings so that the benchmark can
// compare them; the operations always use the defaults.
#ifndef INSTALLHELPER_UNPACK_CORE_H
#define INSTALLHELPER_UNPACK_CORE_H

#include "cannot_write_notifier.h"
#include "unpack_files.h"

#include <cstddef>
#include <cstdio>

struct UnpackStreamSizes {
    std::size_t packBuffer;    // buffer of the pack stream
    std::size_t memberBuffer;  // buffer of each member's output stream
};

// Chosen with `scripts/bench-unpack --sweep` (2,000 members, 256 MiB, on disk and on
// tmpfs): 4 KiB buffers (the C library's usual choice) cost a quarter to a half more time;
// from 64 KiB on the figures no longer improve beyond the noise. The slot window of the
// reader keeps a large pack buffer from being refilled for every slot.
constexpr UnpackStreamSizes kDefaultUnpackStreamSizes = {64 * 1024, 64 * 1024};

struct UnpackSettings {
    const char* firstPrefix = nullptr;  // prefix of member 0
    const char* otherPrefix = nullptr;  // prefix of every later member
    // Unpack prints "Unpacking %s (%d bytes) " with a blank before the outcome text;
    // UnpackMultipaths prints it without.
    bool blankBeforeOutcome = true;
    // Told about each member that cannot be written; null when nobody is to be told.
    CCannotWriteNotifier* notifier = nullptr;
    UnpackStreamSizes streams = kDefaultUnpackStreamSizes;
};

// Opens the pack through `files`, creates every member's file through it, and writes the
// lines to `lines`. Answers 1 when the pack was opened, 0 when it cannot be.
int RunUnpack(const char* packPath, const UnpackSettings& settings, CUnpackFiles& files, std::FILE* lines);

#endif

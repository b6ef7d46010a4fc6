// The one extraction routine behind both unpack operations; they differ only in the
// settings they pass. The stream sizes are part of the settings so that the benchmark can
// compare them; the operations always use the defaults.
#ifndef INSTALLHELPER_UNPACK_CORE_H
#define INSTALLHELPER_UNPACK_CORE_H

#include "cannot_write_notifier.h"
#include "unpack_files.h"

#include <cstddef>
#include <cstdio>
#include <string>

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
    // Whether the folders that a member's name needs below its prefix are created first
    // (only for names that pass the member-name check; never above the prefix).
    bool createFolders = false;
    // Told about each member that cannot be written; null when nobody is to be told.
    CCannotWriteNotifier* notifier = nullptr;
    UnpackStreamSizes streams = kDefaultUnpackStreamSizes;
};

// What became of one unpack.
struct UnpackReport {
    bool opened = false;      // the pack was opened (the operations' result 1)
    bool complete = false;    // opened, readable to its end, and every member written whole
    int failedMembers = 0;    // members not written whole, those never reached included
    std::string firstFailed;  // path of the first member not written whole; empty when the
                              // first failure is a damaged table rather than a member
};

// Opens the pack through `files`, creates every member's file through it, and writes the
// lines to `lines`.
UnpackReport RunUnpack(const char* packPath, const UnpackSettings& settings, CUnpackFiles& files, std::FILE* lines);

#endif

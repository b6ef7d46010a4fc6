// The one extraction routine behind every unpack call; the calls differ only in the
// settings they pass. The stream sizes are part of the settings so that the benchmark can
// compare them; the calls always use the defaults.
#ifndef INSTALLHELPER_UNPACK_CORE_H
#define INSTALLHELPER_UNPACK_CORE_H

#include "cannot_write_notifier.h"
#include "path_text.h"
#include "unpack_files.h"
#include "unpack_line_sink.h"
#include "unpack_lines.h"

#include <cstddef>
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
    PathText firstPrefix;  // prefix of member 0
    PathText otherPrefix;  // prefix of every later member
    // The texts of the lines and their form (unpack_lines.h).
    UnpackLineTexts lineTexts;
    UnpackLineForm lineForm;
    // Whether the folders that a member's name needs below its prefix are created first
    // (only for names that pass the member-name check), and the prefix's own missing ones.
    bool createFolders = false;
    PackAccess packAccess = PackAccess::ReadWrite;
    // Told about each member that cannot be written; null when nobody is to be told.
    CCannotWriteNotifier* notifier = nullptr;
    UnpackStreamSizes streams = kDefaultUnpackStreamSizes;
};

// The settings of an unpack into one prefix (Unpack's lines) or, with `otherPrefix`, into
// two (UnpackMultipaths' lines), with the English texts of the built-in string table; every
// other field keeps its default. The DLL fills its settings itself, with the texts of its
// resources, so that it does not carry the string table twice.
UnpackSettings MakeUnpackSettings(const PathText& firstPrefix, const PathText* otherPrefix,
                                  CCannotWriteNotifier* notifier);

// What became of one unpack.
struct UnpackReport {
    bool opened = false;    // the pack was opened (the plain calls' result 1)
    bool complete = false;  // opened, readable to its end, and every member written whole
    int failedMembers = 0;  // members not written whole, those never reached included
    PathText firstFailed;   // path of the first member not written whole; empty when the
                            // first failure is a damaged table rather than a member
};

// Opens the pack through `files`, creates every member's file through it, and hands the
// lines to `lines`.
UnpackReport RunUnpack(const PathText& packPath, const UnpackSettings& settings, CUnpackFiles& files,
                       CUnpackLineSink& lines);

#endif

// The two unpack operations behind the library's Unpack and UnpackMultipaths exports, for
// the native tests: they extract every member of a pack file into prefix + name, hand one
// line per member to `lines`, and return 1 when the pack file was opened, or 0 when it
// cannot be opened for reading and writing (no line is written then).
#ifndef INSTALLHELPER_UNPACK_OPERATIONS_H
#define INSTALLHELPER_UNPACK_OPERATIONS_H

#include "cannot_write_notifier.h"
#include "path_text.h"
#include "unpack_files.h"
#include "unpack_line_sink.h"

// Every member goes to destPrefix + name.
int UnpackToPrefix(const PathText& packPath, const PathText& destPrefix, CUnpackFiles& files,
                   CUnpackLineSink& lines);

// Member 0 goes to firstPrefix + name, every other member to otherPrefix + name; each
// member that cannot be written is also reported to `notifier`.
int UnpackToTwoPrefixes(const PathText& packPath, const PathText& firstPrefix, const PathText& otherPrefix,
                        CUnpackFiles& files, CUnpackLineSink& lines, CCannotWriteNotifier& notifier);

#endif

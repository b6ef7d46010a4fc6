// The two unpack operations as the Unpack and UnpackMultipaths exports define them, over
// the unpack core with those exports' settings. The DLL calls the core itself (unpack_core.h);
// these two are what the native tests check the exports' lines and results against. They
// extract every member of a pack file into prefix + name, write one line per member to
// `lines` (each flushed when complete), and return 1 when the pack file was opened, or 0
// when it cannot be opened for reading and writing (nothing is printed then).
#ifndef INSTALLHELPER_UNPACK_OPERATIONS_H
#define INSTALLHELPER_UNPACK_OPERATIONS_H

#include "cannot_write_notifier.h"
#include "unpack_files.h"

#include <cstdio>

// Every member goes to destPrefix + name.
int UnpackToPrefix(const char* packPath, const char* destPrefix, CUnpackFiles& files, std::FILE* lines);

// Member 0 goes to firstPrefix + name, every other member to otherPrefix + name; each
// member that cannot be written is also reported to `notifier`.
int UnpackToTwoPrefixes(const char* packPath, const char* firstPrefix, const char* otherPrefix,
                        CUnpackFiles& files, std::FILE* lines, CCannotWriteNotifier& notifier);

#endif

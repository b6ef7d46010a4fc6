// Opens a pack file the way the unpack operations require: for reading and writing, so that
// a pack that the caller may not write is refused, although nothing is ever written to it.
#ifndef INSTALLHELPER_PACK_OPEN_H
#define INSTALLHELPER_PACK_OPEN_H

#include "file_stream.h"

// An empty stream when the file cannot be opened with mode "r+b" or is read-only.
CFileStream OpenPackForUnpack(const char* packPath);

// True when the file at `path` exists and has no write permission at all (the read-only
// attribute on Windows).
bool IsReadOnlyFile(const char* path);

#endif

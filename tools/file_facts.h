// What the pack tool asks the file system besides reading and writing files, through the
// system's own calls on each platform (posix/file_facts.cpp, win/file_facts.cpp), so
// that the tool carries no file-system library. Paths are the program's narrow text: UTF-8
// on Linux, the ANSI code page on Windows, as fopen takes them.
#ifndef INSTALLHELPER_FILE_FACTS_H
#define INSTALLHELPER_FILE_FACTS_H

#include "path_text.h"
#include "unpack_files.h"

#include <cstdint>
#include <memory>
#include <string>

enum class FileKind { Missing, Directory, Regular, Other };

struct FileFacts {
    FileKind kind = FileKind::Missing;
    bool sizeKnown = false;
    std::int64_t size = 0;  // for a regular file whose size is known
};

FileFacts ReadFileFacts(const std::string& path);

// Renames `from` to `to`, replacing a file of that name; false when it cannot.
bool ReplaceFileWith(const std::string& from, const std::string& to);

// The path separator the system prefers.
char PreferredSeparator();

// An argument as the unpack core's path text, and the unpack core's file operations: the
// same ones the installer uses on this system.
PathText ArgumentAsPath(const std::string& argument);
std::unique_ptr<CUnpackFiles> MakeSystemUnpackFiles();

#endif

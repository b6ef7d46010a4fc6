// The file operations the unpack core is handed, as it is handed the output stream and
// the notifier: the DLL passes the Windows ones, the pack tool and the native tests the
// portable ones. The core itself needs nothing of the system beyond C stdio.
#ifndef INSTALLHELPER_UNPACK_FILES_H
#define INSTALLHELPER_UNPACK_FILES_H

#include "file_stream.h"

#include <string>

class CUnpackFiles {
public:
    virtual ~CUnpackFiles() = default;

    // The pack, opened for reading and writing ("r+b") although nothing is ever written to
    // it, so that a pack the caller may not write is refused. Empty when it cannot be opened
    // so, or when it is read-only: a process running as root (natively, or under Wine) may
    // open a read-only file for writing, and the refusal must not depend on who runs the
    // installer.
    virtual CFileStream OpenPack(const char* path) = 0;

    // Whether `path` names the pack opened last: the same file however it is spelled (case,
    // short names, links). A member must never empty its own pack.
    virtual bool IsThePack(const char* path) = 0;

    // A member's file, created or emptied, for writing in binary ("wb"). Empty when it
    // cannot be created.
    virtual CFileStream CreateMember(const char* path) = 0;

    // Creates the folders that `name` (a checked member name, in path text) needs below
    // `prefix`, the missing ones only; false when one cannot be created.
    virtual bool CreateFolders(const std::string& prefix, const std::string& name) = 0;

    // Paths are text in the file operations' own encoding. A member name is 8-bit text of
    // the pack (the ANSI code page); this is it as path text. The same text by default.
    virtual std::string NameAsPathText(const std::string& name) const { return name; }
    // A path as the output lines show it (the ANSI code page). The same text by default.
    virtual std::string PathAsLineText(const std::string& path) const { return path; }
};

#endif

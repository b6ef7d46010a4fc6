// The file operations the unpack core is handed, as it is handed the line sink and the
// notifier: the DLL passes the Windows ones, the pack tool and the native tests the
// portable ones. The core itself needs nothing of the system beyond C stdio.
#ifndef INSTALLHELPER_UNPACK_FILES_H
#define INSTALLHELPER_UNPACK_FILES_H

#include "file_stream.h"
#include "path_text.h"

#include <string>

enum class PackAccess {
    // Opened for reading and writing ("r+b") although nothing is ever written to it, so
    // that a pack the caller may not write is refused; a read-only pack is refused too: a
    // process running as root (natively, or under Wine) may open a read-only file for
    // writing, and the refusal must not depend on who runs the installer.
    ReadWrite,
    // Opened for reading only, so that a pack on read-only media unpacks.
    ReadOnly,
};

class CUnpackFiles {
public:
    virtual ~CUnpackFiles() = default;

    // The pack; empty when it cannot be opened as `access` asks.
    virtual CFileStream OpenPack(const PathText& path, PackAccess access) = 0;

    // Whether `path` names the pack opened last: the same file however it is spelled (case,
    // short names, links). A member must never empty its own pack.
    virtual bool IsThePack(const PathText& path) = 0;

    // A member's file, created or emptied, for writing in binary ("wb"). Empty when it
    // cannot be created.
    virtual CFileStream CreateMember(const PathText& path) = 0;

    // Creates the folder `path` unless it exists; true when a folder is there afterwards.
    virtual bool MakeFolder(const PathText& path) = 0;

    // A member name is 8-bit text of the pack (the 8-bit file functions' code page on
    // Windows); this is it as path text, the one conversion a member's path goes through.
    virtual PathText NameAsPath(const std::string& name) const = 0;
    // A path as the output lines show it (the ANSI code page on Windows).
    virtual std::string PathAsLineText(const PathText& path) const = 0;
};

#endif

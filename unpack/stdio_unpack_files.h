// The unpack core's file operations through the C and C++ libraries alone: for the pack
// tool and the native tests on POSIX systems, where path text is the bytes the file system
// stores. The DLL and pack.exe hand the core the Windows operations instead (win/).
#ifndef INSTALLHELPER_STDIO_UNPACK_FILES_H
#define INSTALLHELPER_STDIO_UNPACK_FILES_H

#include "unpack_files.h"

#include <string>

class CStdioUnpackFiles : public CUnpackFiles {
public:
    CFileStream OpenPack(const PathText& path, PackAccess access) override;
    bool IsThePack(const PathText& path) override;
    CFileStream CreateMember(const PathText& path) override;
    bool MakeFolder(const PathText& path) override;
    PathText NameAsPath(const std::string& name) const override { return name; }
    std::string PathAsLineText(const PathText& path) const override { return path; }

private:
    std::string m_packPath;
};

// True when the file at `path` exists and has no write permission at all (the read-only
// attribute on Windows).
bool IsReadOnlyFile(const char* path);

#endif

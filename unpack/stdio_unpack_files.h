// The unpack core's file operations through the C and C++ libraries alone: for the pack
// tool and the native tests. The DLL hands the core its own Windows operations instead.
#ifndef INSTALLHELPER_STDIO_UNPACK_FILES_H
#define INSTALLHELPER_STDIO_UNPACK_FILES_H

#include "unpack_files.h"

#include <string>

class CStdioUnpackFiles : public CUnpackFiles {
public:
    CFileStream OpenPack(const char* path) override;
    bool IsThePack(const char* path) override;
    CFileStream CreateMember(const char* path) override;
    bool CreateFolders(const std::string& prefix, const std::string& name) override;

private:
    std::string m_packPath;
};

// True when the file at `path` exists and has no write permission at all (the read-only
// attribute on Windows).
bool IsReadOnlyFile(const char* path);

#endif

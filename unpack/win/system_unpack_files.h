// The unpack core's file operations on Windows, for the DLL: the system's own wide calls,
// and no C++ library machinery beyond what the core already uses, so the DLL stays small.
//
// Path texts are in one code page: the 8-bit file functions' own for the 8-bit exports (so
// every path means what it meant to fopen), UTF-8 for the wide ones (so any path Windows
// allows works). Member names are read in the 8-bit file functions' code page in both
// cases, so that one pack gives the same file names through both families; the lines show
// paths in the ANSI code page, with '?' for what it cannot hold.
#ifndef INSTALLHELPER_SYSTEM_UNPACK_FILES_H
#define INSTALLHELPER_SYSTEM_UNPACK_FILES_H

#include "unpack_files.h"

#include <windows.h>

#include <string>

class CSystemUnpackFiles : public CUnpackFiles {
public:
    // pathCodePage: FileApiCodePage() for the 8-bit exports, CP_UTF8 for the wide ones.
    explicit CSystemUnpackFiles(UINT pathCodePage);

    CFileStream OpenPack(const char* path) override;
    bool IsThePack(const char* path) override;
    CFileStream CreateMember(const char* path) override;
    bool CreateFolders(const std::string& prefix, const std::string& name) override;
    std::string NameAsPathText(const std::string& name) const override;
    std::string PathAsLineText(const std::string& path) const override;

private:
    std::wstring Wide(const std::string& path) const;

    const UINT m_pathCodePage;
    // The open pack's file: its volume and its index on that volume.
    bool m_packKnown = false;
    BY_HANDLE_FILE_INFORMATION m_pack = {};
};

#endif

// The unpack core's file operations on Windows, for the DLL and pack.exe: the system's own
// wide calls, and no C++ library machinery beyond what the core already uses, so the DLL
// stays small.
//
// Paths are UTF-16, the system's own text, so any path Windows allows works and none is
// converted on its way to the system. Member names are read in the 8-bit file functions'
// code page, so that one pack gives the same file names through every export family; the
// lines show paths in the code page the caller names.
#ifndef INSTALLHELPER_SYSTEM_UNPACK_FILES_H
#define INSTALLHELPER_SYSTEM_UNPACK_FILES_H

#include "unpack_files.h"

#include <windows.h>

#include <string>

class CSystemUnpackFiles : public CUnpackFiles {
public:
    // lineCodePage: the code page the lines show paths in: CP_UTF8 for the DLL's calls,
    // which make their lines in UTF-8 and convert them where they leave; the 8-bit file
    // functions' for pack.exe, whose lines go straight to its standard output.
    explicit CSystemUnpackFiles(UINT lineCodePage);

    CFileStream OpenPack(const PathText& path, PackAccess access) override;
    bool IsThePack(const PathText& path) override;
    CFileStream CreateMember(const PathText& path) override;
    bool MakeFolder(const PathText& path) override;
    PathText NameAsPath(const std::string& name) const override;
    std::string PathAsLineText(const PathText& path) const override;

private:
    const UINT m_nameCodePage;
    const UINT m_lineCodePage;
    // The open pack's file: its volume and its index on that volume.
    bool m_packKnown = false;
    BY_HANDLE_FILE_INFORMATION m_pack = {};
};

#endif

// The unpack core's file operations on Windows, for the DLL: the system's own calls, and no
// C++ library machinery beyond what the core already uses, so the DLL stays small.
#ifndef INSTALLHELPER_WIN_UNPACK_FILES_H
#define INSTALLHELPER_WIN_UNPACK_FILES_H

#include "unpack_files.h"

#include <windows.h>

class CWinUnpackFiles : public CUnpackFiles {
public:
    CFileStream OpenPack(const char* path) override;
    bool IsThePack(const char* path) override;
    CFileStream CreateMember(const char* path) override;

private:
    // The open pack's file: its volume and its index on that volume.
    bool m_packKnown = false;
    BY_HANDLE_FILE_INFORMATION m_pack = {};
};

#endif

// The unpack core's file operations on Windows, for the DLL: no C++ library machinery
// beyond what the core already uses, so the DLL stays small.
#ifndef INSTALLHELPER_WIN_UNPACK_FILES_H
#define INSTALLHELPER_WIN_UNPACK_FILES_H

#include "unpack_files.h"

class CWinUnpackFiles : public CUnpackFiles {
public:
    CFileStream OpenPack(const char* path) override;
    CFileStream CreateMember(const char* path) override;
};

#endif

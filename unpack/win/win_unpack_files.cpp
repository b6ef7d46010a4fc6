#include "win_unpack_files.h"

#include <windows.h>

CFileStream CWinUnpackFiles::OpenPack(const char* path)
{
    CFileStream pack = CFileStream::Open(path, "r+b");
    // Wine as root opens a read-only file for writing without complaint; Windows refuses.
    const DWORD attributes = ::GetFileAttributesA(path);
    if (pack && (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0)) {
        pack.reset();
    }
    return pack;
}

CFileStream CWinUnpackFiles::CreateMember(const char* path)
{
    return CFileStream::Open(path, "wb");
}

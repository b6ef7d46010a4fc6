#include "win_unpack_files.h"

#include "unique_handle.h"

#include <io.h>

namespace {

// Volume and file index of an open file; false when the system cannot tell.
bool IdentityOf(HANDLE file, BY_HANDLE_FILE_INFORMATION& identity)
{
    return file != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(file, &identity) != 0;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

} // namespace

CFileStream CWinUnpackFiles::OpenPack(const char* path)
{
    m_packKnown = false;
    CFileStream pack = CFileStream::Open(path, "r+b");
    // Wine as root opens a read-only file for writing without complaint; Windows refuses.
    const DWORD attributes = ::GetFileAttributesA(path);
    if (pack && (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0)) {
        pack.reset();
    }
    if (pack) {
        m_packKnown = IdentityOf(reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(pack.get()))), m_pack);
    }
    return pack;
}

bool CWinUnpackFiles::IsThePack(const char* path)
{
    if (!m_packKnown) {
        return false;
    }
    // Opened for no access at all: enough to ask for its identity, and it neither changes
    // the file nor conflicts with the pack's own open.
    CFileHandle file(::CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION identity = {};
    return IdentityOf(file.get(), identity) && SameFile(identity, m_pack);
}

CFileStream CWinUnpackFiles::CreateMember(const char* path)
{
    return CFileStream::Open(path, "wb");
}

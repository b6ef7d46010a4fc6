#include "system_unpack_files.h"

#include "text_encoding.h"
#include "unique_handle_core.h"

#include <io.h>
#include <stdio.h>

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

// The code page is read once: every member of one unpack is named in the same one.
CSystemUnpackFiles::CSystemUnpackFiles(UINT lineCodePage) : m_nameCodePage(FileApiCodePage()), m_lineCodePage(lineCodePage)
{
}

CFileStream CSystemUnpackFiles::OpenPack(const PathText& path, PackAccess access)
{
    m_packKnown = false;
    CFileStream pack(::_wfopen(path.c_str(), access == PackAccess::ReadOnly ? L"rb" : L"r+b"));
    // Wine as root opens a read-only file for writing without complaint; Windows refuses.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (pack && access == PackAccess::ReadWrite &&
        (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0)) {
        pack.reset();
    }
    if (pack) {
        m_packKnown = IdentityOf(reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(pack.get()))), m_pack);
    }
    return pack;
}

bool CSystemUnpackFiles::IsThePack(const PathText& path)
{
    if (!m_packKnown) {
        return false;
    }
    // Opened for no access at all: enough to ask for its identity, and it neither changes
    // the file nor conflicts with the pack's own open.
    CFileHandle file(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION identity = {};
    return IdentityOf(file.get(), identity) && SameFile(identity, m_pack);
}

CFileStream CSystemUnpackFiles::CreateMember(const PathText& path)
{
    return CFileStream(::_wfopen(path.c_str(), L"wb"));
}

bool CSystemUnpackFiles::MakeFolder(const PathText& path)
{
    if (::CreateDirectoryW(path.c_str(), nullptr)) {
        return true;
    }
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

PathText CSystemUnpackFiles::NameAsPath(const std::string& name) const
{
    return WideFromText(name, m_nameCodePage);
}

std::string CSystemUnpackFiles::PathAsLineText(const PathText& path) const
{
    return TextFromWide(path, m_lineCodePage);
}

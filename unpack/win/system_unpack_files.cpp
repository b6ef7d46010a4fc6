#include "system_unpack_files.h"

#include "text_encoding.h"
#include "unique_handle.h"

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

CSystemUnpackFiles::CSystemUnpackFiles(UINT pathCodePage) : m_pathCodePage(pathCodePage)
{
}

std::wstring CSystemUnpackFiles::Wide(const std::string& path) const
{
    return WideFromText(path, m_pathCodePage);
}

CFileStream CSystemUnpackFiles::OpenPack(const char* path)
{
    m_packKnown = false;
    const std::wstring widePath = Wide(path);
    CFileStream pack(::_wfopen(widePath.c_str(), L"r+b"));
    // Wine as root opens a read-only file for writing without complaint; Windows refuses.
    const DWORD attributes = ::GetFileAttributesW(widePath.c_str());
    if (pack && (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0)) {
        pack.reset();
    }
    if (pack) {
        m_packKnown = IdentityOf(reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(pack.get()))), m_pack);
    }
    return pack;
}

bool CSystemUnpackFiles::IsThePack(const char* path)
{
    if (!m_packKnown) {
        return false;
    }
    // Opened for no access at all: enough to ask for its identity, and it neither changes
    // the file nor conflicts with the pack's own open.
    CFileHandle file(::CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION identity = {};
    return IdentityOf(file.get(), identity) && SameFile(identity, m_pack);
}

CFileStream CSystemUnpackFiles::CreateMember(const char* path)
{
    return CFileStream(::_wfopen(Wide(path).c_str(), L"wb"));
}

bool CSystemUnpackFiles::CreateFolders(const std::string& prefix, const std::string& name)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '/' && name[i] != '\\') {
            continue;
        }
        const std::wstring folder = Wide(prefix + name.substr(0, i));
        if (!::CreateDirectoryW(folder.c_str(), nullptr)) {
            const DWORD attributes = ::GetFileAttributesW(folder.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                return false;
            }
        }
    }
    return true;
}

std::string CSystemUnpackFiles::NameAsPathText(const std::string& name) const
{
    if (m_pathCodePage == CP_UTF8) {
        return TextFromWide(WideFromText(name, FileApiCodePage()), CP_UTF8);
    }
    return name;
}

std::string CSystemUnpackFiles::PathAsLineText(const std::string& path) const
{
    if (m_pathCodePage == CP_UTF8) {
        return TextFromWide(WideFromText(path, CP_UTF8), CP_ACP);
    }
    return path;
}

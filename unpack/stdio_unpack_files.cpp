/*
 * Opens packs and creates member files and folders through stdio and std::filesystem. OpenPack
 * must come before IsThePack, which compares against the path stored there.
 */
#include "stdio_unpack_files.h"

#include <filesystem>
#include <system_error>

bool IsReadOnlyFile(const char* path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(fs::path(path), error);
    if (error || !fs::exists(status)) {
        return false;
    }
    const fs::perms writeBits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return (status.permissions() & writeBits) == fs::perms::none;
}

CFileStream CStdioUnpackFiles::OpenPack(const PathText& path, PackAccess access)
{
    m_packPath = path;
    if (access == PackAccess::ReadOnly) {
        return CFileStream::Open(path.c_str(), "rb");
    }
    // This mode needs an existing file and does not truncate it.
    CFileStream pack = CFileStream::Open(path.c_str(), "r+b");
    if (pack && IsReadOnlyFile(path.c_str())) {
        pack.reset();
    }
    return pack;
}

bool CStdioUnpackFiles::IsThePack(const PathText& path)
{
    std::error_code error;
    // Compares the files themselves, not the spelling of their paths; an error counts as a
    // different file.
    return std::filesystem::equivalent(m_packPath, path, error) && !error;
}

CFileStream CStdioUnpackFiles::CreateMember(const PathText& path)
{
    // Empties an existing file at once.
    return CFileStream::Open(path.c_str(), "wb");
}

bool CStdioUnpackFiles::MakeFolder(const PathText& path)
{
    std::error_code error;
    std::filesystem::create_directory(path, error);
    // An existing folder counts as success, but missing parents are not created.
    return !error && std::filesystem::is_directory(path, error);
}

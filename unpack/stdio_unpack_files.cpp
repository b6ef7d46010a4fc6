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

CFileStream CStdioUnpackFiles::OpenPack(const char* path)
{
    m_packPath = path;
    CFileStream pack = CFileStream::Open(path, "r+b");
    if (pack && IsReadOnlyFile(path)) {
        pack.reset();
    }
    return pack;
}

bool CStdioUnpackFiles::IsThePack(const char* path)
{
    std::error_code error;
    return std::filesystem::equivalent(m_packPath, path, error) && !error;
}

CFileStream CStdioUnpackFiles::CreateMember(const char* path)
{
    return CFileStream::Open(path, "wb");
}

bool CStdioUnpackFiles::CreateFolders(const std::string& prefix, const std::string& name)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '/' || name[i] == '\\') {
            std::error_code error;
            std::filesystem::create_directory(prefix + name.substr(0, i), error);
            if (error) {
                return false;
            }
        }
    }
    return true;
}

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
    CFileStream pack = CFileStream::Open(path, "r+b");
    if (pack && IsReadOnlyFile(path)) {
        pack.reset();
    }
    return pack;
}

CFileStream CStdioUnpackFiles::CreateMember(const char* path)
{
    return CFileStream::Open(path, "wb");
}

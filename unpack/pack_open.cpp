#include "pack_open.h"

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

CFileStream OpenPackForUnpack(const char* packPath)
{
    CFileStream pack = CFileStream::Open(packPath, "r+b");
    // A process running as root (natively, or under Wine) may open a read-only file for
    // writing; the refusal must not depend on who runs the installer.
    if (pack && IsReadOnlyFile(packPath)) {
        pack.reset();
    }
    return pack;
}

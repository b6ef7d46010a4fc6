/*
 * Answers the pack tool's file questions through the Windows API, using its narrow calls for facts
 * and replacement and wide text for unpacking.
 */
#include "file_facts.h"

#include "text_encoding.h"
#include "system_unpack_files.h"

#include <windows.h>

FileFacts ReadFileFacts(const std::string& path)
{
    FileFacts facts;
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
        return facts;
    }
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        facts.kind = FileKind::Directory;
    } else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) {
        facts.kind = FileKind::Other;
    } else {
        facts.kind = FileKind::Regular;
        facts.sizeKnown = true;
        // The high half is widened before the shift, as a 32-bit value cannot be shifted by 32.
        // High 1 and low 5 give 4294967301.
        facts.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                               data.nFileSizeLow);
    }
    return facts;
}

bool ReplaceFileWith(const std::string& from, const std::string& to)
{
    // Without the flag the move fails when the target exists.
    return ::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

char PreferredSeparator()
{
    return '\\';
}

PathText ArgumentAsPath(const std::string& argument)
{
    // Decodes with the code page that the file calls use, so both forms name the same file.
    return WideFromText(argument, FileApiCodePage());
}

std::unique_ptr<CUnpackFiles> MakeSystemUnpackFiles()
{
    return std::make_unique<CSystemUnpackFiles>(FileApiCodePage());
}

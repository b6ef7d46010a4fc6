/*
 * Answers the pack tool's file questions through POSIX calls and passes paths on as plain bytes.
 */
#include "file_facts.h"

#include "stdio_unpack_files.h"

#include <cstdio>
#include <sys/stat.h>

// stat follows symbolic links, so a link is described by its target. On failure the facts keep
// their defaults; a size is given for regular files only.
FileFacts ReadFileFacts(const std::string& path)
{
    FileFacts facts;
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0) {
        return facts;
    }
    if (S_ISDIR(status.st_mode)) {
        facts.kind = FileKind::Directory;
    } else if (S_ISREG(status.st_mode)) {
        facts.kind = FileKind::Regular;
        facts.sizeKnown = true;
        facts.size = static_cast<std::int64_t>(status.st_size);
    } else {
        facts.kind = FileKind::Other;
    }
    return facts;
}

bool ReplaceFileWith(const std::string& from, const std::string& to)
{
    // rename replaces an existing target in one step, but fails across file systems.
    return std::rename(from.c_str(), to.c_str()) == 0;
}

char PreferredSeparator()
{
    return '/';
}

PathText ArgumentAsPath(const std::string& argument)
{
    return argument;
}

std::unique_ptr<CUnpackFiles> MakeSystemUnpackFiles()
{
    return std::make_unique<CStdioUnpackFiles>();
}

#include "pack_create.h"

#include "file_facts.h"
#include "file_stream.h"
#include "member_name_check.h"
#include "member_name_encoding.h"
#include "pack_format.h"
#include "pack_writer.h"
#include "progress_line.h"
#include "text_codec.h"

#include <cinttypes>
#include <cstdio>

namespace {

constexpr std::size_t kOutputBufferSize = 64 * 1024;

struct MemberSource {
    std::string stored; // the name as the pack holds it
    std::string path;
    std::int64_t size = 0;
};

// DIR and the name joined as text, in the narrow text in which fopen opens a path (the ANSI
// code page on Windows). The name is relative: the name check has refused every other.
std::string SourcePath(const PackCreateRequest& request, const std::string& name)
{
    if (request.baseDir.empty()) {
        return name;
    }
    const char separator = PreferredSeparator();
    const char last = request.baseDir.back();
    // A bare drive ("C:") stands for that drive's current folder, as a path would read it.
    const bool endsWithSeparator = last == '/' || last == separator || (separator == '\\' && last == ':');
    return endsWithSeparator ? request.baseDir + name : request.baseDir + separator + name;
}

// The bytes that the pack stores for `name`: the name itself, or for a name with bytes of
// 0x80 and above its exact conversion into the code page asked for. False (with a message)
// when there is none.
bool StoredName(const PackCreateRequest& request, const std::string& name, std::string& stored, std::FILE* err)
{
    stored = name;
    if (!HasBytesFrom0x80(name)) {
        return true; // ASCII is the same in every code page a pack may use
    }
    if (request.codePage == 0) {
        std::fprintf(err,
                     "pack: %s: refused: the name holds bytes of 0x80 and above, which the installer reads in "
                     "its machine's ANSI code page; say which with --code-page N\n",
                     name.c_str());
        return false;
    }
    switch (ConvertNameToCodePage(name, request.codePage, stored)) {
    case NameConversionProblem::None:
        return true;
    case NameConversionProblem::NotFileNameText:
        std::fprintf(err, "pack: %s: refused: the name is not valid %s, so it cannot be converted to code page %u\n",
                     name.c_str(), FileNameEncodingName(), request.codePage);
        return false;
    case NameConversionProblem::NotInCodePage:
        break;
    }
    std::fprintf(err, "pack: %s: refused: code page %u cannot hold the name exactly\n", name.c_str(),
                 request.codePage);
    return false;
}

// The name's checks, on the bytes that the pack stores, which are what the DLL reads and
// checks (in a code page of two-byte characters a second byte may be "\\" or "|"); false
// (with a message) when it is refused.
bool CheckStoredName(const PackCreateRequest& request, const std::string& name, std::string& stored, std::FILE* err)
{
    if (!StoredName(request, name, stored, err)) {
        return false;
    }
    const PackEntryProblem formatProblem = CheckPackEntry(stored, 0);
    if (formatProblem != PackEntryProblem::None) {
        std::fprintf(err, "pack: %s: refused: %s\n", name.c_str(), DescribePackEntryProblem(formatProblem));
        return false;
    }
    const MemberNameProblem nameProblem = CheckMemberName(stored);
    if (nameProblem != MemberNameProblem::None) {
        std::fprintf(err, "pack: %s: refused, extraction would not write it: %s\n", name.c_str(),
                     DescribeMemberNameProblem(nameProblem));
        return false;
    }
    return true;
}

// The member's file: a regular file whose size a pack can hold.
bool CheckSourceFile(MemberSource& source, std::FILE* err)
{
    const FileFacts facts = ReadFileFacts(source.path);
    switch (facts.kind) {
    case FileKind::Missing:
        std::fprintf(err, "pack: %s: no such file\n", source.path.c_str());
        return false;
    case FileKind::Directory:
        std::fprintf(err, "pack: %s: refused: a directory (directories are not walked; name their files)\n",
                     source.path.c_str());
        return false;
    case FileKind::Other:
        std::fprintf(err, "pack: %s: refused: not a regular file\n", source.path.c_str());
        return false;
    case FileKind::Regular:
        break;
    }
    if (!facts.sizeKnown) {
        std::fprintf(err, "pack: %s: cannot read its size\n", source.path.c_str());
        return false;
    }
    source.size = facts.size;
    const PackEntryProblem sizeProblem = CheckPackEntry(source.stored, source.size);
    if (sizeProblem != PackEntryProblem::None) {
        std::fprintf(err, "pack: %s: refused: %s\n", source.path.c_str(), DescribePackEntryProblem(sizeProblem));
        return false;
    }
    return true;
}

// Checks one member before anything is written; false (with a message) when it is refused.
// The name first: a name that could not be read back or extracted is refused whatever the
// file system holds.
bool CheckMember(const PackCreateRequest& request, const std::string& name, MemberSource& source, std::FILE* err)
{
    if (!CheckStoredName(request, name, source.stored, err)) {
        return false;
    }
    source.path = SourcePath(request, name);
    return CheckSourceFile(source, err);
}

bool WriteMembers(const std::string& path, const std::vector<PackEntry>& entries,
                  const std::vector<MemberSource>& sources, bool showProgress, std::FILE* err)
{
    std::vector<char> buffer(kOutputBufferSize);
    CFileStream out = CFileStream::Open(path.c_str(), "wb");
    if (!out) {
        std::fprintf(err, "pack: %s: cannot create\n", path.c_str());
        return false;
    }
    std::setvbuf(out.get(), buffer.data(), _IOFBF, buffer.size());
    CPackWriter writer(out.get());
    if (!writer.WriteTable(entries)) {
        std::fprintf(err, "pack: %s: cannot write\n", path.c_str());
        return false;
    }

    CProgressLine progress(err, showProgress);
    std::int64_t done = 0;
    const std::int64_t total = PackLength(entries) - pack_format::DataAreaOffset(static_cast<std::int64_t>(entries.size()));
    for (std::size_t i = 0; i < sources.size(); ++i) {
        CFileStream source = CFileStream::Open(sources[i].path.c_str(), "rb");
        if (!source) {
            progress.Clear();
            std::fprintf(err, "pack: %s: cannot open\n", sources[i].path.c_str());
            return false;
        }
        if (!writer.AppendData(source.get(), sources[i].size)) {
            progress.Clear();
            std::fprintf(err, "pack: %s: read or write failed (did the file shrink while it was packed?)\n",
                         sources[i].path.c_str());
            return false;
        }
        if (std::fgetc(source.get()) != EOF) {
            progress.Clear();
            std::fprintf(err, "pack: %s: the file grew while it was packed\n", sources[i].path.c_str());
            return false;
        }
        done += sources[i].size;
        progress.Show(static_cast<std::int64_t>(i + 1), static_cast<std::int64_t>(sources.size()), done, total);
    }
    progress.Clear();
    if (!out.Close()) {
        std::fprintf(err, "pack: %s: write failed\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int CreatePack(const PackCreateRequest& request, std::FILE* err)
{
    std::vector<PackEntry> entries;
    std::vector<MemberSource> sources;
    bool refused = false;
    for (const std::string& name : request.names) {
        MemberSource source;
        if (CheckMember(request, name, source, err)) {
            entries.push_back({source.stored, source.size});
            sources.push_back(source);
        } else {
            refused = true;
        }
    }
    if (refused) {
        std::fprintf(err, "pack: %s not written\n", request.outputPath.c_str());
        return 1;
    }
    const std::int64_t length = PackLength(entries);
    if (length > pack_format::kMaxPackLength) {
        std::fprintf(err, "pack: %s: refused: the pack would be %" PRId64 " bytes, more than the %" PRId64
                          " a pack may hold\n",
                     request.outputPath.c_str(), length, pack_format::kMaxPackLength);
        return 1;
    }

    // Written under a temporary name and renamed when complete, so that a failure leaves no
    // half pack behind and an existing file of the same name untouched.
    const std::string partPath = request.outputPath + ".part";
    if (!WriteMembers(partPath, entries, sources, request.showProgress, err)) {
        std::remove(partPath.c_str());
        std::fprintf(err, "pack: %s not written\n", request.outputPath.c_str());
        return 1;
    }
    if (!ReplaceFileWith(partPath, request.outputPath)) {
        std::remove(partPath.c_str());
        std::fprintf(err, "pack: %s: cannot replace the file\n", request.outputPath.c_str());
        return 1;
    }
    return 0;
}

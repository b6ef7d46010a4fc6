// Extraction of a pack file, member by member in table order.
//
// Rules for packs that are not well-formed (each keeps every member's bytes inside that
// member's own range of the data area, and bounds the work by the file's length):
// - A count that does not scan (no digits, or more than a signed 32-bit value holds) is
//   taken as 0, with a line that says the pack has no readable count. A count of 0 or below
//   reads no slot; a count below 0 is a damaged table (the unpack is not complete).
// - The table ends where the file ends: when the file ends before a slot's size text, no
//   further slot is read, and a line says after how many of the announced members the pack
//   ended. So a huge count in a small file finishes at once and shows no box.
// - A size that does not scan, does not fit 32 bits, or is negative leaves the positions of
//   this and every later member unknown: no file is made for it, a line says so, and the
//   unpack stops there rather than hand anyone bytes of another member.
// - A name that is empty or not ended by white space within its 100-byte field, a name that
//   CheckMemberName refuses, and a prefix and name longer than 999 bytes together are
//   reported exactly like a member whose file cannot be created.
// - A member whose file cannot be written to (a write, the final flush or the close fails)
//   is reported with "Cannot write %s" instead of an "OK" that would hide the loss, and
//   UnpackMultipaths shows its box for it too. The flush is checked on its own: a C
//   run-time may report success from a close whose final flush failed.
// - A member whose path names the pack itself (by identity, however spelled) is reported
//   like a file that cannot be created: creating it would empty the pack being read.
// - Each scan stays inside its own field (the count in the 120-byte header, a name in its
//   100 bytes, a size in its 20), so a malformed slot never reads into the next one.
// - No byte at or past offset 2,147,483,647 is read, as no pack is longer.
// - Names are in the pack's own 8-bit text; the file operations say how they become path
//   text (once per member: the path is then handed to the system as it is) and how paths
//   are shown in the lines, so that one pack gives the same names however the caller spells
//   its paths. Folders are found in path text, so a separator is a character, never a byte
//   inside a character of a multi-byte code page.
#include "unpack_core.h"

#include "file_stream.h"
#include "member_name_check.h"
#include "pack_format.h"
#include "pack_reader.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The unit of copying: each member streams through one block of this size.
constexpr std::size_t kBlockSize = 1024;

// The plain box text, naming the path as the lines show it.
PathText BuildCannotWriteText(const PathText& shownPath)
{
    return PathFromAscii("Cannot write file: ") + shownPath +
           PathFromAscii(".  Please quit all applications and rerun this installation.");
}

// Whether a member must not get a file whatever the file system would allow.
bool IsRefusedMember(const PackSlot& slot, const std::string& shownPath)
{
    // An empty name would leave the prefix alone as the path; a name that runs out of its
    // field has no known end.
    if (slot.name.status != NameScanStatus::Ok) {
        return true;
    }
    // Names are outside input: only plain relative paths below the prefix are written.
    if (CheckMemberName(slot.name.name) != MemberNameProblem::None) {
        return true;
    }
    return shownPath.size() > pack_format::kMaxOutputPathLength;
}

// The missing folders of a prefix ("C:\setup\new\" or "/tmp/x/pre-": every folder before
// its last separator). Best effort: a folder that cannot be made shows as the member that
// cannot be created.
void MakePrefixFolders(CUnpackFiles& files, const PathText& prefix)
{
    for (std::size_t i = 1; i < prefix.size(); ++i) {
        const bool driveOnly = i == 2 && prefix[1] == ':';
        if (IsPathSeparator(prefix[i]) && !IsPathSeparator(prefix[i - 1]) && !driveOnly) {
            files.MakeFolder(prefix.substr(0, i));
        }
    }
}

// The folders that a checked member name needs below its prefix.
bool MakeNameFolders(CUnpackFiles& files, const PathText& prefix, const PathText& name)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (IsPathSeparator(name[i]) && !files.MakeFolder(prefix + name.substr(0, i))) {
            return false;
        }
    }
    return true;
}

// One member as the run sees it: where it goes and how the lines name it.
struct MemberPaths {
    const PathText* prefix;
    PathText name;
    PathText output;
    std::string shown;
};

class CUnpackRun {
public:
    CUnpackRun(const UnpackSettings& settings, CUnpackFiles& files, CUnpackLineSink& lines, CPackReader& reader,
               UnpackReport& report)
        : m_settings(settings), m_files(files), m_lines(lines), m_reader(reader),
          m_lineTexts(settings.lineTexts, settings.lineForm), m_memberBuffer(settings.streams.memberBuffer),
          m_report(report)
    {
    }

    void VisitSlots(std::int32_t count)
    {
        m_dataArea = pack_format::DataAreaOffset(count);
        for (std::int32_t index = 0; index < count; ++index) {
            const PackSlot slot = m_reader.ReadSlot(index);
            if (!slot.present) {
                m_lines.EndLine(m_lineTexts.EndsAfter(index, count));
                m_report.failedMembers += count - index;
                return;
            }
            MemberPaths member;
            member.prefix = index == 0 ? &m_settings.firstPrefix : &m_settings.otherPrefix;
            member.name = m_files.NameAsPath(slot.name.name);
            member.output = *member.prefix + member.name;
            member.shown = m_files.PathAsLineText(member.output);
            if (slot.size.status != NumberScanStatus::Ok || slot.size.value < 0) {
                m_lines.EndLine(m_lineTexts.BadSize(member.shown, index, count));
                NoteFailure(member.output);
                m_report.failedMembers += count - index - 1;
                return;
            }
            if (!UnpackMember(slot, member)) {
                NoteFailure(member.output);
            }
            m_cursor += slot.size.value;
        }
    }

private:
    void NoteFailure(const PathText& outputPath)
    {
        if (m_report.failedMembers++ == 0) {
            m_report.firstFailed = outputPath;
        }
    }

    // The member's file, its folders made first when asked; empty when it gets none.
    CFileStream OpenMember(const PackSlot& slot, const MemberPaths& member)
    {
        if (IsRefusedMember(slot, member.shown) || m_files.IsThePack(member.output)) {
            return CFileStream();
        }
        if (m_settings.createFolders) {
            const int which = member.prefix == &m_settings.firstPrefix ? 0 : 1;
            if (!m_prefixFoldersMade[which]) {
                MakePrefixFolders(m_files, *member.prefix);
                m_prefixFoldersMade[which] = true;
            }
            if (!MakeNameFolders(m_files, *member.prefix, member.name)) {
                return CFileStream();
            }
        }
        return m_files.CreateMember(member.output);
    }

    // Answers whether the member was written whole.
    bool UnpackMember(const PackSlot& slot, const MemberPaths& member)
    {
        m_lines.BeginLine(m_lineTexts.MemberStart(member.shown, slot.size.value));
        CFileStream file = OpenMember(slot, member);
        if (!file) {
            ReportCannotWrite(m_lineTexts.CannotOpen(member.shown), member);
            return false;
        }
        std::setvbuf(file.get(), m_memberBuffer.data(), _IOFBF, m_memberBuffer.size());

        bool writeFailed = false;
        const std::uint32_t copied =
            CopyMemberData(static_cast<std::uint32_t>(slot.size.value), file.get(), writeFailed);
        if (std::fflush(file.get()) != 0 || std::ferror(file.get()) != 0) {
            writeFailed = true;
        }
        if (!file.Close()) {
            writeFailed = true;
        }
        if (writeFailed) {
            ReportCannotWrite(m_lineTexts.CannotWrite(member.shown), member);
            return false;
        }
        m_lines.EndLine(m_lineTexts.Written(static_cast<std::int32_t>(copied)));
        return copied == static_cast<std::uint32_t>(slot.size.value);
    }

    // Copies up to `size` bytes from the member's recorded position; fewer when the pack
    // ends early or a read fails. Answers the bytes read and handed to the member's file.
    std::uint32_t CopyMemberData(std::uint32_t size, std::FILE* member, bool& writeFailed)
    {
        std::uint32_t copied = 0;
        if (!m_reader.SeekTo(m_dataArea + m_cursor)) {
            return copied;
        }
        char block[kBlockSize];
        while (copied < size) {
            const std::uint32_t left = size - copied;
            const std::size_t wanted = left < kBlockSize ? left : kBlockSize;
            const std::size_t got = m_reader.Read(block, wanted);
            if (got == 0) {
                break;
            }
            if (std::fwrite(block, 1, got, member) != got) {
                writeFailed = true;
                break;
            }
            copied += static_cast<std::uint32_t>(got);
        }
        return copied;
    }

    // Ends the member's line with its outcome and then tells the notifier, whose text names
    // the path as the file operations spell it, shown in the form of the lines.
    void ReportCannotWrite(const std::string& outcome, const MemberPaths& member)
    {
        m_lines.EndLine(outcome);
        if (m_settings.notifier != nullptr) {
            const PathText path = ShownPath(member.output, m_settings.lineForm.backslashes);
            m_settings.notifier->NotifyCannotWrite(BuildCannotWriteText(path), path);
        }
    }

    const UnpackSettings& m_settings;
    CUnpackFiles& m_files;
    CUnpackLineSink& m_lines;
    CPackReader& m_reader;
    const CUnpackLines m_lineTexts;
    std::int64_t m_dataArea = 0;
    // Offset of the current member's data within the data area: the sum of the sizes
    // recorded before it, whatever became of those members.
    std::int64_t m_cursor = 0;
    // One buffer for the output stream of every member in turn (stdio would otherwise
    // choose its own, often far smaller, size). Each member's stream is closed before the
    // next one is opened.
    std::vector<char> m_memberBuffer;
    bool m_prefixFoldersMade[2] = {false, false};
    UnpackReport& m_report;
};

} // namespace

UnpackReport RunUnpack(const PathText& packPath, const UnpackSettings& settings, CUnpackFiles& files,
                       CUnpackLineSink& lines)
{
    UnpackReport report;
    // Declared before the stream, so that it outlives it.
    std::vector<char> packBuffer(settings.streams.packBuffer);
    CFileStream pack = files.OpenPack(packPath, settings.packAccess);
    if (!pack) {
        return report;
    }
    report.opened = true;
    std::setvbuf(pack.get(), packBuffer.data(), _IOFBF, packBuffer.size());
    CPackReader reader(pack.get());

    const ScannedNumber count = reader.ReadCount();
    const std::int32_t memberCount = count.status == NumberScanStatus::Ok ? count.value : 0;
    const CUnpackLines texts(settings.lineTexts, settings.lineForm);
    lines.EndLine(texts.Preparing(memberCount));
    if (count.status != NumberScanStatus::Ok) {
        lines.EndLine(texts.NoCount());
    }

    CUnpackRun run(settings, files, lines, reader, report);
    run.VisitSlots(memberCount);
    // A count below 0 announces no file at all: the table is damaged, not empty.
    report.complete = count.status == NumberScanStatus::Ok && memberCount >= 0 && report.failedMembers == 0;
    return report;
}

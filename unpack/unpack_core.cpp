// Extraction of a pack file, member by member in table order.
//
// Rules for packs that are not well-formed (each keeps every member's bytes inside that
// member's own range of the data area, and bounds the work by the file's length):
// - A count that does not scan (no digits, or more than a signed 32-bit value holds) is
//   taken as 0, with a line that says the pack has no readable count. A count of 0 or below
//   reads no slot.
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
// - A null pack path or prefix is treated like a pack that cannot be opened.
// - Names are in the pack's own 8-bit text; the file operations say how they and the
//   prefixes become paths, and how paths are shown in the lines, so that one pack gives the
//   same names however the caller spells its paths.
#include "unpack_core.h"

#include "file_stream.h"
#include "member_name_check.h"
#include "pack_format.h"
#include "pack_reader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The unit of copying: each member streams through one block of this size.
constexpr std::size_t kBlockSize = 1024;

constexpr char kCannotWriteBoxFormat[] =
    "Cannot write file: %s.  Please quit all applications and rerun this installation.";

std::string BuildCannotWriteText(const std::string& outputPath)
{
    const std::size_t length =
        static_cast<std::size_t>(std::snprintf(nullptr, 0, kCannotWriteBoxFormat, outputPath.c_str()));
    std::string text(length + 1, '\0');
    std::snprintf(&text[0], text.size(), kCannotWriteBoxFormat, outputPath.c_str());
    text.resize(length);
    return text;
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

class CUnpackRun {
public:
    CUnpackRun(const UnpackSettings& settings, CUnpackFiles& files, std::FILE* lines, CPackReader& reader,
               std::int32_t count, UnpackReport& report)
        : m_settings(settings), m_files(files), m_lines(lines), m_reader(reader), m_count(count),
          m_dataArea(pack_format::DataAreaOffset(count)), m_memberBuffer(settings.streams.memberBuffer),
          m_report(report)
    {
    }

    void VisitSlots()
    {
        for (std::int32_t index = 0; index < m_count; ++index) {
            const PackSlot slot = m_reader.ReadSlot(index);
            if (!slot.present) {
                std::fprintf(m_lines, "Pack file ends after %d of %d files\n",
                             static_cast<int>(index), static_cast<int>(m_count));
                std::fflush(m_lines);
                m_report.failedMembers += m_count - index;
                return;
            }
            const std::string prefix = index == 0 ? m_settings.firstPrefix : m_settings.otherPrefix;
            const std::string outputPath = prefix + m_files.NameAsPathText(slot.name.name);
            const std::string shownPath = m_files.PathAsLineText(outputPath);
            if (slot.size.status != NumberScanStatus::Ok || slot.size.value < 0) {
                std::fprintf(m_lines, "Pack file has a bad size for %s; unpacking stops after %d of %d files\n",
                             shownPath.c_str(), static_cast<int>(index), static_cast<int>(m_count));
                std::fflush(m_lines);
                NoteFailure(outputPath);
                m_report.failedMembers += m_count - index - 1;
                return;
            }
            if (!UnpackMember(slot, prefix, outputPath, shownPath)) {
                NoteFailure(outputPath);
            }
            m_cursor += slot.size.value;
        }
    }

private:
    void NoteFailure(const std::string& outputPath)
    {
        if (m_report.failedMembers++ == 0) {
            m_report.firstFailed = outputPath;
        }
    }

    // Answers whether the member was written whole.
    bool UnpackMember(const PackSlot& slot, const std::string& prefix, const std::string& outputPath,
                      const std::string& shownPath)
    {
        std::fprintf(m_lines, m_settings.blankBeforeOutcome ? "Unpacking %s (%d bytes) " : "Unpacking %s (%d bytes)",
                     shownPath.c_str(), static_cast<int>(slot.size.value));

        CFileStream member;
        if (!IsRefusedMember(slot, shownPath) && !m_files.IsThePack(outputPath.c_str()) &&
            (!m_settings.createFolders || m_files.CreateFolders(prefix, m_files.NameAsPathText(slot.name.name)))) {
            member = m_files.CreateMember(outputPath.c_str());
        }
        if (!member) {
            ReportCannotWrite("Cannot open", outputPath, shownPath);
            return false;
        }
        std::setvbuf(member.get(), m_memberBuffer.data(), _IOFBF, m_memberBuffer.size());

        bool writeFailed = false;
        const std::uint32_t copied =
            CopyMemberData(static_cast<std::uint32_t>(slot.size.value), member.get(), writeFailed);
        if (std::fflush(member.get()) != 0 || std::ferror(member.get()) != 0) {
            writeFailed = true;
        }
        if (!member.Close()) {
            writeFailed = true;
        }
        if (writeFailed) {
            ReportCannotWrite("Cannot write", outputPath, shownPath);
            return false;
        }
        std::fprintf(m_lines, "OK, written=%d bytes\n", static_cast<int>(copied));
        std::fflush(m_lines);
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

    // Ends the member's line with "<outcome> <path>" and then tells the notifier, whose text
    // names the path as the file operations spell it.
    void ReportCannotWrite(const char* outcome, const std::string& outputPath, const std::string& shownPath)
    {
        std::string boxText;
        if (m_settings.notifier != nullptr) {
            boxText = BuildCannotWriteText(outputPath);
        }
        std::fprintf(m_lines, "%s %s\n", outcome, shownPath.c_str());
        std::fflush(m_lines);
        if (m_settings.notifier != nullptr) {
            // The path as the box text names it: up to a NUL that a hostile name holds.
            m_settings.notifier->NotifyCannotWrite(boxText, outputPath.c_str());
        }
    }

    const UnpackSettings& m_settings;
    CUnpackFiles& m_files;
    std::FILE* m_lines;
    CPackReader& m_reader;
    const std::int32_t m_count;
    const std::int64_t m_dataArea;
    // Offset of the current member's data within the data area: the sum of the sizes
    // recorded before it, whatever became of those members.
    std::int64_t m_cursor = 0;
    // One buffer for the output stream of every member in turn (stdio would otherwise
    // choose its own, often far smaller, size). Each member's stream is closed before the
    // next one is opened.
    std::vector<char> m_memberBuffer;
    UnpackReport& m_report;
};

} // namespace

UnpackReport RunUnpack(const char* packPath, const UnpackSettings& settings, CUnpackFiles& files, std::FILE* lines)
{
    UnpackReport report;
    if (packPath == nullptr || settings.firstPrefix == nullptr || settings.otherPrefix == nullptr) {
        return report;
    }
    // Declared before the stream, so that it outlives it.
    std::vector<char> packBuffer(settings.streams.packBuffer);
    CFileStream pack = files.OpenPack(packPath);
    if (!pack) {
        return report;
    }
    report.opened = true;
    std::setvbuf(pack.get(), packBuffer.data(), _IOFBF, packBuffer.size());
    CPackReader reader(pack.get());

    const ScannedNumber count = reader.ReadCount();
    const std::int32_t memberCount = count.status == NumberScanStatus::Ok ? count.value : 0;
    std::fprintf(lines, "Preparing to unpack %d files\n", static_cast<int>(memberCount));
    if (count.status != NumberScanStatus::Ok) {
        std::fprintf(lines, "Pack file has no readable file count\n");
    }
    std::fflush(lines);

    CUnpackRun run(settings, files, lines, reader, memberCount, report);
    run.VisitSlots();
    report.complete = count.status == NumberScanStatus::Ok && report.failedMembers == 0;
    return report;
}

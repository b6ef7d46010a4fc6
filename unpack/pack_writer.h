// Writes well-formed pack files: the count, names and sizes as decimal text without sign
// or leading blanks, every other byte of the header and of each slot a blank, and the
// members' bytes streamed in behind the table in table order.
#ifndef INSTALLHELPER_PACK_WRITER_H
#define INSTALLHELPER_PACK_WRITER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

struct PackEntry {
    std::string name;
    std::int64_t size = 0;
};

enum class PackEntryProblem {
    None,
    EmptyName,
    NameTooLong,       // 100 bytes or more: no room for the white space that ends it
    WhiteSpaceInName,  // would end the name early when read back
    MemberTooLarge,    // 2 GiB or more
};

// What keeps an entry out of a well-formed pack (format rules only: whether the name is
// safe to extract is CheckMemberName's question).
PackEntryProblem CheckPackEntry(std::string_view name, std::int64_t size);
const char* DescribePackEntryProblem(PackEntryProblem problem);

// Total length of a pack holding `entries`; above pack_format::kMaxPackLength it cannot be
// written.
std::int64_t PackLength(const std::vector<PackEntry>& entries);

// The 120-byte header slot and entry slot as a writer lays them out.
std::string FormatHeaderSlot(std::int32_t count);
std::string FormatEntrySlot(std::string_view name, std::int32_t size);

// Writes one pack into a stream that the caller owns and closes: first the table, then
// each member's data in table order.
class CPackWriter {
public:
    explicit CPackWriter(std::FILE* out) : m_out(out) {}

    // The entries must pass CheckPackEntry and fit PackLength; false otherwise or when a
    // write fails.
    bool WriteTable(const std::vector<PackEntry>& entries);

    // Copies exactly `length` bytes from `source` in fixed-size blocks; false when the
    // source ends early, a read fails or a write fails.
    bool AppendData(std::FILE* source, std::int64_t length);
    bool AppendBytes(const void* bytes, std::size_t length);

private:
    std::FILE* m_out;
};

#endif

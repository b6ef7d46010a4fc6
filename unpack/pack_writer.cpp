/*
 * Lays out a pack as fixed slots of text followed by raw member data, and checks beforehand that
 * the entries fit that layout. WriteTable goes first and writes the header and one slot per entry;
 * AppendData then adds each member in the same order. Nothing here compares the appended lengths
 * with the table, so the caller must pass the sizes it listed.
 */
#include "pack_writer.h"

#include "decimal_number.h"
#include "pack_format.h"

#include <cinttypes>

PackEntryProblem CheckPackEntry(std::string_view name, std::int64_t size)
{
    if (name.empty()) {
        return PackEntryProblem::EmptyName;
    }
    if (name.size() > pack_format::kMaxNameLength) {
        return PackEntryProblem::NameTooLong;
    }
    for (const char c : name) {
        if (pack_format::IsWhiteSpace(static_cast<unsigned char>(c))) {
            return PackEntryProblem::WhiteSpaceInName;
        }
    }
    if (size < 0 || size > INT32_MAX) {
        return PackEntryProblem::MemberTooLarge;
    }
    return PackEntryProblem::None;
}

const char* DescribePackEntryProblem(PackEntryProblem problem)
{
    switch (problem) {
    case PackEntryProblem::None:
        return "fits the pack format";
    case PackEntryProblem::EmptyName:
        return "the name is empty";
    case PackEntryProblem::NameTooLong:
        return "the name is 100 bytes or longer (at most 99 bytes fit a slot)";
    case PackEntryProblem::WhiteSpaceInName:
        return "the name holds white space, which would end it early when read back";
    case PackEntryProblem::MemberTooLarge:
        return "the file is 2 GiB or larger (a member holds at most 2147483647 bytes)";
    }
    return "unknown problem";
}

std::int64_t PackLength(const std::vector<PackEntry>& entries)
{
    // Two members of 10 and 5 bytes give 120 * 3 + 15 = 375.
    std::int64_t length = pack_format::DataAreaOffset(static_cast<std::int64_t>(entries.size()));
    for (const PackEntry& entry : entries) {
        length += entry.size;
    }
    return length;
}

namespace {

// A blank slot with `text` at its offset 0 and, when given, `sizeText` at offset 100.
std::string FormatSlot(std::string_view text, std::string_view sizeText)
{
    // Each replace swaps blanks for as many text bytes, so the slot stays 120 bytes long as long
    // as the texts fit their fields.
    std::string slot(pack_format::kSlotSize, ' ');
    slot.replace(0, text.size(), text);
    slot.replace(pack_format::kSizeFieldOffset, sizeText.size(), sizeText);
    return slot;
}

} // namespace

std::string FormatHeaderSlot(std::int32_t count)
{
    return FormatSlot(DecimalText(count), {});
}

std::string FormatEntrySlot(std::string_view name, std::int32_t size)
{
    // Cutting at 99 bytes keeps the blank at offset 99, without which a reader would find the name
    // unended.
    return FormatSlot(name.substr(0, pack_format::kMaxNameLength), DecimalText(size));
}

bool CPackWriter::WriteTable(const std::vector<PackEntry>& entries)
{
    // All checks come before the first write, so refused entries leave the stream untouched. They
    // also make the casts to 32 bits below lossless: each entry takes 120 bytes, which bounds the
    // count, and CheckPackEntry bounds each size.
    if (PackLength(entries) > pack_format::kMaxPackLength) {
        return false;
    }
    for (const PackEntry& entry : entries) {
        if (CheckPackEntry(entry.name, entry.size) != PackEntryProblem::None) {
            return false;
        }
    }
    const std::string header = FormatHeaderSlot(static_cast<std::int32_t>(entries.size()));
    if (!AppendBytes(header.data(), header.size())) {
        return false;
    }
    for (const PackEntry& entry : entries) {
        const std::string slot = FormatEntrySlot(entry.name, static_cast<std::int32_t>(entry.size));
        if (!AppendBytes(slot.data(), slot.size())) {
            return false;
        }
    }
    return true;
}

bool CPackWriter::AppendData(std::FILE* source, std::int64_t length)
{
    char block[64 * 1024];
    while (length > 0) {
        const std::size_t wanted = length < static_cast<std::int64_t>(sizeof block)
                                       ? static_cast<std::size_t>(length)
                                       : sizeof block;
        const std::size_t got = std::fread(block, 1, wanted, source);
        // A short read is not a failure, as the loop asks for the rest; zero bytes means the end
        // of the source or a read error. Blocks already copied stay in the output when this fails.
        if (got == 0 || !AppendBytes(block, got)) {
            return false;
        }
        length -= static_cast<std::int64_t>(got);
    }
    return true;
}

bool CPackWriter::AppendBytes(const void* bytes, std::size_t length)
{
    // Success may only mean that the bytes are buffered; a failed flush can still show up when the
    // caller closes the stream.
    return std::fwrite(bytes, 1, length, m_out) == length;
}

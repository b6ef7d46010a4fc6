/*
 * Checks a pack in one forward pass and hands each finding to a sink instead of returning it.
 * InspectPack opens the file and reads the count, then InspectSlots reads the slots in order and
 * sums their sizes; the running sum gives each member's offset and at last the end the data should
 * have. CheckFileLength compares that end with the real length. A bad count or size ends the walk,
 * because nothing behind it can be placed, while a bad name is reported and the walk goes on.
 */
#include "pack_inspect.h"

#include "file_facts.h"
#include "file_stream.h"
#include "member_name_check.h"
#include "pack_format.h"
#include "pack_reader.h"

#include <cinttypes>
#include <cstdio>

namespace {

// The 64-bit parameters widen 32-bit counts and indexes to the type PRId64 expects in a variadic
// call. A format with a single number leaves the second argument unused, and snprintf cuts the
// text at 159 characters.
std::string Format(const char* format, std::int64_t first, std::int64_t second = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, first, second);
    return text;
}

// InspectSlots calls this only for a size that did not scan or is below zero, so Ok can mean
// nothing but a negative number here.
const char* DescribeBadSize(const ScannedNumber& size)
{
    switch (size.status) {
    case NumberScanStatus::Ok:
        return "the size is negative";
    case NumberScanStatus::TooLarge:
        return "the size does not fit a signed 32-bit number";
    case NumberScanStatus::Blank:
    case NumberScanStatus::NoDigits:
        break;
    }
    return "the size does not scan as a number";
}

// What is wrong with one slot's name, if anything.
void CheckSlotName(const PackSlot& slot, const std::string& where, CPackInspectionSink& sink)
{
    if (slot.name.status == NameScanStatus::Empty) {
        sink.OnProblem(where + "the name field is empty");
    } else if (slot.name.status == NameScanStatus::Unended) {
        sink.OnProblem(where + "the name is not ended by white space within its 100-byte field");
    } else {
        const MemberNameProblem nameProblem = CheckMemberName(slot.name.name);
        if (nameProblem != MemberNameProblem::None) {
            sink.OnProblem(where + "extraction refuses the name: " + DescribeMemberNameProblem(nameProblem));
        }
    }
}

// Tells every member of the table; answers the end of the data area the sizes give, or -1
// when the table stops before its count.
std::int64_t InspectSlots(CPackReader& reader, std::int32_t count, CPackInspectionSink& sink)
{
    // Starts at the first byte of member data and grows by each size. If the data area began at
    // 1000, sizes of 10 and 20 would give offsets 1000 and 1010 and an end of 1030.
    std::int64_t dataEnd = pack_format::DataAreaOffset(count);
    for (std::int32_t index = 0; index < count; ++index) {
        const PackSlot slot = reader.ReadSlot(index);
        if (!slot.present) {
            sink.OnProblem(Format("the count says %" PRId64 " members, but the file ends after %" PRId64 " slots",
                                  count, index));
            return -1;
        }
        const std::string where = Format("member %" PRId64 ": ", index);
        // Must come before the size is added: a negative or unscanned size would shift the offset
        // of every later member.
        if (slot.size.status != NumberScanStatus::Ok || slot.size.value < 0) {
            sink.OnProblem(where + DescribeBadSize(slot.size) + "; the members from here on cannot be located");
            return -1;
        }
        CheckSlotName(slot, where, sink);
        PackMemberInfo member;
        member.index = index;
        member.offset = dataEnd;
        member.size = slot.size.value;
        member.name = slot.name.name;
        // Sent even when the name was faulted, after the report about it, so a listing still shows
        // the member.
        sink.OnMember(member);
        dataEnd += slot.size.value;
    }
    return dataEnd;
}

// Whether the file's length is the one the table gives.
void CheckFileLength(const FileFacts& facts, std::int32_t count, std::int64_t dataEnd, CPackInspectionSink& sink)
{
    if (!facts.sizeKnown) {
        sink.OnProblem("the length of the file cannot be read");
        return;
    }
    const std::int64_t length = facts.size;
    // Does not return: an overlong file is still compared with the table below.
    if (length > pack_format::kMaxPackLength) {
        sink.OnProblem(Format("the file is %" PRId64 " bytes long, longer than any pack may be (%" PRId64 ")", length,
                              pack_format::kMaxPackLength));
    }
    // A pack of no members may end right after its count: nothing behind it is read.
    if (count == 0 && length < dataEnd) {
        // Makes both comparisons below false, so a short empty pack passes without a report.
        dataEnd = length;
    }
    if (dataEnd > length) {
        sink.OnProblem(Format("the data area is %" PRId64 " bytes shorter than the sizes add up to", dataEnd - length));
    } else if (dataEnd < length) {
        sink.OnProblem(Format("%" PRId64 " bytes lie behind the data area", length - dataEnd));
    }
}

} // namespace

bool InspectPack(const char* packPath, CPackInspectionSink& sink)
{
    CFileStream pack = CFileStream::Open(packPath, "rb");
    if (!pack) {
        return false;
    }
    const FileFacts facts = ReadFileFacts(packPath);

    CPackReader reader(pack.get());
    const ScannedNumber count = reader.ReadCount();
    if (count.status != NumberScanStatus::Ok) {
        sink.OnProblem(count.status == NumberScanStatus::TooLarge
                           ? "the member count does not fit a signed 32-bit number"
                           : "the header holds no member count");
        return true;
    }
    // Sent before the sign is checked, so a sink must cope with a negative count.
    sink.OnCount(count.value);
    if (count.value < 0) {
        sink.OnProblem(Format("the member count %" PRId64 " is negative", count.value));
        return true;
    }
    const std::int64_t dataEnd = InspectSlots(reader, count.value, sink);
    if (dataEnd >= 0) {
        CheckFileLength(facts, count.value, dataEnd, sink);
    }
    return true;
}

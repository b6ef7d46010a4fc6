// The fixed layout of a pack file: a 120-byte header slot holding the member count as
// decimal text, one 120-byte entry slot per member (name at slot offset 0, size at slot
// offset 100), then the members' bytes end to end.
#ifndef INSTALLHELPER_PACK_FORMAT_H
#define INSTALLHELPER_PACK_FORMAT_H

#include <cstddef>
#include <cstdint>

namespace pack_format {

constexpr std::size_t kSlotSize = 120;
constexpr std::size_t kNameFieldSize = 100;
constexpr std::size_t kSizeFieldOffset = 100;
constexpr std::size_t kSizeFieldSize = kSlotSize - kSizeFieldOffset;

// Names are 1 to 99 bytes: the byte behind the name, still inside the name field, must be
// white space.
constexpr std::size_t kMaxNameLength = kNameFieldSize - 1;

// Every offset and length in a pack is a signed 32-bit value, so no byte of a pack lies
// at or beyond this offset.
constexpr std::int64_t kMaxPackLength = INT32_MAX;

// The destination path of a member (prefix followed by name) fits a 1000-byte buffer
// together with its terminating NUL.
constexpr std::size_t kMaxOutputPathLength = 999;

// Offset of the entry slot of member `index` (counted from 0).
constexpr std::int64_t EntrySlotOffset(std::int64_t index)
{
    return static_cast<std::int64_t>(kSlotSize) * (index + 1);
}

// Offset of the data area of a pack with `count` members: right behind the last slot.
constexpr std::int64_t DataAreaOffset(std::int64_t count)
{
    return static_cast<std::int64_t>(kSlotSize) * (count + 1);
}

// The white-space bytes of the format: blank and the control bytes 0x09 to 0x0D.
constexpr bool IsWhiteSpace(unsigned char byte)
{
    return byte == 0x20 || (byte >= 0x09 && byte <= 0x0D);
}

} // namespace pack_format

#endif

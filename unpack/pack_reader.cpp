#include "pack_reader.h"

#include "pack_format.h"

ScannedNumber CPackReader::ReadCount()
{
    unsigned char header[pack_format::kSlotSize];
    const std::size_t length = ReadAt(0, header, sizeof header);
    return ScanPackNumber(header, length);
}

PackSlot CPackReader::ReadSlot(std::int64_t index)
{
    if (m_windowFirst < 0 || index < m_windowFirst ||
        index >= m_windowFirst + static_cast<std::int64_t>(kWindowSlots)) {
        m_windowFirst = index;
        m_windowLength = ReadAt(pack_format::EntrySlotOffset(index), m_window, sizeof m_window);
    }
    const std::size_t start = static_cast<std::size_t>(index - m_windowFirst) * pack_format::kSlotSize;
    const unsigned char* bytes = m_window + start;
    const std::size_t available = m_windowLength > start ? m_windowLength - start : 0;
    const std::size_t length = available < pack_format::kSlotSize ? available : pack_format::kSlotSize;

    PackSlot slot;
    if (length <= pack_format::kSizeFieldOffset) {
        return slot;
    }
    slot.size = ScanPackNumber(bytes + pack_format::kSizeFieldOffset,
                               length - pack_format::kSizeFieldOffset);
    // White space up to the end of the file where the size should be means the slot is
    // not there; a complete slot with a blank size field is a slot with a bad size.
    if (slot.size.status == NumberScanStatus::Blank) {
        if (length < pack_format::kSlotSize) {
            return slot;
        }
        slot.size.status = NumberScanStatus::NoDigits;
    }
    slot.present = true;
    slot.name = ScanPackName(bytes, pack_format::kNameFieldSize);
    return slot;
}

bool CPackReader::SeekTo(std::int64_t offset)
{
    if (offset < 0 || offset > pack_format::kMaxPackLength) {
        return false;
    }
    // Within the format's range the offset fits a long everywhere (32 bits on Windows).
    if (std::fseek(m_pack, static_cast<long>(offset), SEEK_SET) != 0) {
        return false;
    }
    m_position = offset;
    return true;
}

std::size_t CPackReader::Read(void* buffer, std::size_t length)
{
    // Bytes past the largest pack the format allows belong to no member and no slot.
    const std::int64_t left = pack_format::kMaxPackLength - m_position;
    if (static_cast<std::int64_t>(length) > left) {
        length = static_cast<std::size_t>(left);
    }
    const std::size_t got = std::fread(buffer, 1, length, m_pack);
    m_position += static_cast<std::int64_t>(got);
    return got;
}

std::size_t CPackReader::ReadAt(std::int64_t offset, unsigned char* buffer, std::size_t length)
{
    if (!SeekTo(offset)) {
        return 0;
    }
    return Read(buffer, length);
}

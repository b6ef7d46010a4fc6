// Reads the count, the entry slots and the member data of a pack file from an open
// stream that the caller owns. Each field is read by position, so what one slot holds
// never moves another slot or the data area. Slots are read a few dozen at a time into a
// small window of fixed size, so that reading the table between members does not refill the
// stream's buffer (sized for member data) once per member.
#ifndef INSTALLHELPER_PACK_READER_H
#define INSTALLHELPER_PACK_READER_H

#include "pack_format.h"
#include "pack_scan.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct PackSlot {
    // False when the file ends before the slot's size text: the table ends there.
    bool present = false;
    ScannedName name;
    ScannedNumber size;
};

class CPackReader {
public:
    explicit CPackReader(std::FILE* pack) : m_pack(pack) {}

    // The member count at offset 0, scanned within the 120-byte header slot.
    ScannedNumber ReadCount();

    // The entry slot of member `index` (counted from 0).
    PackSlot ReadSlot(std::int64_t index);

    // Positions the stream at `offset` for reading member data (before the first Read). False when the offset lies
    // beyond the largest pack the format allows, or the stream cannot be positioned there;
    // nothing is to be read then.
    bool SeekTo(std::int64_t offset);

    // Reads up to `length` bytes at the current position; 0 at the end of the file, after a
    // read error, and at the largest pack length the format allows.
    std::size_t Read(void* buffer, std::size_t length);

private:
    // Reads up to `length` bytes at `offset`; answers how many were read.
    std::size_t ReadAt(std::int64_t offset, unsigned char* buffer, std::size_t length);

    static constexpr std::size_t kWindowSlots = 34;

    std::FILE* m_pack;
    std::int64_t m_position = 0;
    // Bytes of the table from the entry slot of member m_windowFirst on, as far as the file
    // held them when read.
    unsigned char m_window[kWindowSlots * pack_format::kSlotSize];
    std::size_t m_windowLength = 0;
    std::int64_t m_windowFirst = -1;
};

#endif

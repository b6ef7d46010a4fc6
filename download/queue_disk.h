// The disk check of a download queue, made once all sizes are in and before the first body:
// does what is still to come fit on each destination's volume? Each file is written beside
// its destination, in the same folder, and replaces it only once complete, so a file needs
// its whole size on its destination's volume while the file it replaces still holds its own
// room: no file is credited with the room its destination frees. A file there already needs
// nothing. Sizes are rounded up to the volume's allocation unit, as the file system takes
// room. A size not known cannot be checked: such a file needs nothing here, and a disk
// that fills during its transfer fails it as the write fails (the file kind, 112).
#ifndef INSTALLHELPER_QUEUE_DISK_H
#define INSTALLHELPER_QUEUE_DISK_H

#include "text_source.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One destination volume, as the system names it.
struct VolumeSpace {
    std::string shownName;          // what the text names: "C:\", "D:\Mount\", "\\server\share\"
    std::uint64_t freeBytes = 0;    // the room free to the installer (quotas count)
    std::uint32_t clusterBytes = 0; // the allocation unit; 0 counts bytes as they are
};

// What one file still needs, on which volume.
struct FileNeed {
    std::size_t volume = 0;   // index into the volumes; one past them (kNoVolume) counts nowhere
    bool sizeKnown = false;
    std::uint64_t size = 0;   // the whole file (0 for a file there already)
};

struct VolumeVerdict {
    std::uint64_t needed = 0; // the sum of the known sizes, each rounded up to whole units
    bool fits = true;         // needed <= freeBytes
};

// One verdict per volume, in the volumes' order. Sums that would pass 64 bits stop at
// UINT64_MAX, which fits no volume.
std::vector<VolumeVerdict> CheckDiskSpace(const std::vector<VolumeSpace>& volumes,
                                          const std::vector<FileNeed>& needs);

// The disk kind's text for a volume that does not fit: "The downloads need more room than
// C:\ has: 1.50 MB needed, 800.0 KB free".
std::string DiskSpaceText(const CTextSource& texts, const VolumeSpace& volume, const VolumeVerdict& verdict);

// The code of the disk kind's result: the system's "disk full" (ERROR_DISK_FULL), as a
// write that finds no room fails with.
constexpr unsigned long kDiskFullCode = 112;

#endif

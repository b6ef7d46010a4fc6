// The Windows side of a download queue's disk check (queue_disk.h): which volume each
// destination is on, and what room and allocation unit each volume has.
#ifndef INSTALLHELPER_QUEUE_VOLUMES_H
#define INSTALLHELPER_QUEUE_VOLUMES_H

#include "queue_disk.h"

#include <cstddef>
#include <string>
#include <vector>

struct DestinationVolumes {
    std::vector<VolumeSpace> volumes;
    // For each destination, in the order given, its volume's index; kNoVolume for one whose
    // volume cannot be told (its file's own write will find out).
    std::vector<std::size_t> volumeOf;
};

constexpr std::size_t kNoVolume = static_cast<std::size_t>(-1);

// destinations: the files' paths in UTF-8. Volumes are told apart by the system's volume
// name (GetVolumeNameForVolumeMountPointW), or, where it has none (a share), by the mount
// point's path; each is named by its mount point ("C:\", "D:\Mount\", "\\server\share\").
DestinationVolumes FindDestinationVolumes(const std::vector<std::string>& destinations);

#endif

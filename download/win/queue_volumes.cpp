#include "queue_volumes.h"

#include "text_encoding.h"

#include <windows.h>


namespace {

// The room of the volume, asked of the destination's own folder: the bytes free to the
// caller (quotas count), and the allocation unit.
bool ReadSpace(const wchar_t* folder, VolumeSpace& space)
{
    ULARGE_INTEGER freeToCaller = {};
    if (!::GetDiskFreeSpaceExW(folder, &freeToCaller, nullptr, nullptr)) {
        return false;
    }
    space.freeBytes = freeToCaller.QuadPart;
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    DWORD freeClusters = 0;
    DWORD clusters = 0;
    if (::GetDiskFreeSpaceW(folder, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)) {
        space.clusterBytes = sectorsPerCluster * bytesPerSector;
    }
    return true;
}

// The volume of one destination, found among `keys` (the volumes' names so far, in the
// order of `volumes`) or added to both. A path longer than MAX_PATH is not told: its file's
// own write finds out.
std::size_t VolumeOf(const std::string& destination, std::vector<std::wstring>& keys,
                     std::vector<VolumeSpace>& volumes)
{
    wchar_t folder[MAX_PATH + 1] = {};
    wchar_t* name = nullptr;
    const DWORD length = ::GetFullPathNameW(WideFromUtf8(destination).c_str(), MAX_PATH, folder, &name);
    wchar_t mountPoint[MAX_PATH + 1] = {};
    if (length == 0 || length >= MAX_PATH || name == nullptr) {
        return kNoVolume;
    }
    *name = L'\0'; // the folder it is written in, with its separator
    if (!::GetVolumePathNameW(folder, mountPoint, MAX_PATH)) {
        return kNoVolume;
    }
    wchar_t volumeName[MAX_PATH + 1] = {};
    const wchar_t* key = ::GetVolumeNameForVolumeMountPointW(mountPoint, volumeName, MAX_PATH) ? volumeName : mountPoint;
    // A queue's destinations are on a few volumes: a list, looked up from its start.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key) {
            return i;
        }
    }
    VolumeSpace space;
    if (!ReadSpace(folder, space)) {
        return kNoVolume;
    }
    space.shownName = Utf8FromWide(mountPoint);
    keys.push_back(key);
    volumes.push_back(space);
    return volumes.size() - 1;
}

} // namespace

DestinationVolumes FindDestinationVolumes(const std::vector<std::string>& destinations)
{
    DestinationVolumes found;
    std::vector<std::wstring> keys;
    for (const std::string& destination : destinations) {
        found.volumeOf.push_back(VolumeOf(destination, keys, found.volumes));
    }
    return found;
}

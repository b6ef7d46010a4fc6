#include "queue_volumes.h"

#include "text_encoding.h"

#include <windows.h>

#include <utility>

namespace {

// The folder a destination is written in, as a full path with a trailing backslash.
std::wstring FolderOf(const std::string& destination)
{
    const std::wstring path = WideFromUtf8(destination);
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    if (length >= full.size()) {
        full.resize(length + 1);
        length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    }
    if (length == 0 || length >= full.size()) {
        return std::wstring();
    }
    full.resize(length);
    const std::size_t separator = full.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : full.substr(0, separator + 1);
}

// The room of the volume, asked of the destination's own folder: the bytes free to the
// caller (quotas count), and the allocation unit.
bool ReadSpace(const std::wstring& folder, VolumeSpace& space)
{
    ULARGE_INTEGER freeToCaller = {};
    if (!::GetDiskFreeSpaceExW(folder.c_str(), &freeToCaller, nullptr, nullptr)) {
        return false;
    }
    space.freeBytes = freeToCaller.QuadPart;
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    DWORD freeClusters = 0;
    DWORD clusters = 0;
    if (::GetDiskFreeSpaceW(folder.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)) {
        space.clusterBytes = sectorsPerCluster * bytesPerSector;
    }
    return true;
}

} // namespace

DestinationVolumes FindDestinationVolumes(const std::vector<std::string>& destinations)
{
    DestinationVolumes found;
    // A queue's destinations are on a few volumes: a list, looked up from its start.
    std::vector<std::pair<std::wstring, std::size_t>> byKey;
    for (const std::string& destination : destinations) {
        std::size_t index = kNoVolume;
        const std::wstring folder = FolderOf(destination);
        wchar_t mountPoint[MAX_PATH + 1] = {};
        if (!folder.empty() && ::GetVolumePathNameW(folder.c_str(), mountPoint, MAX_PATH)) {
            wchar_t volumeName[MAX_PATH + 1] = {};
            const std::wstring key =
                ::GetVolumeNameForVolumeMountPointW(mountPoint, volumeName, MAX_PATH) ? volumeName : mountPoint;
            for (const auto& known : byKey) {
                index = known.first == key ? known.second : index;
            }
            VolumeSpace space;
            if (index == kNoVolume && ReadSpace(folder, space)) {
                space.shownName = Utf8FromWide(mountPoint);
                index = found.volumes.size();
                found.volumes.push_back(space);
                byKey.emplace_back(key, index);
            }
        }
        found.volumeOf.push_back(index);
    }
    return found;
}

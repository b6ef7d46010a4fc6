#include "queue_disk.h"

#include "message_format.h"
#include "progress_text.h"
#include "string_ids.h"

#include <cstdint>

namespace {

// The room a file of `size` bytes takes: whole units of `cluster` bytes; at most UINT64_MAX.
std::uint64_t RoomTaken(std::uint64_t size, std::uint32_t cluster)
{
    if (cluster <= 1) {
        return size;
    }
    const std::uint64_t units = size / cluster + (size % cluster != 0 ? 1 : 0);
    return units > UINT64_MAX / cluster ? UINT64_MAX : units * cluster;
}

std::uint64_t SaturatingSum(std::uint64_t a, std::uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

} // namespace

std::vector<VolumeVerdict> CheckDiskSpace(const std::vector<VolumeSpace>& volumes,
                                          const std::vector<FileNeed>& needs)
{
    std::vector<VolumeVerdict> verdicts(volumes.size());
    for (const FileNeed& need : needs) {
        if (need.sizeKnown && need.volume < volumes.size()) {
            VolumeVerdict& verdict = verdicts[need.volume];
            verdict.needed = SaturatingSum(verdict.needed, RoomTaken(need.size, volumes[need.volume].clusterBytes));
        }
    }
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        verdicts[i].fits = verdicts[i].needed != UINT64_MAX && verdicts[i].needed <= volumes[i].freeBytes;
    }
    return verdicts;
}

std::string DiskSpaceText(const CTextSource& texts, const VolumeSpace& volume, const VolumeVerdict& verdict)
{
    const std::string figures = FormatMessageText(texts.LoadText(IDS_QUEUE_DISK_NEED_FREE),
                                                  FormatSizeText(texts, verdict.needed),
                                                  FormatSizeText(texts, volume.freeBytes));
    return FormatMessageText(texts.LoadText(IDS_QUEUE_DISK_FULL), volume.shownName, figures);
}

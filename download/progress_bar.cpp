#include "progress_bar.h"

namespace {

const unsigned kKilobyteShift = 10;
const std::uint64_t kLargestTop = 0xFFFF;

// bytes in units of 2^shift bytes, rounded half up, without the overflow that adding half a
// unit could cause near 2^64.
std::uint64_t RoundedUnits(std::uint64_t bytes, unsigned shift)
{
    return (bytes >> shift) + ((bytes >> (shift - 1)) & 1);
}

// The bar unit for a file, as a power of two: 1024 bytes unless the top would not fit.
unsigned BarUnitShift(std::uint64_t fileSize)
{
    unsigned shift = kKilobyteShift;
    while (RoundedUnits(fileSize, shift) > kLargestTop) {
        ++shift;
    }
    return shift;
}

} // namespace

std::uint16_t ProgressBarTop(std::uint64_t fileSize)
{
    return static_cast<std::uint16_t>(RoundedUnits(fileSize, BarUnitShift(fileSize)));
}

std::uint16_t ProgressBarPosition(std::uint64_t bytesRead, std::uint64_t fileSize)
{
    const std::uint64_t position = bytesRead >> BarUnitShift(fileSize);
    const std::uint64_t top = ProgressBarTop(fileSize);
    return static_cast<std::uint16_t>(position < top ? position : top);
}

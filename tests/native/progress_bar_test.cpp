// The numbers sent to the download's progress bar.
#include "progress_bar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(ProgressBar, TopIsTheSizeInRoundedUnits)
{
    const struct {
        std::uint64_t fileSize;
        unsigned top;
    } cases[] = {
        {0, 0},
        {511, 0},
        {512, 1},
        {1535, 1},
        {1536, 2},
        {1200000, 1172},
        {67108351, 65535}, // the largest file counted in 1024-byte units
        {67108352, 32768}, // from here on in 2048-byte units
        {4294967295u, 32768},
        {12000000000u, 45776},
        {UINT64_MAX, 32768},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgressBarTop(c.fileSize), c.top) << c.fileSize;
    }
}

// Received bytes are rounded down, then capped at the top: 5000 bytes are 4 whole units, but a
// 1536-byte file stops at 2.
TEST(ProgressBar, PositionIsTheWholeUnitsReceived)
{
    const struct {
        std::uint64_t bytesRead;
        std::uint64_t fileSize;
        unsigned position;
    } cases[] = {
        {1023, 1200000, 0},
        {1024, 1200000, 1},
        {120000, 1200000, 117},
        {300000, 1200000, 292},
        {1536, 1536, 1}, // complete, one short of top 2
        {500, 500, 0},
        {67108352, 67108352, 32767},
        {6000000000u, 12000000000u, 22888},
        {12000000000u, 12000000000u, 45776},
        // More than announced stops at the top.
        {5000, 1536, 2},
        {4096, 0, 0},
        {UINT64_MAX, 1200000, 1172},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgressBarPosition(c.bytesRead, c.fileSize), c.position)
            << c.bytesRead << " of " << c.fileSize;
    }
}

TEST(ProgressBar, TracksTheTransferForEverySize)
{
    std::vector<std::uint64_t> sizes;
    for (unsigned bit = 11; bit < 64; ++bit) {
        const std::uint64_t power = std::uint64_t{1} << bit;
        // The largest sum here, 2^63 + 2^62, still fits in 64 bits.
        sizes.insert(sizes.end(), {power - 1, power, power + 1, power + power / 2});
    }
    sizes.push_back(UINT64_MAX);

    for (const std::uint64_t size : sizes) {
        const unsigned top = ProgressBarTop(size);
        const unsigned end = ProgressBarPosition(size, size);
        const unsigned half = ProgressBarPosition(size / 2, size);
        // The top may have been rounded up while the position is rounded down, so a complete file
        // can end one short.
        EXPECT_TRUE(end == top || end + 1 == top) << size;
        EXPECT_LE(half, top / 2 + 1) << size;
        // Adding 1 on the left avoids an unsigned wrap at position 0. The slack is needed: size
        // 2047 has top 2, yet its half, 1023 bytes, is position 0.
        EXPECT_GE(half + 1, top / 2) << size;
        if (size >= 67108352) {
            EXPECT_GE(top, 32768u) << size << ": the bar keeps its resolution";
        }
    }
}

} // namespace

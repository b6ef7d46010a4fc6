// The queue's disk check before its first body: what each volume needs and its text.
#include "builtin_text_source.h"
#include "queue_disk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct VolumeCase {
    std::uint64_t needed;
    bool fits;
};

struct Case {
    const char* label;
    std::vector<VolumeSpace> volumes;
    std::vector<FileNeed> needs;
    std::vector<VolumeCase> verdicts;
};

TEST(QueueDisk, AddsWhatIsStillToComeOnEachVolume)
{
    const std::uint64_t kMax = UINT64_MAX;
    const Case cases[] = {
        {"fits", {{"C:\\", 1000, 0}}, {{0, true, 400}, {0, true, 600}}, {{1000, true}}},
        {"one byte short", {{"C:\\", 999, 0}}, {{0, true, 400}, {0, true, 600}}, {{1000, false}}},
        {"two volumes, one short",
         {{"C:\\", 10000, 0}, {"D:\\", 500, 0}},
         {{0, true, 400}, {1, true, 600}, {0, true, 100}},
         {{500, true}, {600, false}}},
        {"a file there already needs nothing", {{"C:\\", 10, 0}}, {{0, true, 0}, {0, true, 10}}, {{10, true}}},
        {"a size not known cannot be checked", {{"C:\\", 10, 0}}, {{0, false, 0}, {0, true, 10}}, {{10, true}}},
        {"whole allocation units",
         {{"C:\\", 12288, 4096}},
         {{0, true, 1}, {0, true, 4096}, {0, true, 4097}, {0, true, 0}},
         {{16384, false}}},
        {"an allocation unit of one byte", {{"C:\\", 3, 1}}, {{0, true, 3}}, {{3, true}}},
        {"a volume with no file", {{"C:\\", 0, 4096}, {"D:\\", 0, 0}}, {{1, true, 0}}, {{0, true}, {0, true}}},
        {"a file whose volume is not told counts nowhere", {{"C:\\", 10, 0}}, {{0, true, 10}, {7, true, 50}},
         {{10, true}}},
        {"a sum past 64 bits fits nothing", {{"C:\\", kMax, 0}}, {{0, true, kMax}, {0, true, 1}}, {{kMax, false}}},
        {"a size rounded past 64 bits", {{"C:\\", kMax, 4096}}, {{0, true, kMax - 1}}, {{kMax, false}}},
        {"the largest volume takes the largest file", {{"C:\\", kMax - 1, 0}}, {{0, true, kMax - 1}},
         {{kMax - 1, true}}},
    };
    for (const Case& c : cases) {
        const std::vector<VolumeVerdict> verdicts = CheckDiskSpace(c.volumes, c.needs);
        ASSERT_EQ(verdicts.size(), c.verdicts.size()) << c.label;
        for (std::size_t i = 0; i < verdicts.size(); ++i) {
            EXPECT_EQ(verdicts[i].needed, c.verdicts[i].needed) << c.label << ", volume " << i;
            EXPECT_EQ(verdicts[i].fits, c.verdicts[i].fits) << c.label << ", volume " << i;
        }
    }
}

TEST(QueueDisk, NamesTheVolumeTheNeedAndWhatIsFree)
{
    const CBuiltInTextSource texts;
    VolumeVerdict verdict;
    verdict.needed = 1572864;
    verdict.fits = false;
    EXPECT_EQ(DiskSpaceText(texts, {"C:\\", 819200, 4096}, verdict),
              "The downloads need more room than C:\\ has: 1.50 MB needed, 800.0 KB free");
    verdict.needed = 2048;
    EXPECT_EQ(DiskSpaceText(texts, {"\\\\server\\share\\", 100, 0}, verdict),
              "The downloads need more room than \\\\server\\share\\ has: 2.0 KB needed, 100 Bytes free");
}

} // namespace

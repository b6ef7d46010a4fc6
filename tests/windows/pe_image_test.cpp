// The shipped PE files as a signing tool or a hash pin sees them: every time stamp in them
// is the one time of the build (SOURCE_DATE_EPOCH, see cmake/reproducible.cmake), so that
// two builds of a commit are byte-identical, and the header's check sum is the right one.
// The files are read as plain bytes; nothing here loads them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::uint32_t kBuildTime = IH_SOURCE_DATE_EPOCH;

Bytes ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::uint32_t> Read16(const Bytes& image, std::size_t offset)
{
    if (offset > image.size() || image.size() - offset < 2) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(image[offset] | image[offset + 1] << 8);
}

std::optional<std::uint32_t> Read32(const Bytes& image, std::size_t offset)
{
    std::optional<std::uint32_t> low = Read16(image, offset);
    std::optional<std::uint32_t> high = Read16(image, offset + 2);
    if (!low || !high) {
        return std::nullopt;
    }
    return *low | *high << 16;
}

// Where the fields this test reads sit in one PE32 file.
struct PeLayout {
    std::size_t headerTimeStamp = 0;
    std::size_t checkSum = 0;
    std::optional<std::size_t> exportTimeStamp;   // only a file with an export directory
    std::optional<std::size_t> resourceTimeStamp; // only a file with resources
};

// The file offset of a relative virtual address, through the section table.
std::optional<std::size_t> FileOffsetOf(const Bytes& image, std::size_t sectionTable,
                                        std::uint32_t sectionCount, std::uint32_t rva)
{
    for (std::uint32_t i = 0; i < sectionCount; ++i) {
        std::size_t section = sectionTable + i * 40;
        std::optional<std::uint32_t> virtualSize = Read32(image, section + 8);
        std::optional<std::uint32_t> virtualAddress = Read32(image, section + 12);
        std::optional<std::uint32_t> rawSize = Read32(image, section + 16);
        std::optional<std::uint32_t> rawOffset = Read32(image, section + 20);
        if (!virtualSize || !virtualAddress || !rawSize || !rawOffset) {
            return std::nullopt;
        }
        if (rva >= *virtualAddress && rva - *virtualAddress < *rawSize) {
            return static_cast<std::size_t>(*rawOffset) + (rva - *virtualAddress);
        }
    }
    return std::nullopt;
}

// The directory's own time stamp is 4 bytes into both the export and the resource directory.
std::optional<std::size_t> DirectoryTimeStamp(const Bytes& image, std::size_t optionalHeader,
                                              std::size_t sectionTable, std::uint32_t sectionCount,
                                              std::uint32_t directory)
{
    std::optional<std::uint32_t> count = Read32(image, optionalHeader + 92);
    if (!count || directory >= *count) {
        return std::nullopt;
    }
    std::optional<std::uint32_t> rva = Read32(image, optionalHeader + 96 + directory * 8);
    if (!rva || *rva == 0) {
        return std::nullopt;
    }
    std::optional<std::size_t> offset = FileOffsetOf(image, sectionTable, sectionCount, *rva);
    if (!offset || !Read32(image, *offset + 4)) {
        return std::nullopt;
    }
    return *offset + 4;
}

std::optional<PeLayout> ReadLayout(const Bytes& image)
{
    std::optional<std::uint32_t> peHeader = Read32(image, 0x3c);
    if (image.size() < 2 || image[0] != 'M' || image[1] != 'Z' || !peHeader ||
        !Read32(image, *peHeader) || *Read32(image, *peHeader) != 0x00004550) {  // "PE\0\0"
        return std::nullopt;
    }
    std::optional<std::uint32_t> sectionCount = Read16(image, *peHeader + 6);
    std::optional<std::uint32_t> optionalSize = Read16(image, *peHeader + 20);
    std::size_t optionalHeader = *peHeader + 24;
    std::optional<std::uint32_t> magic = Read16(image, optionalHeader);
    if (!sectionCount || !optionalSize || !magic || *magic != 0x10b) {  // PE32
        return std::nullopt;
    }
    PeLayout layout;
    layout.headerTimeStamp = *peHeader + 8;
    layout.checkSum = optionalHeader + 64;
    std::size_t sectionTable = optionalHeader + *optionalSize;
    layout.exportTimeStamp = DirectoryTimeStamp(image, optionalHeader, sectionTable, *sectionCount, 0);
    layout.resourceTimeStamp = DirectoryTimeStamp(image, optionalHeader, sectionTable, *sectionCount, 2);
    return layout;
}

// The image check sum: the file as 16-bit little-endian words, the check sum field taken as
// zero, added with the carries folded back in, plus the file's length.
std::uint32_t ComputeCheckSum(const Bytes& image, std::size_t checkSumField)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < image.size(); i += 2) {
        if (i >= checkSumField && i < checkSumField + 4) {
            continue;
        }
        std::uint32_t word = image[i];
        if (i + 1 < image.size()) {
            word |= static_cast<std::uint32_t>(image[i + 1]) << 8;
        }
        sum += word;
        sum = (sum & 0xffff) + (sum >> 16);
    }
    sum = (sum & 0xffff) + (sum >> 16);
    return sum + static_cast<std::uint32_t>(image.size());
}

// What is wrong with the stamps and the check sum of one file; empty when nothing is.
std::string FaultsOf(const Bytes& image, bool hasExports)
{
    std::optional<PeLayout> layout = ReadLayout(image);
    if (!layout) {
        return "not a PE32 file";
    }
    std::string faults;
    auto expectStamp = [&](const char* what, std::size_t offset, bool zeroAllowed) {
        std::uint32_t stamp = *Read32(image, offset);
        if (stamp != kBuildTime && !(zeroAllowed && stamp == 0)) {
            faults += std::string(what) + " time stamp is " + std::to_string(stamp) + ", not " +
                      std::to_string(kBuildTime) + "; ";
        }
    };
    expectStamp("PE header", layout->headerTimeStamp, false);
    if (layout->exportTimeStamp) {
        expectStamp("export directory", *layout->exportTimeStamp, false);
    } else if (hasExports) {
        faults += "no export directory; ";
    }
    if (layout->resourceTimeStamp) {
        // The resource compiler writes zero here.
        expectStamp("resource directory", *layout->resourceTimeStamp, true);
    }
    std::uint32_t stored = *Read32(image, layout->checkSum);
    std::uint32_t computed = ComputeCheckSum(image, layout->checkSum);
    if (stored != computed) {
        std::ostringstream text;
        text << std::hex << "check sum is 0x" << stored << ", the file's is 0x" << computed << "; ";
        faults += text.str();
    }
    return faults;
}

struct ShippedFile {
    const char* name;
    bool hasExports;
};

const ShippedFile kShippedFiles[] = {
    {"installhelper.dll", true},
    {"pack.exe", false},
};

TEST(PeImageTest, ShippedFilesCarryTheBuildTimeAndTheirCheckSum)
{
    for (const ShippedFile& file : kShippedFiles) {
        Bytes image = ReadWholeFile(file.name);
        ASSERT_FALSE(image.empty()) << file.name << " cannot be read";
        EXPECT_EQ(FaultsOf(image, file.hasExports), "") << file.name;
    }
}

// A DLL linked at another time (its check sum made right again, as the linker would) or
// changed after linking must not pass.
TEST(PeImageTest, AlteredStampsAndContentsAreFound)
{
    Bytes dll = ReadWholeFile("installhelper.dll");
    std::optional<PeLayout> layout = ReadLayout(dll);
    ASSERT_TRUE(layout && layout->exportTimeStamp);
    ASSERT_EQ(FaultsOf(dll, true), "");

    struct Alteration {
        const char* what;
        std::size_t offset;
        bool checkSumRedone;
    };
    const Alteration alterations[] = {
        {"PE header time stamp", layout->headerTimeStamp, true},
        {"export directory time stamp", *layout->exportTimeStamp, true},
        {"check sum field", layout->checkSum, false},
        {"first byte after the headers", 0x400, false},
        {"last byte of the file", dll.size() - 1, false},
    };
    for (const Alteration& alteration : alterations) {
        Bytes altered = dll;
        altered[alteration.offset] ^= 0x01;
        if (alteration.checkSumRedone) {
            std::uint32_t sum = ComputeCheckSum(altered, layout->checkSum);
            for (std::size_t i = 0; i < 4; ++i) {
                altered[layout->checkSum + i] = static_cast<unsigned char>(sum >> (8 * i));
            }
        }
        EXPECT_NE(FaultsOf(altered, true), "") << alteration.what;
    }
}

}  // namespace

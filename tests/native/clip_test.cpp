// Checks the download clip (resources/download.avi) the way the animation control reads it:
// the RIFF structure, the headers, the frame chunks and their index, and every frame decoded
// from its RLE8 data.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kWidth = 272;
constexpr uint32_t kHeight = 60;
constexpr uint32_t kFrames = 31;
constexpr uint32_t kBitmapInfoHeaderSize = 40;
constexpr uint32_t kPaletteSize = 256;
constexpr uint32_t kAvifHasIndex = 0x10;
constexpr uint32_t kAviifKeyFrame = 0x10;
constexpr uint32_t kBiRle8 = 1;

using Bytes = std::vector<uint8_t>;

Bytes ReadFile(const char* path) {
    Bytes data;
    if (FILE* file = std::fopen(path, "rb")) {
        uint8_t buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            data.insert(data.end(), buffer, buffer + got);
        }
        std::fclose(file);
    }
    return data;
}

uint16_t U16(const Bytes& b, size_t at) {
    return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8);
}

uint32_t U32(const Bytes& b, size_t at) {
    return static_cast<uint32_t>(b.at(at)) | static_cast<uint32_t>(b.at(at + 1)) << 8 |
           static_cast<uint32_t>(b.at(at + 2)) << 16 | static_cast<uint32_t>(b.at(at + 3)) << 24;
}

int32_t I32(const Bytes& b, size_t at) { return static_cast<int32_t>(U32(b, at)); }

std::string FourCC(const Bytes& b, size_t at) {
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(at),
                       b.begin() + static_cast<std::ptrdiff_t>(at + 4));
}

// One chunk: its tag, where its header starts, where its data starts and how long the data is.
// For "RIFF" and "LIST" chunks, form is the list type and the children follow it.
struct Chunk {
    std::string id;
    std::string form;
    size_t header = 0;
    size_t data = 0;
    uint32_t size = 0;
};

// The chunks between begin and end, or nothing when one runs past end. Data is padded to an
// even length, as RIFF requires.
std::optional<std::vector<Chunk>> Children(const Bytes& b, size_t begin, size_t end) {
    std::vector<Chunk> chunks;
    size_t at = begin;
    while (at < end) {
        if (end - at < 8) return std::nullopt;
        Chunk c;
        c.id = FourCC(b, at);
        c.header = at;
        c.data = at + 8;
        c.size = U32(b, at + 4);
        if (c.size > end - c.data) return std::nullopt;
        if (c.id == "RIFF" || c.id == "LIST") {
            if (c.size < 4) return std::nullopt;
            c.form = FourCC(b, c.data);
        }
        chunks.push_back(c);
        at = c.data + c.size + (c.size & 1);
    }
    return chunks;
}

std::vector<Chunk> ChildrenOf(const Bytes& b, const Chunk& list) {
    auto children = Children(b, list.data + 4, list.data + list.size);
    EXPECT_TRUE(children.has_value()) << "a chunk inside " << list.form << " runs past its end";
    return children.value_or(std::vector<Chunk>{});
}

std::optional<Chunk> Find(const std::vector<Chunk>& chunks, const std::string& id,
                          const std::string& form = "") {
    for (const Chunk& c : chunks) {
        if (c.id == id && c.form == form) return c;
    }
    return std::nullopt;
}

// The parts of the file that the tests look at, found the way a reader walks the file.
struct Clip {
    Bytes bytes;
    Chunk riff;
    Chunk avih, strh, strf, movi, idx1;
    size_t streamLists = 0;
    std::vector<Chunk> frames;   // the children of 'movi', in file order
};

std::optional<Clip> LoadClip() {
    Clip clip;
    clip.bytes = ReadFile(IH_DOWNLOAD_CLIP_PATH);
    const Bytes& b = clip.bytes;
    auto top = Children(b, 0, b.size());
    if (!top || top->size() != 1 || (*top)[0].id != "RIFF") return std::nullopt;
    clip.riff = (*top)[0];

    std::vector<Chunk> body = ChildrenOf(b, clip.riff);
    auto hdrl = Find(body, "LIST", "hdrl");
    auto movi = Find(body, "LIST", "movi");
    auto idx1 = Find(body, "idx1");
    if (!hdrl || !movi || !idx1) return std::nullopt;
    clip.movi = *movi;
    clip.idx1 = *idx1;

    std::vector<Chunk> header = ChildrenOf(b, *hdrl);
    auto avih = Find(header, "avih");
    auto strl = Find(header, "LIST", "strl");
    if (!avih || !strl) return std::nullopt;
    for (const Chunk& c : header) clip.streamLists += c.form == "strl";
    clip.avih = *avih;

    std::vector<Chunk> stream = ChildrenOf(b, *strl);
    auto strh = Find(stream, "strh");
    auto strf = Find(stream, "strf");
    if (!strh || !strf) return std::nullopt;
    clip.strh = *strh;
    clip.strf = *strf;

    clip.frames = ChildrenOf(b, clip.movi);
    return clip;
}

class DownloadClip : public ::testing::Test {
protected:
    void SetUp() override {
        auto loaded = LoadClip();
        ASSERT_TRUE(loaded.has_value()) << "cannot read the RIFF AVI structure of " IH_DOWNLOAD_CLIP_PATH;
        clip = std::move(*loaded);
    }

    uint32_t LargestFrame() const {
        uint32_t largest = 0;
        for (const Chunk& f : clip.frames) largest = std::max(largest, f.size);
        return largest;
    }

    Clip clip;
};

// An 8-bit image, top row first.
using Image = std::vector<int>;
constexpr int kUnset = -1;

// Applies one RLE8 frame to image (rows bottom-up in the data, as in any DIB). Every escape is
// checked against the bitmap's bounds, and the data must end with end-of-bitmap.
std::string DecodeRle8(const uint8_t* data, size_t size, Image& image) {
    size_t i = 0;
    uint32_t x = 0, y = 0;   // y counts bitmap rows from the bottom
    auto put = [&](uint8_t index) -> bool {
        if (x >= kWidth || y >= kHeight) return false;
        image[(kHeight - 1 - y) * kWidth + x] = index;
        ++x;
        return true;
    };
    while (true) {
        if (size - i < 2) return "data ends without end-of-bitmap";
        const uint8_t count = data[i], value = data[i + 1];
        i += 2;
        if (count > 0) {
            for (uint8_t n = 0; n < count; ++n) {
                if (!put(value)) return "encoded run past the end of a row";
            }
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return i == size ? "" : "data after end-of-bitmap";
        } else if (value == 2) {
            if (size - i < 2) return "truncated delta escape";
            x += data[i];
            y += data[i + 1];
            i += 2;
            if (x >= kWidth || y >= kHeight) return "delta moves outside the bitmap";
        } else {
            const size_t padded = value + (value & 1u);
            if (size - i < padded) return "truncated absolute run";
            for (uint8_t n = 0; n < value; ++n) {
                if (!put(data[i + n])) return "absolute run past the end of a row";
            }
            i += padded;
        }
    }
}

TEST_F(DownloadClip, IsOneRiffAviWithHeaderFramesAndIndex) {
    EXPECT_EQ(clip.riff.form, "AVI ");
    EXPECT_EQ(clip.riff.size, clip.bytes.size() - 8);
    std::vector<std::string> order;
    for (const Chunk& c : ChildrenOf(clip.bytes, clip.riff)) order.push_back(c.form.empty() ? c.id : c.form);
    EXPECT_EQ(order, (std::vector<std::string>{"hdrl", "movi", "idx1"}));
}

TEST_F(DownloadClip, MainHeaderGivesFramesTimingAndSize) {
    const Bytes& b = clip.bytes;
    const size_t h = clip.avih.data;
    ASSERT_GE(clip.avih.size, 56u);
    EXPECT_EQ(U32(b, h + 0), 66667u) << "microseconds per frame";
    EXPECT_NE(U32(b, h + 12) & kAvifHasIndex, 0u) << "flags: has index";
    EXPECT_EQ(U32(b, h + 16), kFrames) << "total frames";
    EXPECT_EQ(U32(b, h + 24), 1u) << "streams";
    // The control reads this many bytes for each frame: a smaller value would cut frames short.
    EXPECT_GE(U32(b, h + 28), LargestFrame()) << "suggested buffer size";
    EXPECT_EQ(U32(b, h + 32), kWidth);
    EXPECT_EQ(U32(b, h + 36), kHeight);
}

TEST_F(DownloadClip, HasOneVideoStreamForTheRle8Codec) {
    const Bytes& b = clip.bytes;
    const size_t h = clip.strh.data;
    EXPECT_EQ(clip.streamLists, 1u) << "no sound, no second stream";
    ASSERT_GE(clip.strh.size, 56u);
    EXPECT_EQ(FourCC(b, h + 0), "vids");
    EXPECT_EQ(FourCC(b, h + 4), "mrle");
    EXPECT_EQ(U32(b, h + 20), 1u) << "scale";
    EXPECT_EQ(U32(b, h + 24), 15u) << "rate: 15 frames a second";
    EXPECT_EQ(U32(b, h + 32), kFrames) << "length";
    EXPECT_GE(U32(b, h + 36), LargestFrame()) << "suggested buffer size";
}

TEST_F(DownloadClip, FormatIsBottomUpRle8With256ColourPalette) {
    const Bytes& b = clip.bytes;
    const size_t f = clip.strf.data;
    ASSERT_EQ(clip.strf.size, kBitmapInfoHeaderSize + 4 * kPaletteSize);
    EXPECT_EQ(U32(b, f + 0), kBitmapInfoHeaderSize) << "biSize";
    EXPECT_EQ(I32(b, f + 4), static_cast<int32_t>(kWidth)) << "biWidth";
    EXPECT_EQ(I32(b, f + 8), static_cast<int32_t>(kHeight)) << "biHeight, positive: bottom-up";
    EXPECT_EQ(U16(b, f + 12), 1u) << "biPlanes";
    EXPECT_EQ(U16(b, f + 14), 8u) << "biBitCount";
    EXPECT_EQ(U32(b, f + 16), kBiRle8) << "biCompression";
    EXPECT_EQ(U32(b, f + 32), kPaletteSize) << "biClrUsed";
}

TEST_F(DownloadClip, IndexListsEveryFrameChunkInOrder) {
    const Bytes& b = clip.bytes;
    ASSERT_EQ(clip.frames.size(), kFrames);
    for (const Chunk& frame : clip.frames) EXPECT_EQ(frame.id, "00dc");

    ASSERT_EQ(clip.idx1.size, 16 * kFrames);
    const size_t moviTag = clip.movi.data;   // index offsets count from the 'movi' tag
    for (uint32_t n = 0; n < kFrames; ++n) {
        const size_t entry = clip.idx1.data + 16 * n;
        SCOPED_TRACE("index entry " + std::to_string(n));
        EXPECT_EQ(FourCC(b, entry), "00dc");
        EXPECT_EQ(moviTag + U32(b, entry + 8), clip.frames[n].header);
        EXPECT_EQ(U32(b, entry + 12), clip.frames[n].size);
    }
    EXPECT_NE(U32(b, clip.idx1.data + 4) & kAviifKeyFrame, 0u) << "the first frame is a key frame";
}

TEST_F(DownloadClip, EveryFrameDecodesWithTheMagentaBackgroundInItsCorners) {
    const Bytes& b = clip.bytes;
    ASSERT_EQ(clip.frames.size(), kFrames);
    ASSERT_EQ(clip.idx1.size, 16 * kFrames);
    const size_t palette = clip.strf.data + kBitmapInfoHeaderSize;
    auto rgb = [&](int index) {
        const size_t at = palette + 4 * static_cast<size_t>(index);
        return std::array<uint8_t, 3>{b[at + 2], b[at + 1], b[at]};   // stored blue, green, red
    };
    const std::array<uint8_t, 3> magenta{255, 0, 255};

    Image image(kWidth * kHeight, kUnset);
    std::vector<Image> decoded;
    for (uint32_t n = 0; n < kFrames; ++n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        const bool key = (U32(b, clip.idx1.data + 16 * n + 4) & kAviifKeyFrame) != 0;
        if (key) image.assign(kWidth * kHeight, kUnset);
        const Chunk& frame = clip.frames[n];
        ASSERT_EQ(DecodeRle8(b.data() + frame.data, frame.size, image), "");
        for (int pixel : image) ASSERT_NE(pixel, kUnset) << "a key frame must set every pixel";

        // The control takes the transparent colour from the first pixel: top left on screen,
        // bottom left in the bitmap's data. Both must be the background.
        const int topLeft = image[0];
        const int bottomLeft = image[(kHeight - 1) * kWidth];
        EXPECT_EQ(rgb(topLeft), magenta);
        EXPECT_EQ(bottomLeft, topLeft);
        // Any other palette entry of that colour would turn part of the artwork transparent.
        for (int pixel : image) {
            if (pixel != topLeft) {
                ASSERT_NE(rgb(pixel), magenta) << "palette index " << pixel;
            }
        }
        decoded.push_back(image);
    }
    size_t moving = 0;
    for (uint32_t n = 1; n < kFrames; ++n) moving += decoded[n] != decoded[n - 1];
    EXPECT_GT(moving, 0u) << "the clip should move";
}

}  // namespace

#include "unpack_test_support.h"

#include "pack_writer.h"
#include "stdio_unpack_files.h"
#include "unpack_core.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace unpack_test {

CScratchDir::CScratchDir()
{
    std::random_device random;
    for (;;) {
        m_path = fs::temp_directory_path() / ("ih-unpack-test-" + std::to_string(random()));
        // create_directory returns false when the directory already exists, so a clash draws
        // another number and the test never shares a directory. Other errors throw.
        if (fs::create_directory(m_path)) {
            break;
        }
    }
}

CScratchDir::~CScratchDir()
{
    std::error_code ignored;
    // A test may have taken rights away from the directory, which would block the removal. The
    // error_code overloads keep the destructor from throwing on file system errors.
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
}

std::string BuildPack(const std::vector<Member>& members)
{
    std::string pack = FormatHeaderSlot(static_cast<std::int32_t>(members.size()));
    for (const Member& member : members) {
        pack += FormatEntrySlot(member.name, static_cast<std::int32_t>(member.data.size()));
    }
    // Data starts only after the last entry slot, in the same order as the entries.
    for (const Member& member : members) {
        pack += member.data;
    }
    return pack;
}

std::string HeaderSlot(const std::string& countText)
{
    std::string slot(120, ' ');
    // Replaces as many blanks as the text is long, so the slot stays 120 bytes for a text of up to
    // 120.
    slot.replace(0, countText.size(), countText);
    return slot;
}

std::string EntrySlot(const std::string& nameText, const std::string& sizeText)
{
    std::string slot(120, ' ');
    slot.replace(0, nameText.size(), nameText);
    // Written after the name, so the size wins from offset 100 on if the name is longer than its
    // field.
    slot.replace(100, sizeText.size(), sizeText);
    return slot;
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(out.good()) << path;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> ListTree(const fs::path& root)
{
    std::set<std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        // generic_string uses forward slashes on every platform, so expected sets can be written
        // one way.
        std::string relative = fs::relative(entry.path(), root).generic_string();
        if (entry.is_directory()) {
            relative += "/";
        }
        entries.insert(relative);
    }
    return entries;
}

CLineCapture::CLineCapture() : m_stream(std::tmpfile())
{
    if (m_stream == nullptr) {
        ADD_FAILURE() << "no temporary file for the output lines";
    }
}

CLineCapture::~CLineCapture()
{
    if (m_stream != nullptr) {
        std::fclose(m_stream);
    }
}

std::string CLineCapture::Text() const
{
    // Written lines may still sit in the buffer, and a stream must be flushed or repositioned
    // between writing and reading.
    std::fflush(m_stream);
    std::rewind(m_stream);
    std::string text;
    char block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, m_stream)) > 0) {
        text.append(block, got);
    }
    return text;
}

UnpackOutcome RunUnpackToPrefix(const std::string& packPath, const std::string& prefix)
{
    CBufferLineSink lines;
    UnpackOutcome outcome;
    CStdioUnpackFiles files;
    outcome.result = RunUnpack(packPath, MakeUnpackSettings(prefix, nullptr, nullptr), files, lines).opened ? 1 : 0;
    outcome.lines = lines.text;
    return outcome;
}

UnpackOutcome RunUnpackToTwoPrefixes(const std::string& packPath, const std::string& firstPrefix,
                                     const std::string& otherPrefix)
{
    CBufferLineSink lines;
    CRecordingNotifier notifier;
    UnpackOutcome outcome;
    CStdioUnpackFiles files;
    const PathText other = otherPrefix;
    outcome.result =
        RunUnpack(packPath, MakeUnpackSettings(firstPrefix, &other, &notifier), files, lines).opened ? 1 : 0;
    outcome.lines = lines.text;
    outcome.boxes = notifier.texts;
    outcome.boxPaths = notifier.paths;
    return outcome;
}

std::string PatternBytes(std::size_t length, unsigned seed)
{
    // The standard fixes the output of mt19937, so a seed gives the same bytes everywhere.
    std::mt19937 generator(seed);
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

} // namespace unpack_test

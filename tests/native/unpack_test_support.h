// Helpers shared by the native unpack tests: a scratch directory per test, packs built
// byte by byte, captured output lines and a listing of everything under a directory.
#ifndef INSTALLHELPER_UNPACK_TEST_SUPPORT_H
#define INSTALLHELPER_UNPACK_TEST_SUPPORT_H

#include "cannot_write_notifier.h"
#include "unpack_line_sink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace unpack_test {

// A fresh, empty directory that is removed again with everything in it.
class CScratchDir {
public:
    CScratchDir();
    ~CScratchDir();
    CScratchDir(const CScratchDir&) = delete;
    CScratchDir& operator=(const CScratchDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The scratch path with a trailing slash, as a prefix for member names.
    std::string Prefix() const { return m_path.string() + "/"; }

private:
    std::filesystem::path m_path;
};

struct Member {
    std::string name;
    std::string data;
};

// A well-formed pack of `members` as the writer formats it.
std::string BuildPack(const std::vector<Member>& members);

// The header slot with `countText` at offset 0, blank padded.
std::string HeaderSlot(const std::string& countText);
// An entry slot with `nameText` at offset 0 and `sizeText` at offset 100, blank padded.
std::string EntrySlot(const std::string& nameText, const std::string& sizeText);

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

// Every file and directory below `root`, as paths relative to it ("dir/" for directories).
std::set<std::string> ListTree(const std::filesystem::path& root);

// A temporary stream that collects the lines of one call.
class CLineCapture {
public:
    CLineCapture();
    ~CLineCapture();
    CLineCapture(const CLineCapture&) = delete;
    CLineCapture& operator=(const CLineCapture&) = delete;

    std::FILE* stream() const { return m_stream; }
    std::string Text() const;

private:
    std::FILE* m_stream;
};

// Keeps the lines of one unpack, parts of a line included, in one text.
class CBufferLineSink : public CUnpackLineSink {
public:
    void BeginLine(const std::string& part) override { text += part; }
    void EndLine(const std::string& rest) override { text += rest; }
    std::string text;
};

// Records the box texts of an unpack into two prefixes.
class CRecordingNotifier : public CCannotWriteNotifier {
public:
    void NotifyCannotWrite(const std::string& text, const std::string& path) override
    {
        texts.push_back(text);
        paths.push_back(path);
    }
    std::vector<std::string> texts;
    std::vector<std::string> paths;
};

// Result and lines of one call: the result that Unpack and UnpackMultipaths give.
struct UnpackOutcome {
    int result = -1;
    std::string lines;
    std::vector<std::string> boxes;
    std::vector<std::string> boxPaths; // the path each box names
};

// The unpack core as the two plain exports run it (the settings of Unpack, or of
// UnpackMultipaths with its box), with the C library's file operations.
UnpackOutcome RunUnpackToPrefix(const std::string& packPath, const std::string& prefix);
UnpackOutcome RunUnpackToTwoPrefixes(const std::string& packPath, const std::string& firstPrefix,
                                     const std::string& otherPrefix);

// Names parameterised tests after the `label` of their case.
struct CaseLabel {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& param) const
    {
        return param.param.label;
    }
};

// Deterministic bytes of every value, for member data.
std::string PatternBytes(std::size_t length, unsigned seed);

} // namespace unpack_test

#endif

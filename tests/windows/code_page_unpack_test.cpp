// The unpack calls in a process whose ANSI code page has characters of two bytes (932,
// Japanese; ctest runs this program in that locale). A second byte may be 0x5C, the byte of
// "\": "表" is 0x95 0x5C. Such a name is one character, never a folder and a rest; an error
// text is cut between characters, never behind a lead byte.
#include "loaded_dll.h"
#include "scratch_folder.h"
#include "test_pack.h"
#include "wide_text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using Tree = std::map<std::wstring, std::string>;

const char kTable[] = "\x95\x5C";  // "表" in code page 932
const std::wstring kWideTable = L"\u8868";

class CodePage932 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::GetACP(), 932u) << "this program runs in a Japanese locale (LC_ALL=ja_JP.UTF-8)";
        ASSERT_TRUE(dll.Loaded());
    }

    CLoadedDll dll;
};

// With /folders only "d" is a folder: "表x.txt" and "d\表.txt" are files under their own
// names, through the 8-bit call as through the wide one, and nothing else appears.
TEST_F(CodePage932, FoldersSplitNamesByCharacters)
{
    const std::vector<PackMember> members = {{std::string(kTable) + "x.txt", "one"},
                                             {std::string("d\\") + kTable + ".txt", "two"}};
    const Tree expected = {{kWideTable + L"x.txt", "one"}, {L"d\\", ""}, {L"d\\" + kWideTable + L".txt", "two"}};
    for (const bool wide : {false, true}) {
        CScratchFolder scratch;
        WriteWholeFile(scratch.Path("names.pak"), BuildPack(members));
        const std::wstring prefix = scratch.WidePrefix() + L"out\\";
        ASSERT_TRUE(MakeFolder(prefix));
        const std::string pack = scratch.Path("names.pak");
        const std::string ansiPrefix = AnsiFromWide(prefix);

        const int result = wide ? dll.UnpackExW()(WideFromAnsi(pack).c_str(), prefix.c_str(), nullptr, L"/folders")
                                : dll.UnpackExA()(pack.c_str(), ansiPrefix.c_str(), nullptr, "/folders");

        EXPECT_EQ(result, 1) << (wide ? "UnpackExW" : "UnpackExA") << ": " << Utf8FromWide(dll.LastErrorText());
        EXPECT_EQ(TreeBelow(prefix), expected) << (wide ? "UnpackExW" : "UnpackExA");
    }
}

// "Unknown option: /表" is 19 bytes in code page 932, the last two one character: a buffer
// with room for 18 gets the 17 before it, never a lone lead byte.
TEST_F(CodePage932, AnsiErrorTextIsCutBetweenCharacters)
{
    ASSERT_EQ(dll.UnpackExW()(L"C:\\no such.pak", L"C:\\", nullptr, (L"/" + kWideTable).c_str()), 0);
    const std::string text = std::string("Unknown option: /") + kTable;
    ASSERT_EQ(dll.GetLastErrorTextA()(nullptr, 0), static_cast<int>(text.size()));
    for (int size = 1; size <= static_cast<int>(text.size()) + 1; ++size) {
        const std::size_t room = static_cast<std::size_t>(size) - 1;
        const std::size_t fits = room == text.size() - 1 ? text.size() - 2 : std::min(room, text.size());
        std::vector<char> buffer(static_cast<std::size_t>(size) + 4, '#');
        EXPECT_EQ(dll.GetLastErrorTextA()(buffer.data(), size), static_cast<int>(text.size())) << "size " << size;
        EXPECT_EQ(std::string(buffer.data()), text.substr(0, fits)) << "size " << size;
        EXPECT_EQ(buffer[static_cast<std::size_t>(size)], '#') << "size " << size;
    }
}

} // namespace

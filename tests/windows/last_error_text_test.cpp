// GetLastErrorTextW and GetLastErrorTextA as a script uses them, through the DLL loaded by
// name: the full length for a null buffer, a copy cut to fit and NUL-terminated, one text
// per thread, replaced by each extended call and empty after a success.
#include "loaded_dll.h"
#include "scratch_folder.h"
#include "wide_text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

// A failure with a text beyond the ANSI code page, and nothing written or printed.
const wchar_t kOmegaOption[] = L"/\u03A9mega";
const wchar_t kOmegaText[] = L"Unknown option: /\u03A9mega";

int FailUnpack(const CLoadedDll& dll, const wchar_t* options)
{
    return dll.UnpackExW()(L"C:\\no such.pak", L"C:\\", nullptr, options);
}

// The copy that GetLastErrorText leaves in a buffer of `size` characters, and what it
// answers; a guard past the buffer shows any write beyond it.
template <typename Char, typename Export>
std::basic_string<Char> CopyInto(Export errorText, int size, int& answer, bool& guardIntact)
{
    const Char guard = static_cast<Char>('#');
    std::vector<Char> buffer(static_cast<std::size_t>(size) + 4, guard);
    answer = errorText(buffer.data(), size);
    guardIntact = true;
    for (std::size_t i = static_cast<std::size_t>(size); i < buffer.size(); ++i) {
        guardIntact = guardIntact && buffer[i] == guard;
    }
    if (size == 0) {
        return std::basic_string<Char>(1, buffer[0]);
    }
    return std::basic_string<Char>(buffer.data());
}

// After a failure whose text the ANSI code page cannot hold whole.
class LastErrorText : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dll.Loaded());
        ASSERT_EQ(FailUnpack(dll, kOmegaOption), 0);
        ASSERT_EQ(ansi, "Unknown option: /?mega");
    }

    CLoadedDll dll;
    const std::wstring text = kOmegaText;
    const std::string ansi = AnsiFromWide(kOmegaText);
};

TEST_F(LastErrorText, NullBufferOrSizeZeroAnswersTheLengthAndWritesNothing)
{
    EXPECT_EQ(dll.GetLastErrorTextW()(nullptr, 0), static_cast<int>(text.size()));
    EXPECT_EQ(dll.GetLastErrorTextA()(nullptr, 0), static_cast<int>(ansi.size()));
    int answer = 0;
    bool guardIntact = false;
    EXPECT_EQ(CopyInto<wchar_t>(dll.GetLastErrorTextW(), 0, answer, guardIntact), L"#");
    EXPECT_EQ(answer, static_cast<int>(text.size()));
    EXPECT_EQ(CopyInto<char>(dll.GetLastErrorTextA(), 0, answer, guardIntact), "#");
    EXPECT_EQ(answer, static_cast<int>(ansi.size()));
}

// Whatever the size, the answer is the full length and the buffer holds as much of the
// text as fits before its NUL; nothing past the buffer is touched. The 8-bit copy is in
// the ANSI code page, with '?' for what it cannot hold.
TEST_F(LastErrorText, ShortBufferGetsTheTextCutAndNulTerminated)
{
    const int length = static_cast<int>(text.size());
    for (int size : {1, 2, 18, length, length + 1, length + 8}) {
        const std::size_t fits = static_cast<std::size_t>(std::min(size - 1, length));
        int answer = 0;
        bool guardIntact = false;
        EXPECT_EQ(CopyInto<wchar_t>(dll.GetLastErrorTextW(), size, answer, guardIntact), text.substr(0, fits))
            << "size " << size;
        EXPECT_EQ(answer, length) << "size " << size;
        EXPECT_TRUE(guardIntact) << "size " << size;
        EXPECT_EQ(CopyInto<char>(dll.GetLastErrorTextA(), size, answer, guardIntact), ansi.substr(0, fits))
            << "size " << size;
        EXPECT_EQ(answer, length) << "size " << size;
        EXPECT_TRUE(guardIntact) << "size " << size;
    }
}

// Each thread has its own text: another thread's failure neither shows nor replaces it. A
// later extended call replaces it, and a success leaves it empty.
TEST_F(LastErrorText, IsKeptPerThreadReplacedByEachCallAndEmptyAfterASuccess)
{
    CScratchFolder scratch;
    WriteWholeFile(scratch.Path("empty.pak"), "0");
    const std::wstring pack = scratch.WidePrefix() + L"empty.pak";

    std::wstring seenByOther = L"(not read)";
    std::wstring otherAfterItsFailure;
    std::thread other([&] {
        seenByOther = dll.LastErrorText();
        FailUnpack(dll, L"/other");
        otherAfterItsFailure = dll.LastErrorText();
    });
    other.join();
    EXPECT_EQ(seenByOther, L"");
    EXPECT_EQ(otherAfterItsFailure, L"Unknown option: /other");
    EXPECT_EQ(dll.LastErrorText(), kOmegaText);

    ASSERT_EQ(FailUnpack(dll, L"/silent /silent"), 0);
    EXPECT_EQ(dll.LastErrorText(), L"The option /silent is given twice");

    // The three exports and their wide twins neither set nor clear it.
    EXPECT_EQ(dll.UnpackW()(pack.c_str(), scratch.WidePrefix().c_str()), 1);
    EXPECT_EQ(dll.Unpack()("C:\\no such.pak", "C:\\"), 0);
    EXPECT_EQ(dll.UnpackMultipathsW()(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(dll.LastErrorText(), L"The option /silent is given twice");

    ASSERT_EQ(dll.UnpackExW()(pack.c_str(), scratch.WidePrefix().c_str(), nullptr, L"/silent"), 1);
    EXPECT_EQ(dll.GetLastErrorTextW()(nullptr, 0), 0);
    int answer = -1;
    bool guardIntact = false;
    EXPECT_EQ(CopyInto<wchar_t>(dll.GetLastErrorTextW(), 8, answer, guardIntact), L"");
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(CopyInto<char>(dll.GetLastErrorTextA(), 8, answer, guardIntact), "");
    EXPECT_EQ(answer, 0);
}

// A text with a character beyond 16 bits (a surrogate pair) is cut before the pair or
// after it, never between its halves: the copy is always well-formed UTF-16.
TEST(LastErrorTextCut, WideCopyNeverEndsInHalfAPair)
{
    CLoadedDll dll;
    ASSERT_TRUE(dll.Loaded());
    ASSERT_EQ(FailUnpack(dll, L"/\U0001F600"), 0);
    const std::wstring text = L"Unknown option: /\U0001F600";
    ASSERT_EQ(dll.LastErrorText(), text);
    const std::size_t pairStart = text.size() - 2;
    for (int size = 1; size <= static_cast<int>(text.size()) + 1; ++size) {
        const std::size_t room = static_cast<std::size_t>(size) - 1;
        const std::size_t fits = room == pairStart + 1 ? pairStart : std::min(room, text.size());
        int answer = 0;
        bool guardIntact = false;
        EXPECT_EQ(CopyInto<wchar_t>(dll.GetLastErrorTextW(), size, answer, guardIntact), text.substr(0, fits))
            << "size " << size;
        EXPECT_EQ(answer, static_cast<int>(text.size())) << "size " << size;
        EXPECT_TRUE(guardIntact) << "size " << size;
    }
}

} // namespace

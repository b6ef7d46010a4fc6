// Wide text that must not steer a call elsewhere, through the DLL loaded by name: an
// unpaired surrogate in a path or URL is refused (never rewritten into U+FFFD, which names
// another folder, file or request), and a host name whose characters turn into delimiters
// once normalized (a full-width "@" or ":") is no host name. Each row is bounded: a URL call
// that is not refused finds a real server on 127.0.0.1 answering at once.
#include "http_test_server.h"

#include "download_run.h"
#include "loaded_dll.h"
#include "scratch_folder.h"
#include "test_pack.h"
#include "wide_text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>

namespace {

using Tree = std::map<std::wstring, std::string>;

const std::wstring kLoneHigh(1, static_cast<wchar_t>(0xD800));
const std::wstring kReplacement(1, static_cast<wchar_t>(0xFFFD));

std::wstring WideFromAscii(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// ---- Paths ------------------------------------------------------------------------------

enum class UnpackExport { UnpackW, MultipathsW, UnpackExW };

struct SurrogatePathCase {
    const char* label;
    UnpackExport call;
    bool surrogateInPack;  // else in the (last) prefix
    const char* errorText; // the extended call's; empty for the plain ones
};

void PrintTo(const SurrogatePathCase& c, std::ostream* out)
{
    *out << c.label;
}

class LoneSurrogatePath : public ::testing::TestWithParam<SurrogatePathCase> {};

// The folder and the pack named with U+FFFD exist, so a call that rewrote the surrogate
// would find them and unpack: nothing may be written anywhere.
TEST_P(LoneSurrogatePath, IsRefusedNotRewritten)
{
    const SurrogatePathCase& c = GetParam();
    CLoadedDll dll;
    ASSERT_TRUE(dll.Loaded());
    CScratchFolder scratch;
    const std::wstring root = scratch.WidePrefix();
    const std::string pack = BuildPack({{"a.txt", "first"}});
    WriteWholeFile(scratch.Path("plain.pak"), pack);
    ASSERT_TRUE(MakeFolder(root + kReplacement));
    {
        HANDLE file = ::CreateFileW((root + kReplacement + L".pak").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ::WriteFile(file, pack.data(), static_cast<DWORD>(pack.size()), &written, nullptr);
        ::CloseHandle(file);
    }
    const std::wstring packPath = c.surrogateInPack ? root + kLoneHigh + L".pak" : root + L"plain.pak";
    const std::wstring prefix = root + (c.surrogateInPack ? kReplacement : kLoneHigh) + L"\\";
    const std::wstring plainPrefix = root + kReplacement + L"\\";
    const Tree before = TreeBelow(root);

    int result = -1;
    switch (c.call) {
    case UnpackExport::UnpackW:
        result = dll.UnpackW()(packPath.c_str(), prefix.c_str());
        break;
    case UnpackExport::MultipathsW:
        result = dll.UnpackMultipathsW()(packPath.c_str(), plainPrefix.c_str(), prefix.c_str());
        break;
    case UnpackExport::UnpackExW:
        result = dll.UnpackExW()(packPath.c_str(), prefix.c_str(), nullptr, L"/silent");
        break;
    }

    EXPECT_EQ(result, 0);
    EXPECT_EQ(TreeBelow(root), before) << "something was written";
    if (c.call == UnpackExport::UnpackExW) {
        EXPECT_EQ(Utf8FromWide(dll.LastErrorText()), c.errorText);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, LoneSurrogatePath,
    ::testing::Values(
        SurrogatePathCase{"UnpackWPrefix", UnpackExport::UnpackW, false, ""},
        SurrogatePathCase{"UnpackWPack", UnpackExport::UnpackW, true, ""},
        SurrogatePathCase{"MultipathsWOtherPrefix", UnpackExport::MultipathsW, false, ""},
        SurrogatePathCase{"UnpackExWPrefix", UnpackExport::UnpackExW, false,
                          "The argument firstPrefix holds an unpaired surrogate, which is no Unicode text"},
        SurrogatePathCase{"UnpackExWPack", UnpackExport::UnpackExW, true,
                          "The argument packPath holds an unpaired surrogate, which is no Unicode text"}),
    [](const ::testing::TestParamInfo<SurrogatePathCase>& param) { return std::string(param.param.label); });

// ---- URLs -------------------------------------------------------------------------------

struct SteeredUrlCase {
    const char* label;
    std::wstring (*url)(const CHttpTestServer& server);
    bool extended;
    const char* errorText;
};

void PrintTo(const SteeredUrlCase& c, std::ostream* out)
{
    *out << c.label;
}

// The full-width commercial at: NFKC makes it "@", which would leave "trusted.example" as
// a user name and send the request to 127.0.0.1.
std::wstring FullWidthAt(const CHttpTestServer& server)
{
    return L"http://trusted.example\uFF20127.0.0.1:" + std::to_wstring(server.Port()) + L"/file";
}

std::wstring FullWidthColon(const CHttpTestServer& server)
{
    return L"http://127.0.0.1\uFF1A" + std::to_wstring(server.Port()) + L"/file";
}

// Rewritten, the surrogate would ask for "/%EF%BF%BD", which the server answers.
std::wstring LoneSurrogateInPath(const CHttpTestServer& server)
{
    return WideFromAscii(server.Url("/")) + kLoneHigh;
}

class SteeredUrl : public ::testing::TestWithParam<SteeredUrlCase> {};

TEST_P(SteeredUrl, IsRefusedWithoutARequest)
{
    const SteeredUrlCase& c = GetParam();
    CHttpTestServer server;
    server.On("/file", ServeBody("steered"));
    server.On("/%EF%BF%BD", ServeBody("steered"));
    CScratchFolder scratch;
    const std::wstring dest = scratch.WidePrefix() + L"file.txt";
    const std::wstring url = c.url(server);

    CDownloadRun run([&](const CLoadedDll& dll) {
        return c.extended ? dll.GetFileFromURLExW()(url.c_str(), dest.c_str(), L"/silent")
                          : dll.GetFileFromURLW()(url.c_str(), dest.c_str());
    });
    EXPECT_EQ(run.Result(), 1);
    EXPECT_TRUE(server.Requests().empty()) << server.Requests().size() << " requests reached 127.0.0.1";
    EXPECT_FALSE(PathExists(dest));
    EXPECT_FALSE(run.DialogShown());
    if (c.extended) {
        EXPECT_EQ(Utf8FromWide(run.ErrorText()), c.errorText);
    }
}

const char kBadUrl[] = "The address is not a URL that can be downloaded";
const char kUrlSurrogate[] = "The argument url holds an unpaired surrogate, which is no Unicode text";

INSTANTIATE_TEST_SUITE_P(
    Urls, SteeredUrl,
    ::testing::Values(SteeredUrlCase{"FullWidthAtExW", FullWidthAt, true, kBadUrl},
                      SteeredUrlCase{"FullWidthAtW", FullWidthAt, false, ""},
                      SteeredUrlCase{"FullWidthColonExW", FullWidthColon, true, kBadUrl},
                      SteeredUrlCase{"LoneSurrogateExW", LoneSurrogateInPath, true, kUrlSurrogate},
                      SteeredUrlCase{"LoneSurrogateW", LoneSurrogateInPath, false, ""}),
    [](const ::testing::TestParamInfo<SteeredUrlCase>& param) { return std::string(param.param.label); });

// A destination with an unpaired surrogate is refused before any request: nothing is asked
// for, nothing written (not even beside it), no dialog; the extended call names it.
TEST(LoneSurrogateDestination, IsRefusedBeforeAnyRequest)
{
    CHttpTestServer server;
    server.On("/file", ServeBody("steered"));
    const std::wstring url = WideFromAscii(server.Url("/file"));
    CScratchFolder scratch;
    const std::wstring root = scratch.WidePrefix();
    for (const std::wstring& name : {L"file" + kLoneHigh + L".txt", kLoneHigh + L"\\file.txt"}) {
        const std::wstring dest = root + name;
        for (const wchar_t* options : {static_cast<const wchar_t*>(nullptr), L"", L"/silent"}) {
            CDownloadRun run([&](const CLoadedDll& dll) {
                return options == nullptr ? dll.GetFileFromURLW()(url.c_str(), dest.c_str())
                                          : dll.GetFileFromURLExW()(url.c_str(), dest.c_str(), options);
            });
            const std::string label =
                options == nullptr ? "GetFileFromURLW" : "GetFileFromURLExW " + Utf8FromWide(options);
            EXPECT_EQ(run.Result(), 1) << label;
            EXPECT_FALSE(run.DialogShown()) << label;
            EXPECT_TRUE(run.Boxes().empty()) << label;
            if (options != nullptr) {
                EXPECT_EQ(Utf8FromWide(run.ErrorText()),
                          "The argument destPath holds an unpaired surrogate, which is no Unicode text")
                    << label;
            }
        }
    }
    EXPECT_TRUE(server.Requests().empty()) << server.Requests().size() << " requests reached 127.0.0.1";
    EXPECT_EQ(TreeBelow(root), Tree()) << "something was written";
}

} // namespace

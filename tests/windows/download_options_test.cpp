// The options and arguments a download call takes or refuses: an unknown, repeated or
// out-of-range option, a null argument or a text that is no URL stops the call at once,
// with no window, no request and no file, and the error text names why; names in any case
// and any spacing are taken, and a URL without a scheme is fetched over http. Through the
// DLL loaded by name against a scripted server on 127.0.0.1, with every window of the
// process logged while the calls run.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_expect.h"
#include "download_run.h"
#include "extended_call.h"
#include "scratch_folder.h"
#include "wide_text.h"
#include "window_log.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

const char kBadUrl[] = "The address is not a URL that can be downloaded";

// ---- Options and arguments that stop the call ------------------------------------------

struct RefusalCase {
    const char* label;
    bool wide;
    bool nullUrl;
    bool nullDest;
    std::wstring options;
    std::string errorText;
    const wchar_t* url = nullptr; // instead of the server's file
};

void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.label;
}

class DownloadRefusal : public ::testing::TestWithParam<RefusalCase> {};

// The call fails at once, even without /silent: no dialog or any other window, no request,
// no file, and a text that names the word or the argument.
TEST_P(DownloadRefusal, FailsAtOnceAndNamesWhy)
{
    const RefusalCase& c = GetParam();
    CHttpTestServer server;
    server.On("/file", ServeBody("never"));
    CScratchFolder scratch;
    const std::wstring wideUrl = c.url != nullptr ? std::wstring(c.url) : WideFromAscii(server.Url("/file"));
    const std::string url = AnsiFromWide(wideUrl);
    const std::string dest = scratch.Path("file.bin");
    const std::wstring wideDest = WideFromAnsi(dest);
    const std::string options = AnsiFromWide(c.options);
    std::wstring errorText;

    CWindowLog windows;
    CDownloadRun run(ReadingErrorText(
        [&](const CLoadedDll& dll) {
            return c.wide ? dll.GetFileFromURLExW()(c.nullUrl ? nullptr : wideUrl.c_str(),
                                                    c.nullDest ? nullptr : wideDest.c_str(), c.options.c_str())
                          : dll.GetFileFromURLExA()(c.nullUrl ? nullptr : url.c_str(),
                                                    c.nullDest ? nullptr : dest.c_str(), options.c_str());
        },
        errorText));
    EXPECT_EQ(run.Result(), 1);
    const std::vector<SeenWindow> seen = windows.Stop();

    EXPECT_EQ(Utf8FromWide(errorText), c.errorText);
    EXPECT_TRUE(seen.empty()) << DescribeWindows(seen);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(FileExists(dest));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, DownloadRefusal,
    ::testing::Values(
        RefusalCase{"UnknownOption", true, false, false, L"/quiet", "Unknown option: /quiet"},
        RefusalCase{"OptionOfTheUnpack", false, false, false, L"/silent /folders", "Unknown option: /folders"},
        RefusalCase{"NoSlash", true, false, false, L"timeout=5", "Unknown option: timeout=5"},
        RefusalCase{"BeyondAnsi", true, false, false, L"/\u03A9", "Unknown option: /\xCE\xA9"},
        RefusalCase{"BeyondAnsiAfterAnOption", true, false, false, L"/silent /\u03A9", "Unknown option: /\xCE\xA9"},
        RefusalCase{"OptionTwice", true, false, false, L"/silent /timeout=5 /Silent",
                    "The option /Silent is given twice"},
        RefusalCase{"TimeoutZero", true, false, false, L"/timeout=0",
                    "The option /timeout=0 has a value that it does not take"},
        RefusalCase{"TimeoutAboveAnHour", false, false, false, L"/silent /timeout=3601",
                    "The option /timeout=3601 has a value that it does not take"},
        RefusalCase{"TimeoutWithoutValue", false, false, false, L"/timeout",
                    "The option /timeout has a value that it does not take"},
        RefusalCase{"TimeoutNoNumber", true, false, false, L"/timeout=5s",
                    "The option /timeout=5s has a value that it does not take"},
        RefusalCase{"FlagWithValue", false, false, false, L"/silent=yes",
                    "The option /silent=yes has a value that it does not take"},
        RefusalCase{"RetriesAboveTen", false, false, false, L"/silent /retries=11",
                    "The option /retries=11 has a value that it does not take"},
        RefusalCase{"RetriesNegative", false, false, false, L"/silent /retries=-1",
                    "The option /retries=-1 has a value that it does not take"},
        RefusalCase{"RetriesWithoutValue", false, false, false, L"/silent /retries",
                    "The option /retries has a value that it does not take"},
        RefusalCase{"Sha256TooShort", false, false, false, L"/silent /sha256=" + std::wstring(63, L'a'),
                    "The option /sha256=" + std::string(63, 'a') + " has a value that it does not take"},
        RefusalCase{"Sha256NotHex", false, false, false, L"/silent /sha256=" + std::wstring(63, L'a') + L"g",
                    "The option /sha256=" + std::string(63, 'a') + "g has a value that it does not take"},
        RefusalCase{"RetriesTwiceInAnotherCase", false, false, false, L"/silent /retries=1 /RETRIES=2",
                    "The option /RETRIES=2 is given twice"},
        // A line break in a User-Agent would make a header line of its own: the server sees
        // no request at all, on either transport.
        RefusalCase{"UserAgentWithCrLfW", true, false, false, L"/useragent=\"ok\r\nCookie: session=stolen\"",
                    "The option /useragent=\"ok\r\nCookie: session=stolen\" has a value that it does not take"},
        RefusalCase{"UserAgentWithCrLfA", false, false, false, L"/silent /useragent=\"ok\r\nCookie: session=stolen\"",
                    "The option /useragent=\"ok\r\nCookie: session=stolen\" has a value that it does not take"},
        RefusalCase{"UserAgentWithLf", true, false, false, L"/useragent=\"ok\nCookie: session=stolen\"",
                    "The option /useragent=\"ok\nCookie: session=stolen\" has a value that it does not take"},
        RefusalCase{"TitleWithTab", false, false, false, L"/title=\"a\tb\"",
                    "The option /title=\"a\tb\" has a value that it does not take"},
        RefusalCase{"SourceWithDelete", true, false, false, L"/source=x\x7F",
                    "The option /source=x\x7F has a value that it does not take"},
        RefusalCase{"NullUrlW", true, true, false, L"/silent", "The argument url is missing (a null pointer)"},
        RefusalCase{"NullDestW", true, false, true, L"", "The argument destPath is missing (a null pointer)"},
        RefusalCase{"NullUrlA", false, true, false, L"", "The argument url is missing (a null pointer)"},
        RefusalCase{"NullDestA", false, false, true, L"/silent", "The argument destPath is missing (a null pointer)"},
        // An unassigned character in the host name: no international domain name.
        RefusalCase{"UrlWithoutAsciiForm", true, false, false, L"", kBadUrl, L"http://\u0378x.example/file"},
        RefusalCase{"NoUrlAtAll", false, false, false, L"/silent", kBadUrl, L""},
        // Only http and https: any other scheme is refused before a connection is tried.
        RefusalCase{"FtpUrlW", true, false, false, L"/silent", kBadUrl, L"ftp://127.0.0.1/file"},
        RefusalCase{"FtpUrlA", false, false, false, L"/silent", kBadUrl, L"FTP://127.0.0.1/file"},
        RefusalCase{"FileUrlA", false, false, false, L"/silent", kBadUrl, L"file:///c:/windows/win.ini"},
        RefusalCase{"GopherUrlW", true, false, false, L"/silent", kBadUrl, L"gopher://127.0.0.1/file"},
        RefusalCase{"UnknownSchemeA", false, false, false, L"/silent", kBadUrl, L"unknown://127.0.0.1/file"},
        RefusalCase{"MailtoW", true, false, false, L"/silent", kBadUrl, L"mailto:setup@127.0.0.1"},
        RefusalCase{"BrokenHttpUrlW", true, false, false, L"/silent", kBadUrl, L"http:/127.0.0.1/file"},
        // A mirror is refused as the URL is, and the text says that a mirror is meant. (Without
        // /silent the dialog's window is made, and ended before it shows: DownloadFailure.)
        RefusalCase{"FtpMirrorA", false, false, false, L"/silent /mirror=ftp://127.0.0.1/file",
                    std::string(kBadUrl) + " (the mirror ftp://127.0.0.1/file)"},
        RefusalCase{"FileMirrorW", true, false, false, L"/silent /mirror=file:///c:/windows/win.ini",
                    std::string(kBadUrl) + " (the mirror file:///c:/windows/win.ini)"},
        RefusalCase{"GopherMirrorA", false, false, false,
                    L"/silent /mirror=http://127.0.0.1/ok /mirror=gopher://127.0.0.1/f",
                    std::string(kBadUrl) + " (the mirror gopher://127.0.0.1/f)"},
        RefusalCase{"UnknownSchemeMirrorW", true, false, false, L"/silent /mirror=unknown://127.0.0.1/file",
                    std::string(kBadUrl) + " (the mirror unknown://127.0.0.1/file)"},
        RefusalCase{"MirrorWithoutHostA", false, false, false, L"/silent /mirror=http://",
                    std::string(kBadUrl) + " (the mirror http://)"},
        RefusalCase{"MirrorWithoutAsciiFormW", true, false, false, L"/silent /mirror=http://\u0378x.example/",
                    std::string(kBadUrl) + " (the mirror http://\xCD\xB8x.example/)"}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.label); });

// Names in any case, blanks of any kind and number between them, the limits of /timeout,
// and a null options string: all accepted.
TEST(DownloadOptions, AcceptedInAnyCaseAndSpacing)
{
    CHttpTestServer server;
    server.On("/file", ServeBody("fine"));
    CScratchFolder scratch;
    const std::wstring url = WideFromAscii(server.Url("/file"));
    const std::wstring dest = scratch.WidePrefix() + L"file.bin";
    for (const wchar_t* options : {L"/SILENT", L"  /Silent\t/TimeOut=1  ", L"/timeout=3600 /silent", L"/silent "}) {
        std::wstring errorText;
        CDownloadRun run(ReadingErrorText(
            [&](const CLoadedDll& dll) { return dll.GetFileFromURLExW()(url.c_str(), dest.c_str(), options); },
            errorText));
        EXPECT_EQ(run.Result(), 0) << Utf8FromWide(options) << ": " << Utf8FromWide(errorText);
        EXPECT_FALSE(run.DialogShown()) << Utf8FromWide(options);
        EXPECT_EQ(ReadWholeFile(dest), "fine");
    }
    // No options at all: the dialog, as GetFileFromURL shows it.
    CDownloadRun run(
        [&](const CLoadedDll& dll) { return dll.GetFileFromURLExW()(url.c_str(), dest.c_str(), nullptr); });
    EXPECT_EQ(run.Result(), 0);
    EXPECT_TRUE(run.DialogShown());
}

// Without /silent too, the extended call's error text names a text that is no URL, where
// no dialog and no box did.
TEST(DownloadWithDialog, ErrorTextNamesABadUrl)
{
    CScratchFolder scratch;
    const std::wstring dest = scratch.WidePrefix() + L"file.bin";
    std::wstring errorText;
    CDownloadRun run(CallOf({false, ":", dest, L""}, errorText));
    EXPECT_EQ(run.Result(), 1);
    EXPECT_FALSE(run.DialogShown());
    EXPECT_TRUE(run.Boxes().empty());
    EXPECT_EQ(Utf8FromWide(errorText), kBadUrl);
}

// ---- URLs -----------------------------------------------------------------------------

// The plain export and its wide twin: a text that is no URL, or a URL of another scheme
// than http and https, gives 1 with no dialog and no box (a connection tried to port 21
// would end in a box with Error:12029).
TEST(DownloadFailure, TextThatIsNoUrlEndsAtOnceWithoutDialog)
{
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    const std::wstring wideDest = WideFromAnsi(dest);
    for (const char* url : {"", ":", "ftp://127.0.0.1/file", "file:///c:/windows/win.ini", "gopher://127.0.0.1/f",
                            "unknown://127.0.0.1/file", "mailto:setup@127.0.0.1"}) {
        for (const bool wide : {false, true}) {
            const std::wstring wideUrl = WideFromAnsi(url);
            CDownloadRun run([&](const CLoadedDll& dll) {
                return wide ? dll.GetFileFromURLW()(wideUrl.c_str(), wideDest.c_str())
                            : dll.GetFileFromURL()(url, dest.c_str());
            });
            const std::string label = std::string(wide ? "W " : "") + "[" + url + "]";
            EXPECT_EQ(run.Result(), 1) << label;
            EXPECT_FALSE(run.DialogShown()) << label;
            EXPECT_TRUE(run.Boxes().empty()) << label << ": " << BoxTexts(run.Boxes());
            EXPECT_FALSE(FileExists(dest)) << label;
        }
    }
}

// A mirror of another scheme is never connected to: an ftp mirror on a port whose connect
// is never answered would hold the call for the silence limit and then name its time-out.
TEST(DownloadMirrors, OfAnotherSchemeAreRefusedBeforeAnyConnection)
{
    CUnansweredPort silent;
    ASSERT_TRUE(silent.ConnectHangs(200));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/file";
    const std::string mirror = "ftp://127.0.0.1:" + std::to_string(silent.Port()) + "/file";
    for (const std::string& url : {refused, mirror}) {
        const ExCall call = DownloadEx(url, dest, "/silent /mirror=" + mirror);
        EXPECT_EQ(call.result, 1) << url;
        const std::string expected = url == mirror ? kBadUrl : std::string(kBadUrl) + " (the mirror " + mirror + ")";
        EXPECT_EQ(call.errorText, expected);
        EXPECT_FALSE(FileExists(dest)) << url;
    }
}

// Blanks and line breaks around a URL (a line read from a file) are no part of it: each
// family of calls, and a mirror, fetches the file.
TEST(DownloadUrl, BlanksAroundAreTrimmed)
{
    CHttpTestServer server;
    server.On("/file", ServeBody("trimmed"));
    CScratchFolder scratch;
    const std::string url = " \t" + server.Url("/file") + " \r\n";
    const std::wstring wideUrl = WideFromAnsi(url);
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/file";
    struct Call {
        const char* label;
        DownloadCallOn call;
    };
    const std::string dest = scratch.Path("file.bin");
    const std::wstring wideDest = WideFromAnsi(dest);
    const std::wstring mirrorOptions = L"/silent /mirror=\" " + wideUrl + L"\"";
    const Call calls[] = {
        {"GetFileFromURL", [&](const CLoadedDll& dll) { return dll.GetFileFromURL()(url.c_str(), dest.c_str()); }},
        {"GetFileFromURLW",
         [&](const CLoadedDll& dll) { return dll.GetFileFromURLW()(wideUrl.c_str(), wideDest.c_str()); }},
        {"GetFileFromURLExA",
         [&](const CLoadedDll& dll) { return dll.GetFileFromURLExA()(url.c_str(), dest.c_str(), "/silent"); }},
        {"GetFileFromURLExW",
         [&](const CLoadedDll& dll) { return dll.GetFileFromURLExW()(wideUrl.c_str(), wideDest.c_str(), L""); }},
        {"mirror", [&](const CLoadedDll& dll) {
             return dll.GetFileFromURLExW()(WideFromAnsi(refused).c_str(), wideDest.c_str(), mirrorOptions.c_str());
         }},
    };
    for (const Call& c : calls) {
        ::DeleteFileA(dest.c_str());
        std::wstring errorText;
        CDownloadRun run(ReadingErrorText(c.call, errorText));
        EXPECT_EQ(run.Result(), 0) << c.label << ": " << Utf8FromWide(errorText) << BoxTexts(run.Boxes());
        EXPECT_EQ(ReadWholeFile(dest), "trimmed") << c.label;
    }
    for (const HttpRequest& request : server.Requests()) {
        EXPECT_EQ(request.target, "/file");
    }
}

TEST(DownloadUrl, WithoutSchemeIsFetchedOverHttp)
{
    CHttpTestServer server;
    const std::string body = PatternBody(5000);
    server.On("/file", ServeBody(body));
    CScratchFolder scratch;
    for (const std::string host : {"localhost", "127.0.0.1"}) {
        const std::string dest = scratch.Path(host + ".bin");
        CDownloadRun run(host + ":" + std::to_string(server.Port()) + "/file", dest);
        EXPECT_EQ(run.Result(), 0) << host;
        EXPECT_EQ(ReadWholeFile(dest), body) << host;
    }
}

} // namespace

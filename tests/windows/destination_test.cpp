// The destination file: a missing folder and a read-only file are reported before any
// request, an existing file is emptied when the transfer starts, and the wide twin writes
// under a name beyond the ANSI code page without a look-alike. Through the DLL loaded by name against a
// scripted server on 127.0.0.1.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_expect.h"
#include "download_run.h"
#include "extended_call.h"
#include "scratch_folder.h"
#include "wide_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

TEST(DownloadFailure, MissingFolderIsReportedBeforeAnyRequest)
{
    CHttpTestServer server;
    server.On("/file", ServeBody("never"));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("no such folder\\file.bin");
    CDownloadRun run(server.Url("/file"), dest);
    EXPECT_EQ(run.Result(), 1);
    ExpectOneBox(run.Boxes(), "An error occured while opening the file to be downloaded, Error:3");
    EXPECT_FALSE(run.DialogShown());
    EXPECT_TRUE(server.Requests().empty());
}

TEST(DownloadFile, ExistingDestinationIsTruncatedAtStart)
{
    CGate gate;
    CHttpTestServer server;
    server.On("/file", ServeWhenOpen("new", gate));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    WriteWholeFile(dest, std::string(5000, 'o'));

    CDownloadRun run(server.Url("/file"), dest);
    ASSERT_TRUE(run.WaitUntil([&] { return !server.Requests().empty(); }, "the request"));
    EXPECT_EQ(ReadWholeFile(dest), "");
    gate.Open();
    EXPECT_EQ(run.Result(), 0);
    EXPECT_EQ(ReadWholeFile(dest), "new");
}

// The wide twin writes the file under its real name, with the dialog as GetFileFromURL
// shows it, and nothing lands at a look-alike path.
TEST(WideDownload, DestinationBeyondAnsiGetsItsRealName)
{
    CHttpTestServer server;
    const std::string body = PatternBody(30000);
    server.On("/file", ServeBody(body));
    CScratchFolder scratch;
    const std::wstring folder = std::wstring(kNonAnsiFolder) + L"\\";
    ASSERT_TRUE(MakeFolder(scratch.WidePrefix() + folder));
    const std::wstring name = folder + L"plik \u03A9\u010D.bin";
    const std::wstring dest = scratch.WidePrefix() + name;
    const std::wstring url = WideFromAscii(server.Url("/file"));

    CDownloadRun run([&](const CLoadedDll& dll) { return dll.GetFileFromURLW()(url.c_str(), dest.c_str()); });
    EXPECT_EQ(run.Result(), 0);

    EXPECT_TRUE(run.DialogShown());
    EXPECT_TRUE(run.Saw(kDialogCaption, "100% of Corvane Components Completed"));
    EXPECT_TRUE(run.Boxes().empty());
    EXPECT_EQ(TreeBelow(scratch.WidePrefix()), (std::map<std::wstring, std::string>{{folder, ""}, {name, body}}));
}

// A file with the read-only attribute is not replaced by any family of calls, even by a
// process that could write it (Wine as root can): the call fails as Windows fails to open
// it, before any request, and the file stays as it was, read-only.
TEST(DownloadFailure, ReadOnlyDestinationIsReportedBeforeAnyRequest)
{
    const char kAccessDenied[] = "An error occured while opening the file to be downloaded, Error:5";
    CHttpTestServer server;
    server.On("/file", ServeBody("new"));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    const std::wstring wideDest = WideFromAnsi(dest);
    const std::string url = server.Url("/file");
    const std::wstring wideUrl = WideFromAscii(url);
    struct Call {
        const char* label;
        DownloadCallOn call;
        bool box; // the box shows the text; else only the error text has it
    };
    const Call calls[] = {
        {"GetFileFromURL", [&](const CLoadedDll& dll) { return dll.GetFileFromURL()(url.c_str(), dest.c_str()); },
         true},
        {"GetFileFromURLW",
         [&](const CLoadedDll& dll) { return dll.GetFileFromURLW()(wideUrl.c_str(), wideDest.c_str()); }, true},
        {"GetFileFromURLExA",
         [&](const CLoadedDll& dll) { return dll.GetFileFromURLExA()(url.c_str(), dest.c_str(), "/silent"); }, false},
        {"GetFileFromURLExW",
         [&](const CLoadedDll& dll) { return dll.GetFileFromURLExW()(wideUrl.c_str(), wideDest.c_str(), L""); },
         true},
    };
    for (const Call& c : calls) {
        WriteWholeFile(dest, "the old file");
        ASSERT_TRUE(::SetFileAttributesA(dest.c_str(), FILE_ATTRIBUTE_READONLY));
        std::wstring errorText;
        CDownloadRun run(ReadingErrorText(c.call, errorText));
        EXPECT_EQ(run.Result(), 1) << c.label;
        EXPECT_FALSE(run.DialogShown()) << c.label;
        const bool extended = std::string(c.label).find("Ex") != std::string::npos;
        if (c.box) {
            // The extended calls' box is captioned as their dialog.
            ExpectOneBox(run.Boxes(), kAccessDenied, extended ? kDialogTitle : kTitle);
        } else {
            EXPECT_TRUE(run.Boxes().empty()) << c.label;
        }
        if (extended) {
            EXPECT_EQ(Utf8FromWide(errorText), kAccessDenied) << c.label;
        }
        EXPECT_TRUE(server.Requests().empty()) << c.label;
        EXPECT_EQ(::GetFileAttributesA(dest.c_str()) & FILE_ATTRIBUTE_READONLY,
                  static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) << c.label;
        ::SetFileAttributesA(dest.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(ReadWholeFile(dest), "the old file") << c.label;
        EXPECT_EQ(NamesBeside(dest), std::vector<std::string>{"file.bin"}) << c.label;
    }
}

} // namespace

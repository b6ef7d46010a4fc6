// /silent: the extended download shows nothing at all, whatever the end (no dialog, no
// box, no credentials prompt), and says why in the error text that the dialog's box
// would have shown. Through the DLL loaded by name against a scripted server on
// 127.0.0.1, with every window of the process logged while the calls run.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_expect.h"
#include "download_run.h"
#include "extended_call.h"
#include "scratch_folder.h"
#include "wide_text.h"
#include "window_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

bool SawTopLevelDialog(const std::vector<SeenWindow>& windows)
{
    return std::any_of(windows.begin(), windows.end(),
                       [](const SeenWindow& seen) { return seen.className == "#32770" && seen.topLevel; });
}

struct SilentCase {
    const char* label;
    enum Answer { File, NotFound, Refused, Unauthorized, CutShort, FolderMissing } answer;
    int result;
    std::string errorText;
};

void PrintTo(const SilentCase& c, std::ostream* out)
{
    *out << c.label;
}

class SilentDownload : public ::testing::TestWithParam<SilentCase> {};

// Each end through both calls, with and without /silent. Without it the dialog and its box
// show as for GetFileFromURL, and the log sees them: it is looking. With it the process
// makes no window of any kind (no dialog, no box, no credentials prompt), and the error
// text is the box's text. The file rules are the dialog's: no file is left after a failure.
TEST_P(SilentDownload, ShowsNoWindowAndSaysWhyInTheErrorText)
{
    const SilentCase& c = GetParam();
    const std::string body = PatternBody(40000);
    CHttpTestServer server;
    switch (c.answer) {
    case SilentCase::File:
    case SilentCase::FolderMissing:
        server.On("/file", ServeBody(body));
        break;
    case SilentCase::NotFound:
        break; // the server answers 404 for paths it has no handler for
    case SilentCase::Refused:
        break;
    case SilentCase::Unauthorized:
        server.On("/file", ServeAfterCredentials(401, "setup:s3cret", body));
        break;
    case SilentCase::CutShort:
        server.On("/file", [&body](CHttpExchange& exchange) {
            exchange.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                          body.substr(0, 5000));
            exchange.CloseAfter();
        });
        break;
    }
    const std::string url = c.answer == SilentCase::Refused
                                ? "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/file"
                                : server.Url("/file");

    for (const bool wide : {true, false}) {
        for (const bool silent : {true, false}) {
            const std::string what = std::string(wide ? "GetFileFromURLExW" : "GetFileFromURLExA") +
                                     (silent ? " /silent" : " without /silent");
            CScratchFolder scratch;
            // The wide call gets a destination beyond the ANSI code page.
            const std::wstring folder = scratch.WidePrefix() + (wide ? kNonAnsiFolder : L"plain") + L"\\";
            if (c.answer != SilentCase::FolderMissing) {
                ASSERT_TRUE(MakeFolder(folder));
            }
            const std::wstring dest = folder + L"file.bin";
            const std::size_t requestsBefore = server.Requests().size();

            std::wstring errorText;
            CWindowLog windows;
            ASSERT_TRUE(windows.Watching());
            CDownloadRun run(CallOf({wide, url, dest, silent ? L"/silent" : L""}, errorText));
            if (c.answer == SilentCase::Unauthorized && !silent) {
                ASSERT_TRUE(run.DeclineCredentials()) << what;
            }
            if (silent && !run.WaitUntil([&] { return run.Finished(); }, what + " to return by itself")) {
                run.DismissWindowsUntilFinished();
            }
            EXPECT_EQ(run.Result(), c.result) << what;
            const std::vector<SeenWindow> seen = windows.Stop();

            EXPECT_EQ(Utf8FromWide(errorText), c.errorText) << what;
            if (c.result == 0) {
                EXPECT_EQ(ReadWholeFile(dest), body) << what;
            } else {
                EXPECT_FALSE(PathExists(dest)) << what;
            }
            if (silent) {
                EXPECT_TRUE(seen.empty()) << what << ": " << DescribeWindows(seen);
                EXPECT_FALSE(run.DialogShown()) << what;
                EXPECT_TRUE(run.Boxes().empty()) << what;
            } else {
                EXPECT_TRUE(SawTopLevelDialog(seen)) << what << ": " << DescribeWindows(seen);
                const std::vector<CapturedMessageBox> boxes = run.Boxes();
                ASSERT_EQ(boxes.size(), c.result == 0 ? 0u : 1u) << what;
                if (!boxes.empty()) {
                    EXPECT_EQ(boxes[0].text, AnsiFromWide(errorText)) << what;
                    EXPECT_EQ(boxes[0].caption, kDialogTitle) << what;
                }
            }
            if (c.answer == SilentCase::Unauthorized && silent) {
                // Nobody was asked: one request, and no credentials were made up for it.
                const std::vector<HttpRequest> requests = server.Requests();
                ASSERT_EQ(requests.size(), requestsBefore + 1) << what;
                EXPECT_FALSE(requests.back().HasHeader("Authorization")) << what;
            }
            if (c.answer == SilentCase::FolderMissing) {
                EXPECT_EQ(server.Requests().size(), requestsBefore) << what;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, SilentDownload,
    ::testing::Values(SilentCase{"Complete", SilentCase::File, 0, ""},
                      SilentCase{"NotFound", SilentCase::NotFound, 1, "The server answered 404 Not Found"},
                      SilentCase{"RefusedConnection", SilentCase::Refused, 1,
                                 "An error occurred connecting to the server, Error:12029"},
                      SilentCase{"Unauthorized", SilentCase::Unauthorized, 1, "The server answered 401 Unauthorized"},
                      SilentCase{"BodyCutShort", SilentCase::CutShort, 1,
                                 "An error occurred while downloading the file, Error:12030"},
                      SilentCase{"DestinationFolderMissing", SilentCase::FolderMissing, 1,
                                 "An error occured while opening the file to be downloaded, Error:3"}),
    [](const ::testing::TestParamInfo<SilentCase>& param) { return std::string(param.param.label); });

} // namespace

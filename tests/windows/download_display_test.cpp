// What the download dialog shows while GetFileFromURL runs to its end, for each framing
// of the body: the source line, the clip, the status line through its phases, the bar and
// the percentage in the caption. And a handler of the dialog that fails for lack of
// memory: the installer gets a failed download, never the end of its process. Through
// the DLL loaded by name against a scripted server on 127.0.0.1.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_expect.h"
#include "download_run.h"
#include "failing_allocation.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

const char kSourceLineText[] = "Downloading Corvane components from " IH_VENDOR_ADDRESS;
// The extended call names no vendor: what it downloads is the destination's file.
const char kExtendedSourceLineText[] = "Downloading file.bin from 127.0.0.1";

struct CompleteCase {
    const char* name;
    std::size_t size;
    enum Framing { Announced, UntilClose, Chunked } framing;
    // Through GetFileFromURLExA without options: 64 KiB reads, the display at most ten
    // times a second, with the same texts and the same end but for the names: the
    // destination's file and the URL's host instead of the vendor's.
    bool extended = false;
};

// Test names and failure reports show the case by its name.
void PrintTo(const CompleteCase& c, std::ostream* out)
{
    *out << c.name;
}

class CompleteDownload : public ::testing::TestWithParam<CompleteCase> {};

TEST_P(CompleteDownload, WritesTheBodyAndShowsItsProgress)
{
    const CompleteCase& c = GetParam();
    CHttpTestServer server;
    const std::string body = PatternBody(c.size);
    switch (c.framing) {
    case CompleteCase::Announced:
        server.On("/file", ServeBody(body));
        break;
    case CompleteCase::UntilClose:
        server.On("/file", ServeBodyUntilClose(body));
        break;
    case CompleteCase::Chunked:
        server.On("/file", ServeChunked(body, 3000));
        break;
    }
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    CDownloadRun run(server.Url("/file"), dest, HostCall{c.extended, "", false});
    ASSERT_EQ(run.Result(), 0);

    EXPECT_EQ(ReadWholeFile(dest), body);
    EXPECT_TRUE(run.Boxes().empty());
    EXPECT_TRUE(run.DialogShown());
    EXPECT_TRUE(run.Saw(kSourceLine, c.extended ? kExtendedSourceLineText : kSourceLineText));

    // The clip: opened from resource 126 at start-up, played once connected, stopped at
    // the end.
    std::vector<DisplayEvent> events = run.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().kind, DisplayEvent::ClipOpen);
    EXPECT_EQ(events.front().value, 126);
    EXPECT_TRUE(HasEvent(run, DisplayEvent::ClipPlay));
    EXPECT_EQ(events.back().kind, DisplayEvent::ClipStop);

    // The status line follows the connection and then the two phases of the body.
    const int connected = StatusIndex(run, "Connected to 127.0.0.1");
    EXPECT_GE(connected, 0);
    EXPECT_LT(connected, StatusIndex(run, kGettingInfo));
    EXPECT_LT(StatusIndex(run, kGettingInfo), StatusIndex(run, kRetrieving));
    EXPECT_EQ(run.TextsOf(kStatusLine).back(), kRetrieving);

    const bool announced = c.framing == CompleteCase::Announced;
    EXPECT_EQ(HasEvent(run, DisplayEvent::BarRange), announced);
    std::vector<std::string> captions = run.TextsOf(kDialogCaption);
    if (announced && c.size > 0) {
        ASSERT_FALSE(captions.empty());
        EXPECT_EQ(captions.back(), c.extended ? "100% of file.bin Completed" : "100% of Corvane Components Completed");
        EXPECT_LE(captions.size(), 101u);
    } else {
        EXPECT_TRUE(captions.empty());
    }
    if (c.size == 0) {
        EXPECT_FALSE(HasEvent(run, DisplayEvent::BarPosition));
    }
}

INSTANTIATE_TEST_SUITE_P(Framings, CompleteDownload,
                         ::testing::Values(CompleteCase{"WithLength", 300000, CompleteCase::Announced},
                                           CompleteCase{"UntilClose", 70000, CompleteCase::UntilClose},
                                           CompleteCase{"Chunked", 50000, CompleteCase::Chunked},
                                           CompleteCase{"EmptyBody", 0, CompleteCase::Announced},
                                           CompleteCase{"OneBlockAndAByte", 1025, CompleteCase::Announced},
                                           CompleteCase{"ExtendedWithLength", 3000000, CompleteCase::Announced, true},
                                           CompleteCase{"ExtendedUntilClose", 70000, CompleteCase::UntilClose, true},
                                           CompleteCase{"ExtendedChunked", 500000, CompleteCase::Chunked, true},
                                           CompleteCase{"ExtendedEmptyBody", 0, CompleteCase::Announced, true}),
                         [](const ::testing::TestParamInfo<CompleteCase>& param) { return param.param.name; });

// ---- A handler that fails ------------------------------------------------------------

// A lack of memory inside a handler of the dialog must reach the installer as a failed
// download, never as the end of its process.
TEST(DialogHandlerFailure, AtStartUpEndsTheDialogWithResultOne)
{
    CHttpTestServer server;
    const std::string body = PatternBody(5000);
    server.On("/file", ServeBody(body));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    CLoadedDll dll;
    CFailingAllocation failing(dll.Module());
    ASSERT_TRUE(failing.Installed());

    {
        CDownloadRun run(server.Url("/file"), dest, [](HWND, UINT message, WPARAM) {
            if (message == WM_INITDIALOG) {
                CFailingAllocation::FailNextOnThisThread();
            }
        });
        EXPECT_EQ(run.Result(), 1);
        EXPECT_TRUE(CFailingAllocation::Failed());
        EXPECT_FALSE(run.DialogShown());
        EXPECT_TRUE(run.Boxes().empty());
    }
    EXPECT_FALSE(FileExists(dest));
    EXPECT_TRUE(server.Requests().empty());

    // The process and the DLL go on: the next download works.
    CDownloadRun again(server.Url("/file"), dest);
    EXPECT_EQ(again.Result(), 0);
    EXPECT_EQ(ReadWholeFile(dest), body);
}

TEST(DialogHandlerFailure, LaterStopsTheDownloadAsOnCancel)
{
    CGate gate;
    CHttpTestServer server;
    server.On("/file", ServeInTwoParts(PatternBody(400000), 100000, gate));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    CLoadedDll dll;
    CFailingAllocation failing(dll.Module());
    ASSERT_TRUE(failing.Installed());

    CDownloadRun run(server.Url("/file"), dest, [](HWND, UINT message, WPARAM wParam) {
        if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
            CFailingAllocation::FailNextOnThisThread();
        }
    });
    ASSERT_TRUE(run.WaitUntil([&] { return FileSizeOf(dest) >= 100000 / 1024 * 1024; }, "the first part on disk"));
    run.ClickCancel();
    ASSERT_TRUE(run.WaitUntil([] { return CFailingAllocation::Failed(); }, "the failed allocation"));
    gate.Open();

    EXPECT_EQ(run.Result(), 1);
    EXPECT_TRUE(run.Boxes().empty());
    EXPECT_FALSE(FileExists(dest));
}

} // namespace

// Cancel, the close box and WM_QUIT end a download at once, whatever the peer is doing:
// sending a body, holding back its headers, trickling, or never answering the connect;
// and the extended call's error text says it was cancelled. (Cancel during the wait
// between two tries is a case of resume_test.cpp.)
// The DLL loaded by name, the scripted server on 127.0.0.1; every row asserts the result,
// the boxes, what is left on disk and a time bound, and prints its figures.
//
// A row whose call is still running after the hang cap fails and ends its test process
// (stuck_call.h). ctest runs each row in a process of its own, with a time-out as a
// backstop.
//
// winsock2.h (through the server) must come before windows.h.
#include "hostile_peer.h"
#include "download_expect.h"
#include "extended_call.h"
#include "scratch_folder.h"
#include "wide_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace {

using std::chrono::milliseconds;

enum class StopBy { CancelButton, CloseBox };

struct CancelCase {
    const char* name;
    Peer peer;
    StopBy way;
    int clickAfterMs;  // after the silence (or the trickle) has begun: the worker waits inside a call
    bool beforeTheBody; // the peer has sent no whole response head
};

void PrintTo(const CancelCase& c, std::ostream* out)
{
    *out << c.name;
}

class CancelEndsTheDialog : public ::testing::TestWithParam<CancelCase> {};

TEST_P(CancelEndsTheDialog, WithinTwoSecondsAndDeletesTheFile)
{
    const CancelCase& c = GetParam();
    CPeer peer(c.peer);
    ASSERT_TRUE(peer.ConnectHangs()) << "this system answered the connect: the row cannot be set up";
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    const Clock::time_point started = Clock::now();
    CDownloadRun run(peer.Url(), dest);
    ASSERT_TRUE(WaitFor([&] { return peer.SilenceBegun(run, dest, true) && run.Dialog() != nullptr; }, HangCap()))
        << "the stall never began";
    ::Sleep(static_cast<DWORD>(c.clickAfterMs));
    ASSERT_NE(run.Dialog(), nullptr) << "the dialog ended before the click";
    ASSERT_TRUE(run.CancelEnabled());
    const std::string sizeAtClick = FileState(dest);
    const Clock::time_point clicked = Clock::now();
    const long long clickedAt = std::chrono::duration_cast<milliseconds>(clicked - started).count();
    if (c.way == StopBy::CancelButton) {
        run.ClickCancel();
    } else {
        run.ClickCloseBox();
    }

    const bool gone = WaitFor([&] { return run.Dialog() == nullptr; }, HangCap());
    const long long goneAfter = MsSince(clicked);
    AwaitReturn(run, clicked, gone ? HangCap() : milliseconds(0), [&] {
        return "clicked " + std::to_string(clickedAt) + " ms after the start (" + sizeAtClick + "); " +
               (gone ? "dialog gone after " + std::to_string(goneAfter) + " ms" : "dialog still shown") + "; " +
               FileState(dest);
    });
    const long long returnedAfter = MsSince(clicked);
    PrintFigures("dialog gone " + std::to_string(goneAfter) + " ms and returned " + std::to_string(returnedAfter) +
                 " ms after the click, result " + std::to_string(run.Result()) + ", " + FileState(dest) + ", " +
                 BoxTexts(run.Boxes()));

    EXPECT_LE(milliseconds(goneAfter), kCancelBound);
    EXPECT_LE(milliseconds(returnedAfter), kCancelBound) << "the call waited for the server";
    EXPECT_EQ(run.Result(), 1);
    EXPECT_TRUE(run.Boxes().empty()) << BoxTexts(run.Boxes());
    EXPECT_FALSE(FileExists(dest)) << FileState(dest);
    // The dialog still says so, and greys Cancel, for as long as it stays: Cancel cannot
    // be pressed twice.
    EXPECT_TRUE(run.Saw(kStatusLine, kAborting));
    EXPECT_TRUE(Recorded(run, DisplayEvent::CancelEnabled, 0));
    if (c.beforeTheBody) {
        // The request was abandoned: no body phase began.
        EXPECT_EQ(StatusIndex(run, kGettingInfo), -1);
        EXPECT_FALSE(HasEvent(run, DisplayEvent::BarPosition));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Peers, CancelEndsTheDialog,
    ::testing::Values(
        CancelCase{"StalledBodyAtOnce", Peer::StalledBody, StopBy::CancelButton, 0, false},
        CancelCase{"StalledBodyAtOnceCloseBox", Peer::StalledBody, StopBy::CloseBox, 0, false},
        CancelCase{"StalledBody", Peer::StalledBody, StopBy::CancelButton, 1000, false},
        CancelCase{"StalledBodyCloseBox", Peer::StalledBody, StopBy::CloseBox, 1000, false},
        CancelCase{"SilentAfterAcceptAtOnce", Peer::SilentAfterAccept, StopBy::CancelButton, 0, true},
        CancelCase{"SilentAfterAccept", Peer::SilentAfterAccept, StopBy::CancelButton, 1000, true},
        CancelCase{"HeadTrickle", Peer::HeadTrickle, StopBy::CancelButton, 1500, true},
        CancelCase{"BodyTrickle", Peer::BodyTrickle, StopBy::CancelButton, 1500, false},
        CancelCase{"ConnectNeverCompletes", Peer::ConnectNeverCompletes, StopBy::CancelButton, 1000, true}),
    [](const ::testing::TestParamInfo<CancelCase>& param) { return param.param.name; });

// Without /silent the extended call's error text says what ended the dialog, also where
// no box did: the user's Cancel.
TEST(DownloadWithDialog, ErrorTextNamesACancel)
{
    CGate gate;
    CHttpTestServer server;
    server.On("/file", [&gate](CHttpExchange& exchange) {
        if (exchange.Wait(gate)) {
            exchange.Respond(200, "OK", {}, "late");
        }
    });
    CScratchFolder scratch;
    const std::wstring dest = scratch.WidePrefix() + L"file.bin";
    std::wstring errorText;
    {
        CDownloadRun run(CallOf({true, server.Url("/file"), dest, L""}, errorText));
        ASSERT_TRUE(run.WaitUntil([&] { return !server.Requests().empty() && run.Dialog() != nullptr; }, "the request"));
        run.ClickCancel();
        EXPECT_EQ(run.Result(), 1);
        gate.Open();
        EXPECT_TRUE(run.Boxes().empty());
    }
    EXPECT_EQ(Utf8FromWide(errorText), "The download was cancelled");
}

// ---- WM_QUIT during the dialog --------------------------------------------------------

enum class QuitFrom { OtherThread, HostThread };

void PrintTo(QuitFrom from, std::ostream* out)
{
    *out << (from == QuitFrom::OtherThread ? "OtherThread" : "HostThread");
}

class QuitDuringDownload : public ::testing::TestWithParam<QuitFrom> {};

// WM_QUIT while the worker waits inside a stalled body: the run ends as on Cancel, and
// the host finds its WM_QUIT again once the call has returned.
TEST_P(QuitDuringDownload, EndsLikeCancelAndPostsTheQuitAgain)
{
    const WPARAM kExitCode = 42;
    CPeer peer(Peer::StalledBody);
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    HostCall call;
    call.quitTimer = GetParam() == QuitFrom::HostThread;
    CDownloadRun run(peer.Url(), dest, call);
    ASSERT_TRUE(WaitFor([&] { return peer.SilenceBegun(run, dest, true) && run.Dialog() != nullptr; }, HangCap()))
        << "the stall never began";
    ::Sleep(500);
    const Clock::time_point posted = Clock::now();
    if (GetParam() == QuitFrom::OtherThread) {
        ASSERT_TRUE(run.PostQuitFromOtherThread(kExitCode));
    } else {
        run.PostQuitFromHostThread(kExitCode);
    }

    const bool gone = WaitFor([&] { return run.Dialog() == nullptr; }, HangCap());
    const long long goneAfter = MsSince(posted);
    AwaitReturn(run, posted, gone ? HangCap() : milliseconds(0), [&] {
        return std::string(gone ? "dialog gone " + std::to_string(goneAfter) + " ms after WM_QUIT"
                                : "dialog still shown") +
               "; " + FileState(dest);
    });
    PrintFigures("dialog gone " + std::to_string(goneAfter) + " ms and returned " + std::to_string(MsSince(posted)) +
                 " ms after WM_QUIT, result " + std::to_string(run.Result()) + ", " + FileState(dest) + ", " +
                 BoxTexts(run.Boxes()) + ", WM_QUIT " + (run.QuitAfterReturn() ? "posted again" : "lost"));

    EXPECT_LE(milliseconds(MsSince(posted)), kCancelBound);
    EXPECT_EQ(run.Result(), 1);
    EXPECT_TRUE(run.Boxes().empty()) << BoxTexts(run.Boxes());
    EXPECT_FALSE(FileExists(dest)) << FileState(dest);
    EXPECT_TRUE(run.QuitAfterReturn());
    EXPECT_EQ(run.QuitCodeAfterReturn(), kExitCode);
}

INSTANTIATE_TEST_SUITE_P(Senders, QuitDuringDownload, ::testing::Values(QuitFrom::OtherThread, QuitFrom::HostThread),
                         [](const ::testing::TestParamInfo<QuitFrom>& param) {
                             return param.param == QuitFrom::OtherThread ? std::string("OtherThread") : "HostThread";
                         });

} // namespace

// The silence limit: a peer that sends nothing more for that long ends the transfer with
// the time-out code, with the dialog or without; a slow transfer that keeps moving is
// never cut. The DLL loaded by name, the scripted server on 127.0.0.1; every row asserts
// the result, the boxes, what is left on disk and a time bound, and prints its figures.
//
// The rows lower the limit through GetFileFromURLExA's /timeout option, so that each takes
// seconds; the shipped limit of a minute is the worker's one named constant.
//
// A row whose call is still running after the hang cap fails and ends its test process
// (stuck_call.h). ctest runs each row in a process of its own, with a time-out as a
// backstop.
//
// winsock2.h (through the server) must come before windows.h.
#include "hostile_peer.h"
#include "download_expect.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace {

using std::chrono::milliseconds;

// Silence: the transfer message with ERROR_INTERNET_TIMEOUT, whatever the client itself
// reports for it (under Wine a silent body read ends with 10060, a silent head with 12030).
const char kSilenceFailure[] = "An error occurred while downloading the file, Error:12002";

// The silence limit the rows ask for (/timeout=2).
const milliseconds kSilenceLimit{2000};
const char kSilenceOption[] = "/timeout=2";
// The failure comes after the limit (less the polling of the test), never before, and
// within this much after it.
const milliseconds kPollGranularity{100};
const milliseconds kSilenceSlack{2000};

struct SilenceCase {
    const char* name;
    Peer peer;
    bool silent; // /silent: no dialog, no box; the error text alone tells
};

void PrintTo(const SilenceCase& c, std::ostream* out)
{
    *out << c.name;
}

HostCall WithSilenceLimit(bool silent)
{
    HostCall call;
    call.extended = true;
    call.options = std::string(kSilenceOption) + (silent ? " /silent" : "");
    return call;
}

class SilenceEndsTheTransfer : public ::testing::TestWithParam<SilenceCase> {};

// Nothing arrives: the transfer fails after the limit, not before, with the time-out code;
// the file is deleted.
TEST_P(SilenceEndsTheTransfer, AfterTheLimitWithTheTimeoutCode)
{
    const SilenceCase& c = GetParam();
    CPeer peer(c.peer);
    ASSERT_TRUE(peer.ConnectHangs()) << "this system answered the connect: the row cannot be set up";
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    const Clock::time_point started = Clock::now();
    CDownloadRun run(peer.Url(), dest, WithSilenceLimit(c.silent));
    ASSERT_TRUE(WaitFor([&] { return peer.SilenceBegun(run, dest, !c.silent); }, HangCap()))
        << "the silence never began";
    const Clock::time_point silent = Clock::now();
    // The failure shows as the box, or without a dialog as the return.
    const bool failed =
        WaitFor([&] { return !run.Boxes().empty() || run.Finished(); }, kSilenceLimit + kSilenceSlack + HangCap());
    const long long failedAfter = MsSince(silent);
    AwaitReturn(run, silent, failed ? HangCap() : milliseconds(0), [&] { return FileState(dest); });
    PrintFigures("failed " + std::to_string(failedAfter) + " ms into the silence and returned " +
                 std::to_string(MsSince(started)) + " ms after the call, result " + std::to_string(run.Result()) +
                 ", " + FileState(dest) + ", " + BoxTexts(run.Boxes()) + ", error text \"" +
                 AsciiOf(run.ErrorText()) + "\"");

    EXPECT_GE(milliseconds(failedAfter), kSilenceLimit - kPollGranularity);
    EXPECT_LE(milliseconds(failedAfter), kSilenceLimit + kSilenceSlack);
    EXPECT_EQ(run.Result(), 1);
    EXPECT_EQ(run.ErrorText(), WideFromAscii(kSilenceFailure));
    if (c.silent) {
        EXPECT_TRUE(run.Boxes().empty()) << BoxTexts(run.Boxes());
        EXPECT_FALSE(run.DialogShown());
    } else {
        ExpectOneBox(run.Boxes(), kSilenceFailure, kDialogTitle);
    }
    EXPECT_FALSE(FileExists(dest)) << FileState(dest);
}

INSTANTIATE_TEST_SUITE_P(Peers, SilenceEndsTheTransfer,
                         ::testing::Values(SilenceCase{"StalledBody", Peer::StalledBody, false},
                                           SilenceCase{"StalledBodySilent", Peer::StalledBody, true},
                                           SilenceCase{"SilentAfterAccept", Peer::SilentAfterAccept, false},
                                           SilenceCase{"SilentAfterAcceptSilent", Peer::SilentAfterAccept, true},
                                           SilenceCase{"HeadHalfSent", Peer::HeadHalfSent, false},
                                           SilenceCase{"ConnectNeverCompletesSilent", Peer::ConnectNeverCompletes,
                                                       true}),
                         [](const ::testing::TestParamInfo<SilenceCase>& param) { return param.param.name; });

// A slow transfer that keeps moving is never cut: the limit is on silence, not on the
// total time. Three body bytes, each half the limit after the one before.
TEST(SlowTransfer, OutlastsTheSilenceLimitWhileBytesKeepComing)
{
    const std::string body = PatternBody(3);
    const std::string response = ResponseWithLength(body);
    const DWORD interval = static_cast<DWORD>(kSilenceLimit.count() / 2);
    CHttpTestServer server;
    server.On("/file", ServeTrickled(response, response.size() - body.size(), interval));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    const Clock::time_point started = Clock::now();
    CDownloadRun run(server.Url("/file"), dest, WithSilenceLimit(false));
    AwaitReturn(run, started, milliseconds(interval * body.size()) + HangCap(), [&] { return FileState(dest); });
    const long long returnedAfter = MsSince(started);
    PrintFigures("returned after " + std::to_string(returnedAfter) + " ms, result " + std::to_string(run.Result()) +
                 ", " + FileState(dest) + ", " + BoxTexts(run.Boxes()));

    EXPECT_EQ(run.Result(), 0);
    EXPECT_TRUE(run.Boxes().empty()) << BoxTexts(run.Boxes());
    EXPECT_EQ(run.ErrorText(), L"");
    EXPECT_EQ(ReadWholeFile(dest), body);
    // The row proves something only if the transfer lasted well past the limit.
    EXPECT_GT(milliseconds(returnedAfter), kSilenceLimit);
}

} // namespace

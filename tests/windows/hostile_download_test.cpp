// GetFileFromURL against peers that stall, trickle, loop, lie about lengths or never
// answer, and a host thread that gets WM_QUIT during the call: the DLL loaded by name,
// the scripted server on 127.0.0.1. Every row asserts the result, the boxes, what is left
// on disk and a time bound, and prints its figures ("[ FIGURES  ]" lines).
//
// A call that does not return cannot be abandoned inside this process: a row whose call
// is still running after the hang cap (20 s; IH_TEST_HANG_CAP_SECONDS sets another) fails
// and ends the whole test process. ctest runs each row in a process of its own, with a
// time-out as a backstop.
//
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_run.h"
#include "looping_host_download.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const char kTitle[] = "Dunmeric ";
const char kAborting[] = "Aborting transfer";
const char kNoValidResponse[] = "Failed to receive a valid response from the server";
// Silence: the transfer message with ERROR_INTERNET_TIMEOUT, whatever the client itself
// reports for it (under Wine a silent body read ends with 10060, a silent head with 12030).
const char kSilenceFailure[] = "An error occurred while downloading the file, Error:12002";
// The eleventh redirect: ERROR_HTTP_REDIRECT_FAILED, the client's code for a redirect it
// will not follow.
const char kRedirectLimitFailure[] = "An error occurred connecting to the server, Error:12156";

// Cancel and the close box end the dialog within this time of the click.
const milliseconds kCancelBound{2000};
// Answers that need no waiting (a refused framing, a redirect chain) end within this; it
// leaves room for a cold start of the prefix, which has been seen to take 10 s.
const milliseconds kPromptBound{30000};

// The DLL's silence limit as shipped. The rows of SilenceEndsTheTransfer are written
// against this value; they are DISABLED_ because each would take a minute or more. Once
// the DLL offers the test a lower limit (the lead wires it), StartWithSilenceLimit and this
// constant are the only things to change.
const milliseconds kSilenceLimit{60000};
// The failure may come this much after the limit (a check once a second, and slack),
// never before it (less the polling of the test).
const milliseconds kSilenceSlack{5000};
const milliseconds kPollGranularity{100};

milliseconds HangCap()
{
    const char* text = std::getenv("IH_TEST_HANG_CAP_SECONDS");
    const long seconds = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return milliseconds(seconds > 0 ? seconds * 1000 : 20000);
}

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
}

// Polls until the condition holds; false when `cap` passes first.
bool WaitFor(const std::function<bool()>& condition, milliseconds cap)
{
    const Clock::time_point deadline = Clock::now() + cap;
    while (!condition()) {
        if (Clock::now() > deadline) {
            return false;
        }
        ::Sleep(5);
    }
    return true;
}

std::string FileState(const std::string& path)
{
    return FileExists(path) ? std::to_string(FileSizeOf(path)) + " bytes on disk" : "no file";
}

std::string BoxTexts(const std::vector<CapturedMessageBox>& boxes)
{
    std::string texts;
    for (const CapturedMessageBox& box : boxes) {
        texts += (texts.empty() ? "\"" : ", \"") + box.text + "\"";
    }
    return texts.empty() ? "no box" : texts;
}

// One line of figures for the row: the before/after table is built from these.
void PrintFigures(const std::string& figures)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::cout << "[ FIGURES  ] " << test->test_suite_name() << "." << test->name() << ": " << figures << std::endl;
}

// The call is stuck inside the DLL and cannot be taken back; nothing after this point
// could join its thread, so the process ends here, failed.
[[noreturn]] void EndStuckProcess(const std::string& what)
{
    PrintFigures(what);
    ADD_FAILURE() << what << "; ending the test process, since the call cannot be abandoned";
    std::cout.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), 1);
    for (;;) {
        ::Sleep(1000);
    }
}

bool Recorded(const CDownloadRun& run, DisplayEvent::Kind kind, long value)
{
    std::vector<DisplayEvent> events = run.Events();
    return std::any_of(events.begin(), events.end(),
                       [&](const DisplayEvent& e) { return e.kind == kind && e.value == value; });
}

void ExpectOneBox(const std::vector<CapturedMessageBox>& boxes, const std::string& text)
{
    ASSERT_EQ(boxes.size(), 1u) << BoxTexts(boxes);
    EXPECT_EQ(boxes[0].text, text);
    EXPECT_EQ(boxes[0].caption, kTitle);
    EXPECT_TRUE(boxes[0].hasIcon);
}

// ---- The peers ------------------------------------------------------------------------

// 1,000,000 bytes announced, 200,000 sent, then silence on an open connection.
const std::size_t kAnnounced = 1000000;
const std::size_t kSentBeforeStall = 200000;
const unsigned long long kWholeBlocksBeforeStall = kSentBeforeStall / 1024 * 1024;

enum class Peer {
    StalledBody,           // the body stops after 200,000 of 1,000,000 bytes
    SilentAfterAccept,     // reads the request, answers nothing
    HeadHalfSent,          // a part of the status line, then nothing
    HeadTrickle,           // the response head one byte every 2 s
    BodyTrickle,           // the head at once, the body one byte a second
    ConnectNeverCompletes, // the TCP connect is never answered
};

// The server side of one row, held for the row's life. The gate is never opened: the
// server's stop releases whatever still waits.
class CPeer {
public:
    explicit CPeer(Peer peer) : m_peer(peer)
    {
        switch (peer) {
        case Peer::StalledBody:
            m_server.On("/file", ServeStalledBody(kAnnounced, kSentBeforeStall, m_gate));
            break;
        case Peer::SilentAfterAccept:
            m_server.On("/file", ServeNothing(m_gate));
            break;
        case Peer::HeadHalfSent:
            m_server.On("/file", [this](CHttpExchange& exchange) {
                exchange.Send("HTTP/1.1 200 O");
                exchange.Wait(m_gate);
                exchange.CloseAfter();
            });
            break;
        case Peer::HeadTrickle:
            m_server.On("/file", ServeTrickled(ResponseWithLength(PatternBody(100)), 0, 2000));
            break;
        case Peer::BodyTrickle: {
            const std::string response = ResponseWithLength(PatternBody(200));
            m_server.On("/file", ServeTrickled(response, response.size() - 200, 1000));
            break;
        }
        case Peer::ConnectNeverCompletes:
            m_unanswered = std::make_unique<CUnansweredPort>();
            break;
        }
    }

    std::string Url() const { return m_unanswered ? m_unanswered->Url("/file") : m_server.Url("/file"); }
    bool ConnectHangs() const { return !m_unanswered || m_unanswered->ConnectHangs(1500); }

    // The moment the peer falls silent (or starts its trickle), as the test can see it:
    // the request has arrived, the bytes before a stall are on disk, or the DLL shows that
    // it is connecting.
    bool SilenceBegun(const CDownloadRun& run, const std::string& dest) const
    {
        switch (m_peer) {
        case Peer::StalledBody:
            return FileSizeOf(dest) >= kWholeBlocksBeforeStall;
        case Peer::ConnectNeverCompletes:
            return run.Saw(kStatusLine, "Connecting to 127.0.0.1");
        default:
            return !m_server.Requests().empty();
        }
    }

private:
    Peer m_peer;
    CGate m_gate;
    CHttpTestServer m_server;
    std::unique_ptr<CUnansweredPort> m_unanswered;
};

// ---- Cancel always cancels ------------------------------------------------------------

enum class StopBy { CancelButton, CloseBox };

struct CancelCase {
    const char* name;
    Peer peer;
    StopBy way;
    int clickAfterMs; // after the silence (or the trickle) has begun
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
    ASSERT_TRUE(WaitFor([&] { return peer.SilenceBegun(run, dest) && run.Dialog() != nullptr; }, HangCap()))
        << "the stall never began";
    ::Sleep(static_cast<DWORD>(c.clickAfterMs));
    ASSERT_NE(run.Dialog(), nullptr) << "the dialog ended before the click";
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
    const bool returned = gone && WaitFor([&] { return run.Finished(); }, HangCap());
    if (!returned) {
        EndStuckProcess("clicked " + std::to_string(clickedAt) + " ms after the start (" +
                        sizeAtClick + "); " + (gone ? "dialog gone after " + std::to_string(goneAfter) + " ms, " : "") +
                        "no return within " + std::to_string(MsSince(clicked) / 1000) + " s of the click; " +
                        FileState(dest) + "; " + BoxTexts(run.Boxes()));
    }
    const long long returnedAfter = MsSince(clicked);
    PrintFigures("dialog gone " + std::to_string(goneAfter) + " ms and returned " + std::to_string(returnedAfter) +
                 " ms after the click, result " + std::to_string(run.Result()) + ", " + FileState(dest) + ", " +
                 BoxTexts(run.Boxes()));

    EXPECT_LE(milliseconds(goneAfter), kCancelBound);
    EXPECT_EQ(run.Result(), 1);
    EXPECT_TRUE(run.Boxes().empty()) << BoxTexts(run.Boxes());
    EXPECT_FALSE(FileExists(dest)) << FileState(dest);
    // The dialog still says so, and greys Cancel, for as long as it stays.
    EXPECT_TRUE(run.Saw(kStatusLine, kAborting));
    EXPECT_TRUE(Recorded(run, DisplayEvent::CancelEnabled, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Peers, CancelEndsTheDialog,
    ::testing::Values(CancelCase{"StalledBody", Peer::StalledBody, StopBy::CancelButton, 2000},
                      CancelCase{"StalledBodyCloseBox", Peer::StalledBody, StopBy::CloseBox, 2000},
                      CancelCase{"SilentAfterAccept", Peer::SilentAfterAccept, StopBy::CancelButton, 2000},
                      CancelCase{"HeadTrickle", Peer::HeadTrickle, StopBy::CancelButton, 2400},
                      CancelCase{"BodyTrickle", Peer::BodyTrickle, StopBy::CancelButton, 3500},
                      CancelCase{"ConnectNeverCompletes", Peer::ConnectNeverCompletes, StopBy::CancelButton, 2500}),
    [](const ::testing::TestParamInfo<CancelCase>& param) { return param.param.name; });

// ---- No endless wait without Cancel either --------------------------------------------

// The one place that starts a download with the silence limit under test.
std::unique_ptr<CDownloadRun> StartWithSilenceLimit(const std::string& url, const std::string& dest)
{
    return std::make_unique<CDownloadRun>(url, dest);
}

class SilenceEndsTheTransfer : public ::testing::TestWithParam<Peer> {};

std::string PeerName(Peer peer)
{
    switch (peer) {
    case Peer::StalledBody:
        return "StalledBody";
    case Peer::SilentAfterAccept:
        return "SilentAfterAccept";
    case Peer::HeadHalfSent:
        return "HeadHalfSent";
    case Peer::HeadTrickle:
        return "HeadTrickle";
    case Peer::BodyTrickle:
        return "BodyTrickle";
    case Peer::ConnectNeverCompletes:
        return "ConnectNeverCompletes";
    }
    return "Unknown";
}

void PrintTo(Peer peer, std::ostream* out)
{
    *out << PeerName(peer);
}

// Nothing arrives: the transfer fails after the limit, not before, with the time-out code;
// the file is deleted.
TEST_P(SilenceEndsTheTransfer, DISABLED_AfterTheLimitWithTheTimeoutCode)
{
    CPeer peer(GetParam());
    ASSERT_TRUE(peer.ConnectHangs()) << "this system answered the connect: the row cannot be set up";
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    std::unique_ptr<CDownloadRun> run = StartWithSilenceLimit(peer.Url(), dest);
    ASSERT_TRUE(WaitFor([&] { return peer.SilenceBegun(*run, dest); }, HangCap())) << "the silence never began";
    const Clock::time_point silent = Clock::now();
    const milliseconds cap = kSilenceLimit + kSilenceSlack + HangCap();
    const bool boxShown = WaitFor([&] { return !run->Boxes().empty() || run->Finished(); }, cap);
    const long long failedAfter = MsSince(silent);
    if (!boxShown || !WaitFor([&] { return run->Finished(); }, HangCap())) {
        EndStuckProcess("no return within " + std::to_string(MsSince(silent) / 1000) + " s of silence; " +
                        FileState(dest) + "; " + BoxTexts(run->Boxes()));
    }
    PrintFigures("failed " + std::to_string(failedAfter) + " ms into the silence, result " +
                 std::to_string(run->Result()) + ", " + FileState(dest) + ", " + BoxTexts(run->Boxes()));

    EXPECT_GE(milliseconds(failedAfter), kSilenceLimit - kPollGranularity);
    EXPECT_LE(milliseconds(failedAfter), kSilenceLimit + kSilenceSlack);
    EXPECT_EQ(run->Result(), 1);
    ExpectOneBox(run->Boxes(), kSilenceFailure);
    EXPECT_FALSE(FileExists(dest)) << FileState(dest);
}

INSTANTIATE_TEST_SUITE_P(Peers, SilenceEndsTheTransfer,
                         ::testing::Values(Peer::StalledBody, Peer::SilentAfterAccept, Peer::HeadHalfSent,
                                           Peer::ConnectNeverCompletes),
                         [](const ::testing::TestParamInfo<Peer>& param) { return PeerName(param.param); });

// A slow transfer that keeps moving is never cut: the limit is on silence, not on the
// total time. Eight bytes, each after two fifths of the limit.
TEST(SlowTransfer, DISABLED_OutlastsTheSilenceLimitWhileBytesKeepComing)
{
    const std::string body = PatternBody(8);
    const std::string response = ResponseWithLength(body);
    const DWORD interval = static_cast<DWORD>(kSilenceLimit.count() * 2 / 5);
    CHttpTestServer server;
    server.On("/file", ServeTrickled(response, response.size() - body.size(), interval));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    const Clock::time_point started = Clock::now();
    std::unique_ptr<CDownloadRun> run = StartWithSilenceLimit(server.Url("/file"), dest);
    const milliseconds cap = milliseconds(interval * (body.size() + 1)) + HangCap();
    if (!WaitFor([&] { return run->Finished(); }, cap)) {
        EndStuckProcess("no return within " + std::to_string(MsSince(started) / 1000) + " s; " + FileState(dest));
    }
    PrintFigures("returned after " + std::to_string(MsSince(started)) + " ms, result " +
                 std::to_string(run->Result()) + ", " + FileState(dest) + ", " + BoxTexts(run->Boxes()));

    EXPECT_EQ(run->Result(), 0);
    EXPECT_TRUE(run->Boxes().empty()) << BoxTexts(run->Boxes());
    EXPECT_EQ(ReadWholeFile(dest), body);
    EXPECT_GT(milliseconds(MsSince(started)), kSilenceLimit * 2);
}

// ---- Redirects ------------------------------------------------------------------------

struct RedirectCase {
    const char* name;
    int hops;   // redirects before the file; 0: an endless loop of 20 paths
    int result; // expected
};

void PrintTo(const RedirectCase& c, std::ostream* out)
{
    *out << c.name;
}

class RedirectChain : public ::testing::TestWithParam<RedirectCase> {};

// Ten redirects are followed; the eleventh is refused without another request.
TEST_P(RedirectChain, IsFollowedForTenHopsAtMost)
{
    const RedirectCase& c = GetParam();
    CHttpTestServer server;
    const std::string body = PatternBody(5000);
    if (c.hops == 0) {
        ServeRedirectChain(server, "/loop/", 19, ServeRedirect("/loop/0"));
    } else {
        ServeRedirectChain(server, "/hop/", c.hops, ServeBody(body));
    }
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    const Clock::time_point started = Clock::now();
    CDownloadRun run(server.Url(c.hops == 0 ? "/loop/0" : "/hop/0"), dest);
    if (!WaitFor([&] { return run.Finished(); }, HangCap())) {
        EndStuckProcess("no return within " + std::to_string(MsSince(started) / 1000) + " s; " +
                        std::to_string(server.Requests().size()) + " requests; " + FileState(dest) + "; " +
                        BoxTexts(run.Boxes()));
    }
    const std::size_t requests = server.Requests().size();
    PrintFigures("returned after " + std::to_string(MsSince(started)) + " ms, result " + std::to_string(run.Result()) +
                 ", " + std::to_string(requests) + " requests, " + FileState(dest) + ", " + BoxTexts(run.Boxes()));

    EXPECT_LE(milliseconds(MsSince(started)), kPromptBound);
    EXPECT_EQ(run.Result(), c.result);
    if (c.result == 0) {
        EXPECT_TRUE(run.Boxes().empty()) << BoxTexts(run.Boxes());
        EXPECT_EQ(ReadWholeFile(dest), body);
        EXPECT_EQ(requests, static_cast<std::size_t>(c.hops) + 1);
    } else {
        ExpectOneBox(run.Boxes(), kRedirectLimitFailure);
        EXPECT_FALSE(FileExists(dest)) << FileState(dest);
        // The first request and the ten redirects followed; the eleventh is not.
        EXPECT_EQ(requests, 11u);
    }
}

INSTANTIATE_TEST_SUITE_P(Chains, RedirectChain,
                         ::testing::Values(RedirectCase{"TenHops", 10, 0}, RedirectCase{"EndlessLoop", 0, 1}),
                         [](const ::testing::TestParamInfo<RedirectCase>& param) { return param.param.name; });

// ---- Only a real HTTP response is a download ------------------------------------------

struct FramingCase {
    const char* name;
    std::string response; // sent as is, then the connection closes
    int result;
    const char* box;           // the one box; null: none
    enum { Absent, Empty, Body } file;
    std::string body;          // Body: the file's expected content
};

void PrintTo(const FramingCase& c, std::ostream* out)
{
    *out << c.name;
}

// 380 bytes of text in lines, as a misconfigured server or a captive portal sends them.
std::string TextWithoutStatusLine()
{
    std::string text;
    for (int line = 0; text.size() < 380; ++line) {
        text += "line " + std::to_string(line) + " of a page that was sent without any status line\n";
    }
    return text.substr(0, 380);
}

std::string Chunked(const std::string& body, std::size_t chunkSize)
{
    std::string chunks;
    for (std::size_t at = 0; at < body.size(); at += chunkSize) {
        const std::string chunk = body.substr(at, chunkSize);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        chunks += size + chunk + "\r\n";
    }
    return chunks + "0\r\n\r\n";
}

const std::string kBody20000 = PatternBody(20000);
const std::string kBody200 = PatternBody(200);

class Framing : public ::testing::TestWithParam<FramingCase> {};

TEST_P(Framing, DecidesWhatIsADownload)
{
    const FramingCase& c = GetParam();
    CHttpTestServer server;
    server.On("/file", ServeRaw(c.response));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    const Clock::time_point started = Clock::now();
    CDownloadRun run(server.Url("/file"), dest);
    if (!WaitFor([&] { return run.Finished(); }, HangCap())) {
        EndStuckProcess("no return within " + std::to_string(MsSince(started) / 1000) + " s; " + FileState(dest) +
                        "; " + BoxTexts(run.Boxes()));
    }
    PrintFigures("returned after " + std::to_string(MsSince(started)) + " ms, result " + std::to_string(run.Result()) +
                 ", " + FileState(dest) + ", " + BoxTexts(run.Boxes()));

    EXPECT_LE(milliseconds(MsSince(started)), kPromptBound);
    EXPECT_EQ(run.Result(), c.result);
    if (c.box != nullptr) {
        ExpectOneBox(run.Boxes(), c.box);
    } else {
        EXPECT_TRUE(run.Boxes().empty()) << BoxTexts(run.Boxes());
    }
    switch (c.file) {
    case FramingCase::Absent:
        EXPECT_FALSE(FileExists(dest)) << FileState(dest);
        break;
    case FramingCase::Empty:
        // The failure comes before any body byte: the empty output file stays, as for
        // every response without a status line (README, docs/messages.md).
        EXPECT_TRUE(FileExists(dest));
        EXPECT_EQ(FileSizeOf(dest), 0u);
        break;
    case FramingCase::Body:
        EXPECT_TRUE(ReadWholeFile(dest) == c.body) << FileState(dest);
        break;
    }
}

// Content-Length rules (RFC 9112): ignored for completeness once Transfer-Encoding is
// there; otherwise a plain decimal number within 64 bits, and one value only.
INSTANTIATE_TEST_SUITE_P(
    Responses, Framing,
    ::testing::Values(
        FramingCase{"NoStatusLine", TextWithoutStatusLine(), 1, kNoValidResponse, FramingCase::Empty, ""},
        FramingCase{"NonHttpBanner", "SSH-2.0-OpenSSH_9.2p1 Debian-2+deb12u3\r\n", 1, kNoValidResponse,
                    FramingCase::Empty, ""},
        FramingCase{"ChunkedWithLargerLength",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 50000\r\n\r\n" +
                        Chunked(kBody20000, 3000),
                    0, nullptr, FramingCase::Body, kBody20000},
        FramingCase{"LengthMinusOne", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\nConnection: close\r\n\r\n" + kBody20000,
                    1, kNoValidResponse, FramingCase::Absent, ""},
        FramingCase{"LengthBeyond64Bits",
                    "HTTP/1.1 200 OK\r\nContent-Length: 18446744073709561616\r\nConnection: close\r\n\r\n" +
                        kBody20000,
                    1, kNoValidResponse, FramingCase::Absent, ""},
        FramingCase{"TwoDifferentLengths",
                    "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nContent-Length: 200\r\nConnection: close\r\n\r\n" +
                        kBody200,
                    1, kNoValidResponse, FramingCase::Absent, ""},
        FramingCase{"TwoEqualLengths",
                    "HTTP/1.1 200 OK\r\nContent-Length: 200\r\nContent-Length: 200\r\nConnection: close\r\n\r\n" +
                        kBody200,
                    0, nullptr, FramingCase::Body, kBody200}),
    [](const ::testing::TestParamInfo<FramingCase>& param) { return param.param.name; });

// ---- WM_QUIT during the dialog --------------------------------------------------------

enum class QuitFrom { OtherThread, HostTimer };

void PrintTo(QuitFrom from, std::ostream* out)
{
    *out << (from == QuitFrom::OtherThread ? "OtherThread" : "HostTimer");
}

class QuitDuringDownload : public ::testing::TestWithParam<QuitFrom> {};

// WM_QUIT while the worker waits inside a stalled body: the run ends as on Cancel, and
// the host finds its WM_QUIT again once the call has returned.
TEST_P(QuitDuringDownload, EndsLikeCancelAndPostsTheQuitAgain)
{
    const WPARAM kExitCode = 42;
    CGate gate;
    CHttpTestServer server;
    server.On("/file", ServeStalledBody(kAnnounced, kSentBeforeStall, gate));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    CLoopingHostDownload host(server.Url("/file"), dest);
    ASSERT_TRUE(WaitFor([&] { return FileSizeOf(dest) >= kWholeBlocksBeforeStall && host.Dialog() != nullptr; },
                        HangCap()))
        << "the stall never began";
    ::Sleep(500);
    const Clock::time_point posted = Clock::now();
    if (GetParam() == QuitFrom::OtherThread) {
        ASSERT_TRUE(host.PostQuitFromOtherThread(kExitCode));
    } else {
        host.PostQuitFromHostTimer(kExitCode);
    }

    const bool gone = WaitFor([&] { return host.Dialog() == nullptr; }, HangCap());
    const long long goneAfter = MsSince(posted);
    if (!gone || !WaitFor([&] { return host.Finished(); }, HangCap())) {
        EndStuckProcess(std::string(gone ? "dialog gone after " + std::to_string(goneAfter) + " ms, " : "dialog still shown, ") +
                        "no return within " + std::to_string(MsSince(posted) / 1000) + " s of WM_QUIT; " +
                        FileState(dest) + "; " + BoxTexts(host.Boxes()));
    }
    PrintFigures("dialog gone " + std::to_string(goneAfter) + " ms and returned " + std::to_string(MsSince(posted)) +
                 " ms after WM_QUIT, result " + std::to_string(host.Result()) + ", " + FileState(dest) + ", " +
                 BoxTexts(host.Boxes()) + ", WM_QUIT " + (host.QuitAfterReturn() ? "posted again" : "lost"));

    EXPECT_LE(milliseconds(MsSince(posted)), kCancelBound);
    EXPECT_EQ(host.Result(), 1);
    EXPECT_TRUE(host.Boxes().empty()) << BoxTexts(host.Boxes());
    EXPECT_FALSE(FileExists(dest)) << FileState(dest);
    EXPECT_TRUE(host.QuitAfterReturn());
    EXPECT_EQ(host.QuitCodeAfterReturn(), kExitCode);
}

INSTANTIATE_TEST_SUITE_P(Senders, QuitDuringDownload, ::testing::Values(QuitFrom::OtherThread, QuitFrom::HostTimer),
                         [](const ::testing::TestParamInfo<QuitFrom>& param) {
                             return param.param == QuitFrom::OtherThread ? std::string("OtherThread") : "HostTimer";
                         });

} // namespace

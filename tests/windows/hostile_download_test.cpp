// The download exports against peers that stall, trickle, loop, lie about lengths or never
// answer, and a host thread that gets WM_QUIT during the call: the DLL loaded by name, the
// scripted server on 127.0.0.1. Every row asserts the result, the boxes, what is left on
// disk and a time bound, and prints its figures.
//
// The silence rows lower the limit through GetFileFromURLExA's /timeout option, so that
// each takes seconds; the shipped limit of a minute is the worker's one named constant.
//
// A row whose call is still running after the hang cap fails and ends its test process
// (stuck_call.h). ctest runs each row in a process of its own, with a time-out as a
// backstop.
//
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_run.h"
#include "scratch_folder.h"
#include "stuck_call.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

const char kTitle[] = "Dunmeric ";
const char kAborting[] = "Aborting transfer";
const char kNoValidResponse[] = "Failed to receive a valid response from the server";
// Silence: the transfer message with ERROR_INTERNET_TIMEOUT, whatever the client itself
// reports for it (under Wine a silent body read ends with 10060, a silent head with 12030).
const char kSilenceFailure[] = "An error occurred while downloading the file, Error:12002";
// The eleventh redirect: ERROR_HTTP_REDIRECT_FAILED.
const char kRedirectLimitFailure[] =
    "The server redirected the download too often, or to an address that cannot be downloaded, Error:12156";

// Cancel and the close box end the dialog within this time of the click.
const milliseconds kCancelBound{2000};
// Answers that need no waiting (a refused framing, a redirect chain) end within this; it
// leaves room for a cold start of the prefix, which has been seen to take 10 s.
const milliseconds kPromptBound{30000};

// The silence limit the rows ask for (/timeout=2).
const milliseconds kSilenceLimit{2000};
const char kSilenceOption[] = "/timeout=2";
// The failure comes after the limit (less the polling of the test), never before, and
// within this much after it.
const milliseconds kPollGranularity{100};
const milliseconds kSilenceSlack{2000};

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

std::wstring Wide(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

std::string Narrow(const std::wstring& text)
{
    std::string ascii;
    for (wchar_t c : text) {
        ascii += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return ascii;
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

// Waits for the call to return, or ends the process when it does not within `cap`, with
// what `seen` says of the state at that moment.
void AwaitReturn(CDownloadRun& run, Clock::time_point since, milliseconds cap,
                 const std::function<std::string()>& seen)
{
    if (!WaitFor([&] { return run.Finished(); }, cap)) {
        EndStuckProcess("no return within " + std::to_string(MsSince(since) / 1000) + " s; " + seen() + "; " +
                        BoxTexts(run.Boxes()));
    }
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
    HeadTrickle,           // the response head one byte a second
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
            m_server.On("/file", ServeInTwoParts(PatternBody(kAnnounced), kSentBeforeStall, m_gate));
            break;
        case Peer::SilentAfterAccept:
            m_server.On("/file", ServeWhenOpen(PatternBody(100), m_gate));
            break;
        case Peer::HeadHalfSent:
            m_server.On("/file", [this](CHttpExchange& exchange) {
                exchange.Send("HTTP/1.1 200 O");
                exchange.Wait(m_gate);
                exchange.CloseAfter();
            });
            break;
        case Peer::HeadTrickle:
            m_server.On("/file", ServeTrickled(ResponseWithLength(PatternBody(100)), 0, 1000));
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
    bool ConnectHangs() const { return !m_unanswered || m_unanswered->ConnectHangs(500); }

    // The moment the peer falls silent (or starts its trickle), as the test can see it:
    // the request has arrived, the bytes before a stall are on disk, or the DLL is
    // connecting (it says so in the dialog; without one, the call has started).
    bool SilenceBegun(const CDownloadRun& run, const std::string& dest, bool dialog) const
    {
        switch (m_peer) {
        case Peer::StalledBody:
            return FileSizeOf(dest) >= kWholeBlocksBeforeStall;
        case Peer::ConnectNeverCompletes:
            return !dialog || run.Saw(kStatusLine, "Connecting to 127.0.0.1");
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
    int clickAfterMs; // after the silence (or the trickle) has begun: the worker waits inside a call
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
    EXPECT_EQ(run.Result(), 1);
    EXPECT_TRUE(run.Boxes().empty()) << BoxTexts(run.Boxes());
    EXPECT_FALSE(FileExists(dest)) << FileState(dest);
    // The dialog still says so, and greys Cancel, for as long as it stays.
    EXPECT_TRUE(run.Saw(kStatusLine, kAborting));
    EXPECT_TRUE(Recorded(run, DisplayEvent::CancelEnabled, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Peers, CancelEndsTheDialog,
    ::testing::Values(CancelCase{"StalledBody", Peer::StalledBody, StopBy::CancelButton, 1000},
                      CancelCase{"StalledBodyCloseBox", Peer::StalledBody, StopBy::CloseBox, 1000},
                      CancelCase{"SilentAfterAccept", Peer::SilentAfterAccept, StopBy::CancelButton, 1000},
                      CancelCase{"HeadTrickle", Peer::HeadTrickle, StopBy::CancelButton, 1500},
                      CancelCase{"BodyTrickle", Peer::BodyTrickle, StopBy::CancelButton, 1500},
                      CancelCase{"ConnectNeverCompletes", Peer::ConnectNeverCompletes, StopBy::CancelButton, 1000}),
    [](const ::testing::TestParamInfo<CancelCase>& param) { return param.param.name; });

// ---- No endless wait without Cancel either --------------------------------------------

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
                 ", " + FileState(dest) + ", " + BoxTexts(run.Boxes()) + ", error text \"" + Narrow(run.ErrorText()) +
                 "\"");

    EXPECT_GE(milliseconds(failedAfter), kSilenceLimit - kPollGranularity);
    EXPECT_LE(milliseconds(failedAfter), kSilenceLimit + kSilenceSlack);
    EXPECT_EQ(run.Result(), 1);
    EXPECT_EQ(run.ErrorText(), Wide(kSilenceFailure));
    if (c.silent) {
        EXPECT_TRUE(run.Boxes().empty()) << BoxTexts(run.Boxes());
        EXPECT_FALSE(run.DialogShown());
    } else {
        ExpectOneBox(run.Boxes(), kSilenceFailure);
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
    AwaitReturn(run, started, HangCap(),
                [&] { return std::to_string(server.Requests().size()) + " requests; " + FileState(dest); });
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
    const char* box;  // the one box; null: none
    std::string body; // the file's content after a success; after a failure there is no file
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
    AwaitReturn(run, started, HangCap(), [&] { return FileState(dest); });
    PrintFigures("returned after " + std::to_string(MsSince(started)) + " ms, result " + std::to_string(run.Result()) +
                 ", " + FileState(dest) + ", " + BoxTexts(run.Boxes()));

    EXPECT_LE(milliseconds(MsSince(started)), kPromptBound);
    EXPECT_EQ(run.Result(), c.result);
    if (c.box != nullptr) {
        ExpectOneBox(run.Boxes(), c.box);
    } else {
        EXPECT_TRUE(run.Boxes().empty()) << BoxTexts(run.Boxes());
    }
    if (c.result == 0) {
        EXPECT_TRUE(ReadWholeFile(dest) == c.body) << FileState(dest);
    } else {
        // Not even the bytes that came are left: they were no download.
        EXPECT_FALSE(FileExists(dest)) << FileState(dest);
    }
}

// Content-Length rules (RFC 9112): ignored for completeness once Transfer-Encoding is
// there; otherwise a plain decimal number within 64 bits, and one value only.
INSTANTIATE_TEST_SUITE_P(
    Responses, Framing,
    ::testing::Values(
        FramingCase{"NoStatusLine", TextWithoutStatusLine(), 1, kNoValidResponse, ""},
        FramingCase{"NonHttpBanner", "SSH-2.0-OpenSSH_9.2p1 Debian-2+deb12u3\r\n", 1, kNoValidResponse, ""},
        FramingCase{"ChunkedWithLargerLength",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 50000\r\n\r\n" +
                        ChunkedBody(kBody20000, 3000),
                    0, nullptr, kBody20000},
        FramingCase{"LengthMinusOne", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\nConnection: close\r\n\r\n" + kBody20000,
                    1, kNoValidResponse, ""},
        FramingCase{"LengthBeyond64Bits",
                    "HTTP/1.1 200 OK\r\nContent-Length: 18446744073709561616\r\nConnection: close\r\n\r\n" +
                        kBody20000,
                    1, kNoValidResponse, ""},
        FramingCase{"TwoDifferentLengths",
                    "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nContent-Length: 200\r\nConnection: close\r\n\r\n" +
                        kBody200,
                    1, kNoValidResponse, ""},
        FramingCase{"TwoEqualLengths",
                    "HTTP/1.1 200 OK\r\nContent-Length: 200\r\nContent-Length: 200\r\nConnection: close\r\n\r\n" +
                        kBody200,
                    0, nullptr, kBody200}),
    [](const ::testing::TestParamInfo<FramingCase>& param) { return param.param.name; });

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

// Redirects: followed and shown in the status line, ten hops at most, an endless loop
// refused without another request. The DLL loaded by name, the scripted server on
// 127.0.0.1. (That https is never redirected to plain http is a case of the TLS test,
// https/https_download_test.cpp, which needs its own server.)
//
// A row whose call is still running after the hang cap fails and ends its test process
// (stuck_call.h).
//
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_expect.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace {

using std::chrono::milliseconds;

// The eleventh redirect: ERROR_HTTP_REDIRECT_FAILED.
const char kRedirectLimitFailure[] =
    "The server redirected the download too often, or to an address that cannot be downloaded, Error:12156";

TEST(DownloadUrl, RedirectIsFollowedAndShown)
{
    CHttpTestServer server;
    const std::string body = PatternBody(20000);
    server.On("/old", ServeRedirect(server.Url("/new")));
    server.On("/new", ServeBody(body));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    CDownloadRun run(server.Url("/old"), dest);
    EXPECT_EQ(run.Result(), 0);
    EXPECT_TRUE(run.Saw(kStatusLine, "Redirecting to " + server.Url("/new")));
    EXPECT_EQ(ReadWholeFile(dest), body);
}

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

// ---- Long addresses ------------------------------------------------------------------

// The longest address a download asks for, in bytes.
const char kRedirectTooLong[] =
    "The server redirected the download to an address longer than 2048 bytes, the longest that can be downloaded";
const char kUrlTooLong[] = "The address is longer than 2048 bytes, the longest that can be downloaded";

struct LongAddressCase {
    const char* name;
    bool silent;             // /silent: no dialog, no box; the error text alone tells
    std::size_t start;       // the start URL's length in bytes
    std::size_t location;    // the Location its answer sends, in bytes; 0: the answer is the file
    const char* failure;     // the box, or under /silent the error text
};

void PrintTo(const LongAddressCase& c, std::ostream* out)
{
    *out << c.name;
}

// A path that makes the server's URL `length` bytes long.
std::string PathOfLength(const CHttpTestServer& server, const std::string& start, std::size_t length, char filler)
{
    return start + std::string(length - server.Url(start).size(), filler);
}

class LongAddress : public ::testing::TestWithParam<LongAddressCase> {};

// No address length can take the call down: one beyond the limit fails at once with a text
// that names the limit, before the client library is handed it. A start address beyond it
// is refused as one that is no URL: before any request, without a box.
TEST_P(LongAddress, FailsCleanlyNamingTheLimit)
{
    const LongAddressCase& c = GetParam();
    CHttpTestServer server;
    const std::string start = PathOfLength(server, "/from/", c.start, 'a');
    if (c.location != 0) {
        const std::string target = PathOfLength(server, "/to/", c.location, 'b');
        server.On(start, ServeRedirect(server.Url(target)));
        server.On(target, ServeBody(PatternBody(100)));
    } else {
        server.On(start, ServeBody(PatternBody(100)));
    }
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    HostCall call;
    call.extended = true;
    call.options = c.silent ? "/silent" : "";

    const Clock::time_point started = Clock::now();
    CDownloadRun run(server.Url(start), dest, call);
    AwaitReturn(run, started, HangCap(),
                [&] { return std::to_string(server.Requests().size()) + " requests; " + FileState(dest); });
    const std::size_t requests = server.Requests().size();
    PrintFigures("returned after " + std::to_string(MsSince(started)) + " ms, result " + std::to_string(run.Result()) +
                 ", " + std::to_string(requests) + " requests, " + FileState(dest) + ", " + BoxTexts(run.Boxes()) +
                 ", error text \"" + AsciiOf(run.ErrorText()) + "\"");

    const bool startRefused = c.start > 2048;
    EXPECT_EQ(run.Result(), 1);
    EXPECT_EQ(run.ErrorText(), WideFromAscii(c.failure));
    if (c.silent || startRefused) {
        EXPECT_TRUE(run.Boxes().empty()) << BoxTexts(run.Boxes());
    } else {
        ExpectOneBox(run.Boxes(), c.failure, kDialogTitle);
    }
    EXPECT_EQ(requests, startRefused ? 0u : 1u);
    EXPECT_FALSE(FileExists(dest)) << FileState(dest);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, LongAddress,
    ::testing::Values(LongAddressCase{"LongStartLongRedirect", false, 5000, 2100, kUrlTooLong},
                      LongAddressCase{"LongStartLongRedirectSilent", true, 5000, 2100, kUrlTooLong},
                      LongAddressCase{"RedirectPastTheLimit", false, 100, 2100, kRedirectTooLong},
                      LongAddressCase{"RedirectPastTheLimitSilent", true, 100, 2100, kRedirectTooLong},
                      LongAddressCase{"RedirectOneBytePast", true, 100, 2049, kRedirectTooLong},
                      LongAddressCase{"StartOneBytePast", false, 2049, 0, kUrlTooLong},
                      LongAddressCase{"StartOneBytePastSilent", true, 2049, 0, kUrlTooLong}),
    [](const ::testing::TestParamInfo<LongAddressCase>& param) { return param.param.name; });

} // namespace

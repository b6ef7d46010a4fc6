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

} // namespace

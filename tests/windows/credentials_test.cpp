// The credentials prompt of GetFileFromURL: a server (401) or a proxy (407) asks, the
// person answers, answers wrong and is asked again, or declines. The DLL loaded by name,
// the scripted server on 127.0.0.1 (as the server, or as the proxy the prefix's Internet
// settings name).
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_expect.h"
#include "proxy_setting.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What the person types into the prompt; a null user declines it.
struct Answer {
    const char* user;
    const char* password;
};

struct CredentialsCase {
    const char* name;
    bool proxy;                  // 407 from the proxy, else 401 from the server
    std::vector<Answer> answers; // in order; the last one ends the prompting
    int result;
};

void PrintTo(const CredentialsCase& c, std::ostream* out)
{
    *out << c.name;
}

const char kServerLogin[] = "setup:s3cret";
const char kProxyLogin[] = "staff:proxypw";

class DownloadCredentials : public ::testing::TestWithParam<CredentialsCase> {};

TEST_P(DownloadCredentials, AreAskedForAndSentOrTheDownloadFails)
{
    const CredentialsCase& c = GetParam();
    const std::string body = c.proxy ? "through the proxy" : "the protected file";
    CHttpTestServer server;
    server.On("/file", c.proxy ? ServeAfterCredentials(407, kProxyLogin, body)
                               : ServeAfterCredentials(401, kServerLogin, body));
    std::unique_ptr<CProxySetting> setting;
    if (c.proxy) {
        setting = std::make_unique<CProxySetting>("127.0.0.1:" + std::to_string(server.Port()));
    }
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    CDownloadRun run(c.proxy ? "http://files.example/file" : server.Url("/file"), dest);
    for (const Answer& answer : c.answers) {
        if (answer.user == nullptr) {
            ASSERT_TRUE(run.DeclineCredentials());
        } else {
            ASSERT_TRUE(run.AnswerCredentials(answer.user, answer.password)) << answer.password;
        }
    }
    EXPECT_EQ(run.Result(), c.result);
    if (c.result != 0) {
        ExpectOneBox(run.Boxes(), kNoValidHttpResponse);
        EXPECT_FALSE(FileExists(dest));
        return;
    }
    EXPECT_EQ(ReadWholeFile(dest), body);
    EXPECT_TRUE(run.Boxes().empty()) << BoxTexts(run.Boxes());
    const std::vector<HttpRequest> requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    const char* field = c.proxy ? "Proxy-Authorization" : "Authorization";
    EXPECT_EQ(requests.front().Header(field), "");
    EXPECT_EQ(requests.back().Header(field), "Basic " + Base64(c.proxy ? kProxyLogin : kServerLogin));
    if (c.proxy) {
        // The proxy is asked for the absolute URL (the client may add the default port).
        EXPECT_EQ(requests.front().target.rfind("http://files.example", 0), 0u) << requests.front().target;
        EXPECT_EQ(requests.front().path, "/file");
    }
}

// The proxy row changes settings that every process of the prefix shares: ctest runs the
// rows named *Proxy* alone.
INSTANTIATE_TEST_SUITE_P(
    Prompts, DownloadCredentials,
    ::testing::Values(CredentialsCase{"ServerLoginThenTheFile", false, {{"setup", "s3cret"}}, 0},
                      CredentialsCase{"WrongLoginAsksAgain", false, {{"setup", "wrong"}, {"setup", "s3cret"}}, 0},
                      CredentialsCase{"DeclinedLoginIsAFailure", false, {{nullptr, nullptr}}, 1},
                      CredentialsCase{"ProxyLoginThenTheFile", true, {{"staff", "proxypw"}}, 0}),
    [](const ::testing::TestParamInfo<CredentialsCase>& param) { return std::string(param.param.name); });

// ---- Challenges whose body never ends ---------------------------------------------------

using std::chrono::milliseconds;

// A challenge (401 or 407) that announces a body of a gigabyte and sends it for as long as
// the client reads it.
HttpHandler ServeEndlessChallenge(int status)
{
    return [status](CHttpExchange& exchange) {
        const bool proxy = status == 407;
        std::string head = "HTTP/1.1 " + std::to_string(status) + (proxy ? " Proxy Authentication Required\r\n"
                                                                          : " Unauthorized\r\n");
        head += proxy ? "Proxy-Authenticate: Basic realm=\"proxy\"\r\n" : "WWW-Authenticate: Basic realm=\"files\"\r\n";
        head += "Content-Length: 1000000000\r\n\r\n";
        if (!exchange.Send(head)) {
            return;
        }
        const std::string block(16000, 'x');
        // Stops when the client or the server's shutdown closes the connection.
        while (exchange.Send(block)) {
        }
        exchange.CloseAfter();
    };
}

struct EndlessChallengeCase {
    const char* name;
    int status;
    bool silent; // /silent: nobody to ask, so the body is never read
    const char* errorText; // the extended call names the server's answer
};

void PrintTo(const EndlessChallengeCase& c, std::ostream* out)
{
    *out << c.name;
}

// The silence limit the dialog rows ask for; a challenge body is read no longer than this.
const milliseconds kDrainLimit{2000};
const milliseconds kDrainSlack{3000};

class EndlessChallenge : public ::testing::TestWithParam<EndlessChallengeCase> {};

// A challenge never holds the call: under /silent it fails at once, unread; with a dialog
// its body is read for the silence limit at most, and then the download fails as for any
// refused status, without a prompt.
TEST_P(EndlessChallenge, EndsTheCallWithinTheLimit)
{
    const EndlessChallengeCase& c = GetParam();
    CHttpTestServer server;
    server.On("/file", ServeEndlessChallenge(c.status));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    HostCall call;
    call.extended = true;
    call.options = c.silent ? "/silent /timeout=30" : "/timeout=2";

    const Clock::time_point started = Clock::now();
    CDownloadRun run(server.Url("/file"), dest, call);
    AwaitReturn(run, started, HangCap(), [&] { return FileState(dest); });
    const long long returnedAfter = MsSince(started);
    PrintFigures("returned after " + std::to_string(returnedAfter) + " ms, result " + std::to_string(run.Result()) +
                 ", " + FileState(dest) + ", " + BoxTexts(run.Boxes()) + ", error text \"" +
                 AsciiOf(run.ErrorText()) + "\"");

    EXPECT_EQ(run.Result(), 1);
    EXPECT_EQ(run.ErrorText(), WideFromAscii(c.errorText));
    if (c.silent) {
        // Far less than the 30 s of silence the call would allow.
        EXPECT_LE(milliseconds(returnedAfter), kDrainSlack);
        EXPECT_TRUE(run.Boxes().empty()) << BoxTexts(run.Boxes());
        EXPECT_FALSE(run.DialogShown());
    } else {
        EXPECT_LE(milliseconds(returnedAfter), kDrainLimit + kDrainSlack);
        ExpectOneBox(run.Boxes(), c.errorText, kDialogTitle);
    }
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_FALSE(FileExists(dest)) << FileState(dest);
}

INSTANTIATE_TEST_SUITE_P(
    Challenges, EndlessChallenge,
    ::testing::Values(EndlessChallengeCase{"ServerSilent", 401, true, "The server answered 401 Unauthorized"},
                      EndlessChallengeCase{"Status407Silent", 407, true,
                                           "The server answered 407 Proxy Authentication Required"},
                      EndlessChallengeCase{"ServerWithDialog", 401, false, "The server answered 401 Unauthorized"}),
    [](const ::testing::TestParamInfo<EndlessChallengeCase>& param) { return std::string(param.param.name); });

} // namespace

// The author's request headers (/header="Name: value") of the extended download: on every
// request to an address the author gave (the first, after a redirect on the same server, a
// retry that asks for the rest, a mirror, a request sent again with credentials, in both
// character sets and with the dialog), and on none that a redirect sends to another server.
// A header that would break the request, or that the download sets itself, stops the call
// before any request, with a text that never shows a value. Through the DLL loaded by name
// against the scripted server on 127.0.0.1, which records the head of every request.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_expect.h"
#include "download_run.h"
#include "extended_call.h"
#include "scratch_folder.h"
#include "wide_text.h"
#include "window_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Two headers as an author writes them in an extended call's text, and what the server
// must see of them.
const char kToken[] = "Bearer s3cret-T0ken";
const char kKey[] = "k3y value";
const std::string kHeaderOptions =
    std::string("/header=\"Authorization: ") + kToken + "\" /header=\"X-Api-Key:  " + kKey + " \"";

// Whether the request carries both headers, exactly; and none of them when it should not.
void ExpectHeaders(const HttpRequest& request, bool carries, const std::string& where)
{
    if (carries) {
        EXPECT_EQ(request.Header("Authorization"), kToken) << where;
        EXPECT_EQ(request.Header("X-Api-Key"), kKey) << where;
    } else {
        EXPECT_FALSE(request.HasHeader("Authorization")) << where;
        EXPECT_FALSE(request.HasHeader("X-Api-Key")) << where;
    }
}

std::string Paths(const std::vector<HttpRequest>& requests)
{
    std::string paths;
    for (const HttpRequest& request : requests) {
        paths += (paths.empty() ? "" : " ") + request.path;
    }
    return paths;
}

// One extended download on this thread, through the A or the W call, and its error text.
ExCall Download(bool wide, const std::string& url, const std::string& dest, const std::string& options)
{
    if (!wide) {
        return DownloadEx(url, dest, options);
    }
    CLoadedDll dll;
    ExCall call;
    if (!dll.Loaded()) {
        ADD_FAILURE() << "installhelper.dll cannot be loaded";
        return call;
    }
    call.result = dll.GetFileFromURLExW()(WideFromAscii(url).c_str(), WideFromAnsi(dest).c_str(),
                                          WideFromAscii(options).c_str());
    call.errorText = Utf8FromWide(dll.LastErrorText());
    return call;
}

const std::string kBody = PatternBody(20000);

// The file cut short in its first answer (the whole head, half the body, then the close);
// a request for the rest with the same validator gets exactly that rest.
HttpHandler ServeCutThenRest()
{
    auto answers = std::make_shared<std::atomic<int>>(0);
    return [answers](CHttpExchange& exchange) {
        const std::string range = exchange.Request().Header("Range");
        const std::string length = std::to_string(kBody.size());
        if (answers->fetch_add(1) == 0 || range.rfind("bytes=", 0) != 0) {
            exchange.Send("HTTP/1.1 200 OK\r\nContent-Length: " + length +
                          "\r\nETag: \"v1\"\r\nAccept-Ranges: bytes\r\n\r\n" + kBody.substr(0, kBody.size() / 2));
            exchange.CloseAfter();
            return;
        }
        const std::size_t from = std::stoul(range.substr(6));
        exchange.Respond(206, "Partial Content",
                         {"ETag: \"v1\"", "Content-Range: bytes " + std::to_string(from) + "-" +
                                              std::to_string(kBody.size() - 1) + "/" + length},
                         kBody.substr(from));
    };
}

// ---- Where the headers go --------------------------------------------------------------

struct RouteCase {
    const char* label;
    const char* path;    // the URL's path on the server
    std::string options; // beyond /silent and the headers; {URL} is the server's /file
    std::vector<bool> carries; // for each request in order
    bool range;                // the last request asks for the rest
};

void PrintTo(const RouteCase& c, std::ostream* out)
{
    *out << c.label;
}

class HeaderRoute : public ::testing::TestWithParam<RouteCase> {};

TEST_P(HeaderRoute, GoesWithEveryRequestToTheAddressGiven)
{
    const RouteCase& c = GetParam();
    CHttpTestServer server;
    const std::string other = "http://localhost:" + std::to_string(server.Port());
    server.On("/file", ServeBody(kBody));
    server.On("/moved", ServeRedirect(server.Url("/file")));
    server.On("/away", ServeRedirect(other + "/file"));
    server.On("/there-and-back", ServeRedirect(other + "/back"));
    server.On("/back", ServeRedirect(server.Url("/file")));
    server.On("/cut", ServeCutThenRest());
    server.On("/missing", ServeStatus(404, "Not Found"));
    std::string options = c.options;
    const std::size_t mark = options.find("{URL}");
    if (mark != std::string::npos) {
        options.replace(mark, 5, server.Url("/file"));
    }
    for (const bool wide : {false, true}) {
        CScratchFolder scratch;
        const std::string dest = scratch.Path("file.bin");
        const std::size_t before = server.Requests().size();

        const ExCall call = Download(wide, server.Url(c.path), dest, "/silent " + kHeaderOptions + " " + options);

        const std::string family = wide ? "W" : "A";
        EXPECT_EQ(call.result, 0) << family << ": " << call.errorText;
        EXPECT_TRUE(ReadWholeFile(dest) == kBody) << family << ": " << FileState(dest);
        const std::vector<HttpRequest> all = server.Requests();
        const std::vector<HttpRequest> requests(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        ASSERT_EQ(requests.size(), c.carries.size()) << family << ": " << Paths(requests);
        for (std::size_t i = 0; i < requests.size(); ++i) {
            ExpectHeaders(requests[i], c.carries[i], family + " request " + std::to_string(i) + " " + requests[i].path);
        }
        EXPECT_EQ(requests.back().HasHeader("Range"), c.range) << family;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, HeaderRoute,
    ::testing::Values(RouteCase{"FirstRequest", "/file", "", {true}, false},
                      RouteCase{"RedirectOnTheSameServer", "/moved", "", {true, true}, false},
                      // localhost is another host than 127.0.0.1, so another origin.
                      RouteCase{"RedirectToAnotherServer", "/away", "", {true, false}, false},
                      RouteCase{"RedirectElsewhereAndBack", "/there-and-back", "", {true, false, true}, false},
                      RouteCase{"RetryForTheRest", "/cut", "/retries=1", {true, true}, true},
                      RouteCase{"Mirror", "/missing", "/mirror={URL}", {true, true}, false}),
    [](const ::testing::TestParamInfo<RouteCase>& param) { return std::string(param.param.label); });

// With the dialog, a challenge answered in the credentials prompt: the request sent again
// carries the author's header beside the credentials.
TEST(HeaderWithDialog, GoesAgainWithTheCredentials)
{
    CHttpTestServer server;
    server.On("/file", ServeAfterCredentials(401, "setup:pa55", kBody));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    HostCall host;
    host.extended = true;
    host.options = std::string("/header=\"X-Api-Key: ") + kKey + "\"";

    CDownloadRun run(server.Url("/file"), dest, host);
    ASSERT_TRUE(run.AnswerCredentials("setup", "pa55"));
    EXPECT_EQ(run.Result(), 0) << Utf8FromWide(run.ErrorText());
    EXPECT_TRUE(run.DialogShown());
    EXPECT_TRUE(ReadWholeFile(dest) == kBody) << FileState(dest);
    const std::vector<HttpRequest> requests = server.Requests();
    // The client may ask once more before it sends the credentials; every request carries
    // the header, and the last one the credentials too.
    ASSERT_GE(requests.size(), 2u) << Paths(requests);
    for (const HttpRequest& request : requests) {
        EXPECT_EQ(request.Header("X-Api-Key"), kKey);
    }
    EXPECT_FALSE(requests.front().HasHeader("Authorization"));
    EXPECT_EQ(requests.back().Header("Authorization"), "Basic " + Base64("setup:pa55"));
}

// ---- Headers that stop the call ----------------------------------------------------------

struct RefusalCase {
    const char* label;
    std::string options;
    std::string errorText;
};

void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.label;
}

const char kNotPrintable[] = "A /header option holds a control character (a line break, a NUL) or one beyond ASCII";

std::string ManyHeaders(int count)
{
    std::string options;
    for (int i = 0; i < count; ++i) {
        options += " /header=\"X-Number-" + std::to_string(i) + ": s3cret\"";
    }
    return options;
}

// The options as UTF-16, each byte a Latin-1 character (the A call gets them in the ANSI
// code page, which holds those the rows use).
std::wstring Latin1(const std::string& text)
{
    std::wstring wide;
    for (const char c : text) {
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    return wide;
}

class HeaderRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Before any request, with the dialog asked for or not: no window, no request, no file, and
// the text, which never holds the secret.
TEST_P(HeaderRefusal, StopsTheCallBeforeAnyRequest)
{
    const RefusalCase& c = GetParam();
    CHttpTestServer server;
    server.On("/file", ServeBody("never"));
    for (const bool wide : {false, true}) {
        for (const char* silent : {"/silent ", ""}) {
            CScratchFolder scratch;
            const std::string dest = scratch.Path("file.bin");
            std::wstring errorText;
            CWindowLog windows;
            CDownloadRun run(CallOf({wide, server.Url("/file"), WideFromAnsi(dest), Latin1(silent + c.options)},
                                    errorText));
            EXPECT_EQ(run.Result(), 1);
            const std::vector<SeenWindow> seen = windows.Stop();

            const std::string where = std::string(wide ? "W " : "A ") + silent;
            EXPECT_EQ(Utf8FromWide(errorText), c.errorText) << where;
            EXPECT_EQ(Utf8FromWide(errorText).find("s3cret"), std::string::npos) << where;
            EXPECT_TRUE(seen.empty()) << where << DescribeWindows(seen);
            EXPECT_TRUE(server.Requests().empty()) << where;
            EXPECT_FALSE(FileExists(dest)) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Headers, HeaderRefusal,
    ::testing::Values(
        RefusalCase{"CrLf", "/header=\"X-Token: s3cret\r\nHost: evil.example\"",
                    kNotPrintable},
        RefusalCase{"Lf", "/header=\"X-Token: s3cret\nX-Other: 1\"",
                    kNotPrintable},
        RefusalCase{"Tab", "/header=\"X-Token: s3cret\tx\"",
                    kNotPrintable},
        RefusalCase{"BeyondAscii", "/header=\"X-Token: s3cret\xE9\"", kNotPrintable},
        RefusalCase{"NoColon", "/header=\"Bearer s3cret\"", "A /header option is not a header written Name: value"},
        RefusalCase{"NoValue", "/header=X-Token:", "A /header option is not a header written Name: value"},
        RefusalCase{"BlankInTheName", "/header=\"X Token: s3cret\"",
                    "A /header option is not a header written Name: value"},
        RefusalCase{"Host", "/header=\"Host: s3cret.example\"", "The header Host is one that the download sets itself"},
        RefusalCase{"RangeInLowerCase", "/header=\"range: bytes=0-\"",
                    "The header range is one that the download sets itself"},
        RefusalCase{"IfRange", "/header=\"If-Range: s3cret\"",
                    "The header If-Range is one that the download sets itself"},
        RefusalCase{"ContentLength", "/header=\"CONTENT-LENGTH: 0\"",
                    "The header CONTENT-LENGTH is one that the download sets itself"},
        RefusalCase{"TransferEncoding", "/header=\"Transfer-Encoding: chunked\"",
                    "The header Transfer-Encoding is one that the download sets itself"},
        RefusalCase{"Connection", "/header=\"Connection: close\"",
                    "The header Connection is one that the download sets itself"},
        RefusalCase{"UserAgent", "/header=\"User-Agent: s3cret\"",
                    "The header User-Agent is one that the download sets itself"},
        RefusalCase{"SameNameTwice", "/header=\"X-Token: s3cret\" /header=\"x-token: s3cret\"",
                    "The header x-token is given twice"},
        RefusalCase{"SeventeenHeaders", ManyHeaders(17), "The option /header is given more than 16 times"},
        RefusalCase{"UnclosedQuote", "/header=\"X-Token: s3cret",
                    "The option /header=\"X-Token: ... has a value that it does not take"},
        RefusalCase{"Empty", "/header=", "The option /header=... has a value that it does not take"}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.label); });

// A header with a character that the ANSI code page cannot hold stops the wide call too,
// and its text does not show the value either.
TEST(HeaderBeyondTheCodePage, StopsTheWideCallWithoutShowingTheValue)
{
    ASSERT_TRUE(OutsideAnsiCodePage(L'\u0416'));
    CHttpTestServer server;
    server.On("/file", ServeBody("never"));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    std::wstring errorText;
    const std::wstring options = L"/silent /header=\"X-Token: s3cret\u0416\"";
    CDownloadRun run(CallOf({true, server.Url("/file"), WideFromAnsi(dest), options}, errorText));
    EXPECT_EQ(run.Result(), 1);
    EXPECT_FALSE(errorText.empty());
    EXPECT_EQ(errorText.find(L"s3cret"), std::wstring::npos) << Utf8FromWide(errorText);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(FileExists(dest));
}

// Sixteen headers are taken, each on the request.
TEST(HeaderLimit, SixteenGoOnTheRequest)
{
    CHttpTestServer server;
    server.On("/file", ServeBody(kBody));
    CScratchFolder scratch;
    const ExCall call = DownloadEx(server.Url("/file"), scratch.Path("file.bin"), "/silent" + ManyHeaders(16));
    EXPECT_EQ(call.result, 0) << call.errorText;
    const std::vector<HttpRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(requests[0].Header("X-Number-" + std::to_string(i)), "s3cret") << i;
    }
}

} // namespace

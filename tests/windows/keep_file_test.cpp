// The extended download never destroys the file it was to replace: it writes beside the
// destination into a file nobody else can open, and only a complete, checked file takes the
// destination's place. Every failure kind, and Cancel at any moment, leaves an existing
// destination byte for byte as it was and nothing else in its folder. Mirrors (/mirror)
// are tried in order, each started anew. Through the DLL loaded by name against a scripted
// server on 127.0.0.1.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "child_process.h"
#include "download_expect.h"
#include "download_run.h"
#include "extended_call.h"
#include "proxy_setting.h"
#include "scratch_folder.h"
#include "stuck_call.h"
#include "unique_handle_core.h"
#include "wide_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Runs downloads against a server scripted per path, then checks what is left on disk. A test
// registers its handlers, puts a known file at the destination in a scratch folder, makes the call
// and compares the result (0 for success, 1 for failure or cancellation), the error text, the
// destination's bytes and the names in its folder. DownloadEx serves the tests that need only the
// outcome, CDownloadRun those that act while the call is still going on. The failure kinds share
// one parameterised test fed by a table of cases. This list is what the folder must hold at the
// end.
const std::vector<std::string> kOnlyTheDestination = {"file.bin"};

// The good file at the destination before each call.
std::string GoodFile()
{
    return "version 1 of the file\r\n" + PatternBody(6000);
}

// A 200 that announces `body`'s length and ends after `sent` bytes of it.
HttpHandler ServeCut(const std::string& body, std::size_t sent)
{
    // The body is captured by value because the handler runs after this function has returned. It
    // ignores any Range header and starts from the first byte again, so a retry is cut at the same
    // place.
    return [body, sent](CHttpExchange& exchange) {
        // The full length is announced, so a body of 299989 bytes with `sent` at 150000 ends early
        // for the client. The ETag and Accept-Ranges headers offer a continuation by range, which
        // makes a retry or a mirror after the break a real test of what is asked for next.
        exchange.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\nETag: \"v1\"\r\nAccept-Ranges: bytes\r\n\r\n" + body.substr(0, sent));
        exchange.CloseAfter();
    };
}

// A handle that reads the file and lets others read and write it, but not delete it, as a
// virus scanner or an indexer might hold it.
class CReader {
public:
    // Leaving out FILE_SHARE_DELETE is the point: while this handle is open, Windows refuses to
    // delete or rename the file, or to put another in its place, though reading and writing still
    // work.
    explicit CReader(const std::string& path)
        : m_handle(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~CReader()
    {
        if (m_handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(m_handle);
        }
    }
    // A copy would close the same handle a second time.
    CReader(const CReader&) = delete;
    CReader& operator=(const CReader&) = delete;
    bool Open() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

struct FailureCase {
    // Also becomes part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Sets up the server for "/file" and answers the URL and options of the call.
    std::function<std::string(CHttpTestServer& server, std::string& options)> setUp;
    // The start is enough where the rest varies, such as a hash or a system error code.
    std::string errorText; // the error text, or its start when it ends in "..."
    bool heldByReader = false;
    bool readOnly = false;
};

// GoogleTest finds this by argument type and prints the name, where it would otherwise dump the
// bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

bool TextMatches(const std::string& text, const std::string& expected)
{
    const std::string dots = "...";
    // An expected "Error:..." is compared up to and including the colon. A text shorter than that
    // start does not match, and an expected text of just "..." is taken literally, because it must
    // be longer than the dots to count as a start.
    if (expected.size() > dots.size() && expected.compare(expected.size() - dots.size(), dots.size(), dots) == 0) {
        return text.compare(0, expected.size() - dots.size(), expected, 0, expected.size() - dots.size()) == 0;
    }
    return text == expected;
}

class FailedDownload : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedDownload, LeavesTheDestinationAsItWasAndNothingBesideIt)
{
    const FailureCase& c = GetParam();
    CHttpTestServer server;
    // Each case begins with /silent; setUp may append more options to this string, so it has to
    // run before the call is made.
    std::string options = "/silent";
    const std::string url = c.setUp(server, options);
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    WriteWholeFile(dest, GoodFile());
    if (c.readOnly) {
        // Set after the good file is written, since a read-only file cannot be opened for writing.
        // The attribute is cleared at the end of the test because Windows also refuses to delete
        // such a file.
        ASSERT_TRUE(::SetFileAttributesA(dest.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    {
        CReader reader(dest);
        ASSERT_TRUE(!c.heldByReader || reader.Open());
        const ExCall call = DownloadEx(url, dest, options);
        EXPECT_EQ(call.result, 1);
        EXPECT_TRUE(TextMatches(call.errorText, c.errorText)) << call.errorText;
        std::printf("    %s: %.2f s, \"%s\"\n", c.name, call.seconds, call.errorText.c_str());
    }
    // Compared inside EXPECT_TRUE so that a failure prints the size rather than two bodies of
    // thousands of bytes.
    EXPECT_TRUE(ReadWholeFile(dest) == GoodFile()) << FileSizeOf(dest) << " bytes at the destination";
    EXPECT_EQ(NamesBeside(dest), kOnlyTheDestination);
    ::SetFileAttributesA(dest.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Dropping 11 bytes shifts the content against PatternBody(300000), which the mirror tests serve
// as the wrong file: the same offset in the two holds a different place of the pattern.
const std::string kNewFile = PatternBody(300000).substr(11);

// Registers the handler and gives back its URL in one step, so that a case's setUp can be a single
// return statement.
std::string OnFile(CHttpTestServer& server, HttpHandler handler)
{
    server.On("/file", std::move(handler));
    return server.Url("/file");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FailedDownload,
    ::testing::Values(
        FailureCase{"NotFound", [](CHttpTestServer& s, std::string&) { return s.Url("/missing"); },
                    "The server answered 404 Not Found"},
        FailureCase{"ServerError",
                    [](CHttpTestServer& s, std::string&) { return OnFile(s, ServeStatus(500, "Internal Server Error")); },
                    "The server answered 500 Internal Server Error"},
        FailureCase{"RefusedConnection",
                    [](CHttpTestServer&, std::string&) {
                        return "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/file";
                    },
                    "An error occurred connecting to the server, Error:12029"},
        FailureCase{"WrongHash",
                    [](CHttpTestServer& s, std::string& options) {
                        options += " /sha256=" + Sha256Of("another file");
                        return OnFile(s, ServeBody(kNewFile));
                    },
                    "The downloaded file does not match: its SHA-256 should be ..."},
        FailureCase{"CutBody", [](CHttpTestServer& s, std::string&) { return OnFile(s, ServeCut(kNewFile, 150000)); },
                    "An error occurred while downloading the file, Error:12030"},
        FailureCase{"CutBodyEveryRetry",
                    [](CHttpTestServer& s, std::string& options) {
                        options += " /retries=1";
                        return OnFile(s, ServeCut(kNewFile, 150000));
                    },
                    "An error occurred while downloading the file, Error:12030"},
        FailureCase{"ChunksCutInsideAChunkEveryRetry",
                    [](CHttpTestServer& s, std::string& options) {
                        options += " /retries=2";
                        return OnFile(s, ServeCutChunked(kNewFile, 4000, 5000));
                    },
                    "An error occurred while downloading the file, Error:12030"},
        FailureCase{"ChunksCutOnAChunkBoundaryEveryRetry",
                    [](CHttpTestServer& s, std::string& options) {
                        options += " /retries=2";
                        return OnFile(s, ServeCutChunked(kNewFile, 4000, 4000));
                    },
                    "An error occurred while downloading the file, Error:12030"},
        FailureCase{"FourDigitStatus",
                    [](CHttpTestServer& s, std::string&) {
                        return OnFile(s, ServeRaw("HTTP/1.1 4010 Not Found\r\nContent-Length: 0\r\n\r\n"));
                    },
                    "Failed to receive a valid response from the server"},
        FailureCase{"SilenceWithTimeout",
                    [](CHttpTestServer& s, std::string& options) {
                        static CGate never;
                        options += " /timeout=1";
                        return OnFile(s, ServeWhenOpen(kNewFile, never));
                    },
                    "An error occurred while downloading the file, Error:12002"},
        FailureCase{"BadFraming",
                    [](CHttpTestServer& s, std::string&) {
                        return OnFile(s, ServeRaw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nContent-Length: 20\r\n\r\n"
                                                  "0123456789"));
                    },
                    "Failed to receive a valid response from the server"},
        FailureCase{"RedirectLoop", [](CHttpTestServer& s, std::string&) { return OnFile(s, ServeRedirect("/file")); },
                    "The server redirected the download too often, or to an address that cannot be downloaded, "
                    "Error:12156"},
        FailureCase{"ChallengeUnderSilent",
                    [](CHttpTestServer& s, std::string&) {
                        return OnFile(s, ServeAfterCredentials(401, "setup:s3cret", kNewFile));
                    },
                    "The server answered 401 Unauthorized"},
        FailureCase{"ReadOnlyDestination",
                    [](CHttpTestServer& s, std::string&) { return OnFile(s, ServeBody(kNewFile)); },
                    "An error occured while opening the file to be downloaded, Error:5", false, true},
        FailureCase{"WrongHashWhileAReaderHoldsTheDestination",
                    [](CHttpTestServer& s, std::string& options) {
                        options += " /sha256=" + Sha256Of("another file");
                        return OnFile(s, ServeBody(kNewFile));
                    },
                    "The downloaded file does not match: its SHA-256 should be ...", true},
        FailureCase{"CutBodyWhileAReaderHoldsTheDestination",
                    [](CHttpTestServer& s, std::string&) { return OnFile(s, ServeCut(kNewFile, 150000)); },
                    "An error occurred while downloading the file, Error:12030", true},
        FailureCase{"CompleteFileWhileAReaderHoldsTheDestination",
                    [](CHttpTestServer& s, std::string&) { return OnFile(s, ServeBody(kNewFile)); },
                    "An error occured while opening the file to be downloaded, Error:...", true}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.name); });

TEST(KeptFile, ACompleteDownloadReplacesTheDestinationAndLeavesNothingBeside)
{
    CHttpTestServer server;
    server.On("/file", ServeBody(kNewFile));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    WriteWholeFile(dest, GoodFile());
    // The hash is that of the served file, so the check passes and the replacement goes ahead.
    const ExCall call = DownloadEx(server.Url("/file"), dest, "/silent /sha256=" + Sha256Of(kNewFile));
    EXPECT_EQ(call.result, 0) << call.errorText;
    EXPECT_TRUE(ReadWholeFile(dest) == kNewFile);
    EXPECT_EQ(NamesBeside(dest), kOnlyTheDestination);
}

TEST(KeptFile, ADestinationThatIsTheFileAlreadyIsDoneWithoutARequest)
{
    CHttpTestServer server;
    server.On("/file", ServeBody(kNewFile));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    WriteWholeFile(dest, GoodFile());
    // The hash is that of the file already on disk, while the server offers a different one. A
    // needless download would therefore show up twice, in the request list and in the result.
    const ExCall call = DownloadEx(server.Url("/file"), dest, "/silent /sha256=" + Sha256Of(GoodFile()));
    EXPECT_EQ(call.result, 0) << call.errorText;
    EXPECT_EQ(call.errorText, "");
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(ReadWholeFile(dest) == GoodFile());
    EXPECT_EQ(NamesBeside(dest), kOnlyTheDestination);
}

// While the body comes, nobody can open the file being written; Cancel in the body, or in
// the wait between two tries, leaves the destination and nothing else.
TEST(KeptFile, CancelInTheBodyLeavesTheDestinationAndNoOtherProcessCouldOpenTheFile)
{
    // Declared before the server and so destroyed after it, because a handler may still be waiting
    // on the gate.
    CGate gate;
    CHttpTestServer server;
    server.On("/file", ServeInTwoParts(kNewFile, 200000, gate));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    WriteWholeFile(dest, GoodFile());
    CDownloadRun run(server.Url("/file"), dest, HostCall{true, "", false});
    // 196608 is three blocks of 64 KiB, the whole blocks within the 200000 bytes sent, so the wait
    // does not depend on the last 3392 being written yet. The good file, at about 6000 bytes,
    // cannot satisfy it.
    ASSERT_TRUE(run.WaitUntil([&] { return LargestFileBeside(dest) >= 196608; }, "the first part on disk"));
    std::vector<std::string> names = NamesBeside(dest);
    ASSERT_EQ(names.size(), 2u);
    // The folder holds two names in no assumed order; the one that is not the destination is the
    // file being written.
    const std::string own = scratch.Path(names[0] == "file.bin" ? names[1] : names[0]);
    // This open allows every kind of sharing, so a refusal can only come from the sharing mode of
    // the handle that is writing. Windows applies that mode per handle, not per process, so trying
    // from the test's own process shows what another would meet.
    HANDLE other = ::CreateFileA(own.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Read at once, before another call can overwrite it.
    const DWORD openError = ::GetLastError();
    EXPECT_EQ(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(openError, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    if (other != INVALID_HANDLE_VALUE) {
        ::CloseHandle(other);
    }
    EXPECT_TRUE(ReadWholeFile(dest) == GoodFile());
    run.ClickCancel();
    EXPECT_EQ(run.Result(), 1);
    // Opened only after the call has returned: Cancel has to work while the server is still
    // holding back the second part. Opening it then lets the handler finish.
    gate.Open();
    EXPECT_EQ(Utf8FromWide(run.ErrorText()), "The download was cancelled");
    EXPECT_TRUE(ReadWholeFile(dest) == GoodFile());
    EXPECT_EQ(NamesBeside(dest), kOnlyTheDestination);
}

TEST(KeptFile, CancelBetweenTwoTriesLeavesTheDestinationAndNothingBeside)
{
    CHttpTestServer server;
    server.On("/file", ServeCut(kNewFile, 150000));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    WriteWholeFile(dest, GoodFile());
    CDownloadRun run(server.Url("/file"), dest, HostCall{true, "/retries=3", false});
    // This text appears only after the first body has broken, which places the click inside the
    // pause before the second try.
    ASSERT_TRUE(run.WaitForText(kStatusLine, "The connection broke; trying again in 1 sec"));
    run.ClickCancel();
    EXPECT_EQ(run.Result(), 1);
    // The call was made without /silent, so this shows that a cancellation brings up no message
    // box of its own accord.
    EXPECT_TRUE(run.Boxes().empty());
    EXPECT_TRUE(ReadWholeFile(dest) == GoodFile());
    EXPECT_EQ(NamesBeside(dest), kOnlyTheDestination);
}

// ---- Mirrors ----

TEST(Mirrors, ARefusedURLAndAWrongHashGiveWayToTheGoodOne)
{
    CHttpTestServer server;
    server.On("/wrong", ServeBody(PatternBody(300000)));
    server.On("/good", ServeBody(kNewFile));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    WriteWholeFile(dest, GoodFile());
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/file";
    const ExCall call = DownloadEx(refused, dest,
                                   "/silent /retries=1 /sha256=" + Sha256Of(kNewFile) + " /mirror=" + server.Url("/wrong") +
                                       " /mirror=" + server.Url("/good"));
    EXPECT_EQ(call.result, 0) << call.errorText;
    EXPECT_TRUE(ReadWholeFile(dest) == kNewFile);
    EXPECT_EQ(NamesBeside(dest), kOnlyTheDestination);
    const std::vector<HttpRequest> requests = server.Requests();
    // The refused address never reaches this server. The wrong file is asked for once even with
    // /retries=1, so a hash mismatch moves on to the next URL instead of being tried again.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/wrong");
    EXPECT_EQ(requests[1].path, "/good");
}

// A URL whose body broke (a range could have continued it) is not continued from another:
// the next URL is asked for the whole file.
TEST(Mirrors, NeverMixBytesOfTwoURLs)
{
    CHttpTestServer server;
    // Cut after 100000 of 300000 bytes. Continuing at that offset from /good would join two
    // differently shifted patterns, and the comparison with kNewFile would fail.
    server.On("/cut", ServeCut(PatternBody(300000), 100000));
    server.On("/good", ServeBody(kNewFile));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    const ExCall call = DownloadEx(server.Url("/cut"), dest, "/silent /mirror=" + server.Url("/good"));
    EXPECT_EQ(call.result, 0) << call.errorText;
    EXPECT_TRUE(ReadWholeFile(dest) == kNewFile);
    const std::vector<HttpRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[1].HasHeader("Range"));
    EXPECT_EQ(NamesBeside(dest), kOnlyTheDestination);
}

// A body in chunks that the connection cut is a broken transfer of that URL, like any other.
TEST(Mirrors, TakeOverFromAURLWhoseChunksWereCut)
{
    CHttpTestServer server;
    server.On("/cut", ServeCutChunked(PatternBody(300000), 4000, 5000));
    server.On("/good", ServeBody(kNewFile));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    WriteWholeFile(dest, GoodFile());
    const ExCall call = DownloadEx(server.Url("/cut"), dest, "/silent /retries=1 /mirror=" + server.Url("/good"));
    EXPECT_EQ(call.result, 0) << call.errorText;
    EXPECT_TRUE(ReadWholeFile(dest) == kNewFile);
    const std::vector<HttpRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, "/cut");
    EXPECT_EQ(requests[1].path, "/cut");
    EXPECT_EQ(requests[2].path, "/good");
    EXPECT_EQ(NamesBeside(dest), kOnlyTheDestination);
}

TEST(Mirrors, WhenEveryURLFailsTheTextNamesEachWithItsFailure)
{
    CHttpTestServer server;
    server.On("/wrong", ServeBody(PatternBody(3000)));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    WriteWholeFile(dest, GoodFile());
    const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/file";
    const std::string hash = Sha256Of(kNewFile);
    const ExCall call = DownloadEx(refused, dest,
                                   "/silent /sha256=" + hash + " /mirror=" + server.Url("/missing") + " /mirror=" +
                                       server.Url("/wrong"));
    EXPECT_EQ(call.result, 1);
    // The failures stand in the order of the tries, each URL followed by its own text in brackets
    // and separated by semicolons. The whole text is compared, including the hash that was
    // actually found.
    EXPECT_EQ(call.errorText, "The download failed from every address: " + refused +
                                  " (An error occurred connecting to the server, Error:12029); " +
                                  server.Url("/missing") + " (The server answered 404 Not Found); " +
                                  server.Url("/wrong") + " (The downloaded file does not match: its SHA-256 should be " +
                                  hash + " but is " + Sha256Of(PatternBody(3000)) + ")");
    EXPECT_TRUE(ReadWholeFile(dest) == GoodFile());
    EXPECT_EQ(NamesBeside(dest), kOnlyTheDestination);
}

// A mirror that is no URL the request can carry stops the call before any request, and
// the text names it as a mirror.
TEST(Mirrors, ThatAreNoURLStopTheCallAtOnce)
{
    CHttpTestServer server;
    server.On("/file", ServeBody(kNewFile));
    const char* const mirrors[] = {":", "ftp://127.0.0.1/file", "file:///c:/windows/win.ini",
                                   "http://127.0.0.1/a\x01b"};
    for (const char* mirror : mirrors) {
        CScratchFolder scratch;
        const std::string dest = scratch.Path("file.bin");
        WriteWholeFile(dest, GoodFile());
        const ExCall call = DownloadEx(server.Url("/file"), dest, std::string("/silent /mirror=") + mirror);
        EXPECT_EQ(call.result, 1) << mirror;
        EXPECT_EQ(call.errorText,
                  std::string("The address is not a URL that can be downloaded (the mirror ") + mirror + ")");
        EXPECT_TRUE(ReadWholeFile(dest) == GoodFile()) << mirror;
        EXPECT_EQ(NamesBeside(dest), kOnlyTheDestination) << mirror;
    }
    EXPECT_TRUE(server.Requests().empty());
}

// One Cancel ends the URL in hand and every one after it.
TEST(Mirrors, OneCancelEndsThemAll)
{
    CGate never;
    CHttpTestServer server;
    server.On("/silent", ServeWhenOpen(kNewFile, never));
    server.On("/good", ServeBody(kNewFile));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    WriteWholeFile(dest, GoodFile());
    CDownloadRun run(server.Url("/silent"), dest, HostCall{true, "/mirror=" + server.Url("/good"), false});
    // The request must have arrived, so that the cancel hits a URL in progress, and the dialog
    // must exist, so that there is something to click.
    ASSERT_TRUE(run.WaitUntil([&] { return !server.Requests().empty() && run.Dialog() != nullptr; }, "the request"));
    const Clock::time_point clicked = Clock::now();
    run.ClickCancel();
    EXPECT_EQ(run.Result(), 1);
    // Result() comes first because the time is meant to run until the call has returned.
    const long long ms = MsSince(clicked);
    std::printf("    the call returned %lld ms after Cancel\n", ms);
    EXPECT_LT(ms, kCancelBound.count());
    // The one request is for /silent; /good would have answered at once, so a second request would
    // mean that the cancel had ended only the first URL.
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(ReadWholeFile(dest) == GoodFile());
    EXPECT_EQ(NamesBeside(dest), kOnlyTheDestination);
}

// A mirror goes out as the wide calls' URL does, from either family: its path and query
// percent-encoded as UTF-8, characters beyond the ANSI code page included (W).
TEST(Mirrors, BeyondAsciiAreSentAsTheWideURLIs)
{
    CHttpTestServer server;
    server.On("/f?q=%C3%B6", ServeBody(kNewFile));
    server.On("/caf%C3%A9/%CE%A9.bin", ServeBody(kNewFile));
    const std::wstring refused = WideFromAnsi("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/file");
    const std::wstring base = WideFromAnsi(server.Url("/"));
    struct Case {
        bool wide;
        std::wstring mirror;
        const char* target;
    };
    const Case cases[] = {
        {false, base + L"f?q=\u00F6", "/f?q=%C3%B6"},
        {true, base + L"f?q=\u00F6", "/f?q=%C3%B6"},
        {false, L"\"" + base + L"caf\u00E9/%CE%A9.bin\"", "/caf%C3%A9/%CE%A9.bin"},
        {true, base + L"caf\u00E9/\u03A9.bin", "/caf%C3%A9/%CE%A9.bin"},
    };
    for (const Case& c : cases) {
        CScratchFolder scratch;
        const std::wstring dest = WideFromAnsi(scratch.Path("file.bin"));
        std::wstring errorText;
        const std::size_t before = server.Requests().size();
        CDownloadRun run(CallOf({c.wide, AnsiFromWide(refused), dest, L"/silent /mirror=" + c.mirror}, errorText));
        EXPECT_EQ(run.Result(), 0) << c.target << ": " << Utf8FromWide(errorText);
        EXPECT_TRUE(ReadWholeFile(dest) == kNewFile) << c.target;
        const std::vector<HttpRequest> requests = server.Requests();
        ASSERT_EQ(requests.size(), before + 1) << c.target;
        EXPECT_EQ(requests.back().target, c.target);
    }
}

// An international host name of a mirror goes out in its ASCII form. The proxy (the test's
// own server) gets the absolute URL, so no name is looked up. The proxy setting is shared
// by every process of the prefix: ctest runs *Proxy* rows alone.
TEST(Mirrors, WithAnInternationalHostAreAskedForInTheirAsciiFormThroughAProxy)
{
    CHttpTestServer server;
    server.On("/file", ServeBody(kNewFile));
    CProxySetting proxy("127.0.0.1:" + std::to_string(server.Port()));
    CScratchFolder scratch;
    const std::wstring dest = WideFromAnsi(scratch.Path("file.bin"));
    for (const bool wide : {false, true}) {
        std::wstring errorText;
        const std::size_t before = server.Requests().size();
        const ExtendedDownload call{wide, "http://first.example/missing", dest,
                                    L"/silent /mirror=http://b\u00FCcher.example/file"};
        CDownloadRun run(CallOf(call, errorText));
        EXPECT_EQ(run.Result(), 0) << Utf8FromWide(errorText);
        const std::vector<HttpRequest> requests = server.Requests();
        ASSERT_EQ(requests.size(), before + 2);
        EXPECT_EQ(requests.back().target.rfind("http://xn--bcher-kva.example", 0), 0u) << requests.back().target;
        EXPECT_EQ(requests.back().path, "/file");
    }
}

// A process killed in the middle of a download (an installer ended from the task manager)
// leaves nothing beside the destination: the system deletes the file with its handle.
TEST(KeptFile, AKilledProcessLeavesNothingBesideTheDestination)
{
    for (const wchar_t* options : {L"/silent", L""}) {
        CGate gate;
        CHttpTestServer server;
        server.On("/file", ServeInTwoParts(kNewFile, 200000, gate));
        CScratchFolder scratch;
        const std::string dest = scratch.Path("file.bin");
        WriteWholeFile(dest, GoodFile());
        bool killed = false;
        ChildOptions child;
        child.whileRunning = [&](DWORD processId) {
            if (!killed && LargestFileBeside(dest) >= 196608 && NamesBeside(dest).size() == 2) {
                CKernelHandle process(::OpenProcess(PROCESS_TERMINATE, FALSE, processId));
                killed = ::TerminateProcess(process.get(), 99) != FALSE;
            }
        };
        const ChildRun run = RunChild(
            "ih_host.exe", {L"download-ex-w", WideFromAnsi(server.Url("/file")), WideFromAnsi(dest), options}, child);
        gate.Open();
        const std::string label = Utf8FromWide(options);
        ASSERT_TRUE(killed) << label << ": the child ended first: " << run.output;
        EXPECT_EQ(run.exitCode, 99u) << label;
        EXPECT_TRUE(ReadWholeFile(dest) == GoodFile()) << label;
        EXPECT_EQ(NamesBeside(dest), kOnlyTheDestination) << label;
    }
}

} // namespace

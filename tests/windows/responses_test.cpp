// What is a download and what is not: a status other than 200 is refused, only a real
// HTTP response with a sound length counts, and a connection refused or cut short is an
// error with the client's code. Nothing of a refused answer is left on disk. The DLL
// loaded by name, the scripted server on 127.0.0.1.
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

const char kNoValidResponse[] = "Failed to receive a valid response from the server";

// ---- Statuses that are not the file ---------------------------------------------------

class RefusedStatus : public ::testing::TestWithParam<int> {};

TEST_P(RefusedStatus, ShowsNoValidResponseAndLeavesNoFile)
{
    CHttpTestServer server;
    server.On("/file", ServeStatus(GetParam(), "Status"));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    CDownloadRun run(server.Url("/file"), dest);
    EXPECT_EQ(run.Result(), 1);
    ExpectOneBox(run.Boxes(), kNoValidHttpResponse);
    EXPECT_FALSE(FileExists(dest));
    EXPECT_EQ(StatusIndex(run, kGettingInfo), -1);
}

INSTANTIATE_TEST_SUITE_P(Statuses, RefusedStatus, ::testing::Values(204, 206, 304, 404, 500));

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
        FramingCase{"FourDigitStatus", "HTTP/1.1 4010 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", 1,
                    kNoValidResponse, ""},
        FramingCase{"TwoDigitStatus", "HTTP/1.1 40 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", 1,
                    kNoValidResponse, ""},
        FramingCase{"TwoEqualLengths",
                    "HTTP/1.1 200 OK\r\nContent-Length: 200\r\nContent-Length: 200\r\nConnection: close\r\n\r\n" +
                        kBody200,
                    0, nullptr, kBody200}),
    [](const ::testing::TestParamInfo<FramingCase>& param) { return param.param.name; });

// ---- Failures with a code -------------------------------------------------------------

TEST(DownloadFailure, RefusedConnectionShowsTheClientsCode)
{
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    CDownloadRun run("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/file", dest);
    EXPECT_EQ(run.Result(), 1);
    ExpectOneBox(run.Boxes(), "An error occurred connecting to the server, Error:12029");
    EXPECT_FALSE(FileExists(dest));
}

TEST(DownloadFailure, BodyCutShortIsAnErrorAndLeavesNoFile)
{
    CHttpTestServer server;
    server.On("/file", [](CHttpExchange& exchange) {
        exchange.Send("HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n" + PatternBody(4000));
        exchange.CloseAfter();
    });
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    CDownloadRun run(server.Url("/file"), dest);
    EXPECT_EQ(run.Result(), 1);
    ExpectOneBox(run.Boxes(), "An error occurred while downloading the file, Error:12030");
    EXPECT_FALSE(FileExists(dest));
}

// ---- A body in chunks must end with its last chunk -------------------------------------

struct CutChunksCase {
    const char* name;
    bool wide;        // GetFileFromURLW, else GetFileFromURL
    std::size_t sent; // bytes of the body before the close: 5000 is inside the second chunk
};

void PrintTo(const CutChunksCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::string kBody8000 = PatternBody(8000);

// The server sends one 4,000-byte chunk, then announces a second and sends 1,000 bytes of
// it (or nothing more), and closes. The client ends the body as if it were whole; the DLL
// does not: a broken transfer, and, as for every failed plain download, no file.
class CutChunks : public ::testing::TestWithParam<CutChunksCase> {};

TEST_P(CutChunks, FailThePlainExportsAndLeaveNoFile)
{
    const CutChunksCase& c = GetParam();
    CHttpTestServer server;
    server.On("/file", ServeCutChunked(kBody8000, 4000, c.sent));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    WriteWholeFile(dest, "an older file");
    const std::wstring url = WideFromAscii(server.Url("/file"));
    const std::wstring wideDest = WideFromAscii(dest);
    const Clock::time_point started = Clock::now();
    CDownloadRun run([&](const CLoadedDll& dll) {
        return c.wide ? dll.GetFileFromURLW()(url.c_str(), wideDest.c_str())
                      : dll.GetFileFromURL()(AsciiOf(url).c_str(), dest.c_str());
    });
    AwaitReturn(run, started, HangCap(), [&] { return FileState(dest); });
    PrintFigures("result " + std::to_string(run.Result()) + ", " + FileState(dest) + ", " + BoxTexts(run.Boxes()));
    EXPECT_EQ(run.Result(), 1);
    ExpectOneBox(run.Boxes(), "An error occurred while downloading the file, Error:12030");
    EXPECT_FALSE(FileExists(dest)) << FileState(dest);
    EXPECT_EQ(server.Requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CutChunks,
                         ::testing::Values(CutChunksCase{"InsideAChunk", false, 5000},
                                           CutChunksCase{"OnAChunkBoundary", false, 4000},
                                           CutChunksCase{"InsideAChunkWide", true, 5000},
                                           CutChunksCase{"OnAChunkBoundaryWide", true, 4000}),
                         [](const ::testing::TestParamInfo<CutChunksCase>& param) { return param.param.name; });

} // namespace

// The wide twin and the extended calls beside GetFileFromURL: a URL beyond ASCII goes out
// percent-encoded, and the wide twin answers 1 to a null argument and shows nothing.
// Through the DLL loaded by name against a scripted server on 127.0.0.1.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_expect.h"
#include "download_run.h"
#include "extended_call.h"
#include "scratch_folder.h"
#include "wide_text.h"
#include "window_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The server gets the path percent-encoded as UTF-8, which is what it expects.
TEST(WideDownload, UrlBeyondAsciiIsSentPercentEncoded)
{
    CHttpTestServer server;
    server.On("/d%C3%BCr/%CE%A9.txt", ServeBody("encoded"));
    CScratchFolder scratch;
    const std::wstring dest = scratch.WidePrefix() + L"file.txt";
    const std::wstring url = WideFromAscii(server.Url("/")) + L"d\u00FCr/\u03A9.txt";
    std::wstring errorText;

    CDownloadRun run(ReadingErrorText(
        [&](const CLoadedDll& dll) { return dll.GetFileFromURLExW()(url.c_str(), dest.c_str(), L"/silent"); },
        errorText));
    EXPECT_EQ(run.Result(), 0) << Utf8FromWide(errorText);
    EXPECT_EQ(ReadWholeFile(dest), "encoded");
    const std::vector<HttpRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/d%C3%BCr/%CE%A9.txt");
}

// The wide twin has no error text: a null argument is the failure result, and nothing else.
TEST(WideDownload, NullArgumentsGiveOne)
{
    CHttpTestServer server;
    server.On("/file", ServeBody("never"));
    CScratchFolder scratch;
    const std::wstring url = WideFromAscii(server.Url("/file"));
    const std::wstring dest = scratch.WidePrefix() + L"file.bin";
    CWindowLog windows;
    CLoadedDll dll;
    EXPECT_EQ(dll.GetFileFromURLW()(nullptr, dest.c_str()), 1);
    EXPECT_EQ(dll.GetFileFromURLW()(url.c_str(), nullptr), 1);
    const std::vector<SeenWindow> seen = windows.Stop();
    EXPECT_TRUE(seen.empty()) << DescribeWindows(seen);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(PathExists(dest));
}

} // namespace

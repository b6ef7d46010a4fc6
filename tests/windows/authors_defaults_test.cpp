// Whose names a download shows by default. The extended calls name no vendor: the dialog
// says "File Download" and then "N% of FILE Completed", FILE being the destination's file
// name, its source line "Downloading FILE from HOST", its boxes carry the dialog's caption
// and the request goes as installhelper/VERSION. The three plain exports and their wide
// twins keep the names they have always shown, as hosts may rely on them. An older table
// that names the author's product keeps naming it where no /source is given. Through the
// DLL loaded by name against a scripted server on 127.0.0.1.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_expect.h"
#include "download_run.h"
#include "extended_call.h"
#include "scratch_folder.h"
#include "wide_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

const char kPlainSource[] = "Downloading Corvane components from " IH_VENDOR_ADDRESS;

struct DefaultsCase {
    const char* label;
    enum Call { Plain, PlainWide, ExtendedA, ExtendedW } call;
    std::string sourceLine;
    std::string lastCaption;
    std::string agent; // as the server reads the field: without the blanks around it
    std::string boxCaption;
    std::string boxText; // for a 404
};

void PrintTo(const DefaultsCase& c, std::ostream* out)
{
    *out << c.label;
}

DownloadCallOn CallFor(DefaultsCase::Call call, const std::string& url, const std::wstring& dest)
{
    return [call, url, dest](const CLoadedDll& dll) {
        switch (call) {
        case DefaultsCase::Plain:
            return dll.GetFileFromURL()(url.c_str(), AnsiFromWide(dest).c_str());
        case DefaultsCase::PlainWide:
            return dll.GetFileFromURLW()(WideFromAscii(url).c_str(), dest.c_str());
        case DefaultsCase::ExtendedA:
            return dll.GetFileFromURLExA()(url.c_str(), AnsiFromWide(dest).c_str(), "");
        case DefaultsCase::ExtendedW:
            break;
        }
        return dll.GetFileFromURLExW()(WideFromAscii(url).c_str(), dest.c_str(), L"");
    };
}

class AuthorsDefaults : public ::testing::TestWithParam<DefaultsCase> {};

// A download that completes (its names in the dialog, its agent on the request) and one
// that the server refuses (its box).
TEST_P(AuthorsDefaults, NameNoVendorInTheExtendedCalls)
{
    const DefaultsCase& c = GetParam();
    CHttpTestServer server;
    server.On("/file", ServeBody(PatternBody(5000)));
    CScratchFolder scratch;
    const std::wstring dest = scratch.WidePrefix() + L"setup-data.bin";
    {
        CDownloadRun run(CallFor(c.call, server.Url("/file"), dest));
        ASSERT_EQ(run.Result(), 0);
        EXPECT_TRUE(run.Saw(kSourceLine, c.sourceLine));
        ASSERT_FALSE(run.TextsOf(kDialogCaption).empty());
        EXPECT_EQ(run.TextsOf(kDialogCaption).back(), c.lastCaption);
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0].Header("User-Agent"), c.agent);
    }
    CDownloadRun run(CallFor(c.call, server.Url("/missing"), dest));
    EXPECT_EQ(run.Result(), 1);
    ExpectOneBox(run.Boxes(), c.boxText, c.boxCaption);
}

const std::string kAgent = "installhelper/" IH_VERSION;

INSTANTIATE_TEST_SUITE_P(
    Calls, AuthorsDefaults,
    ::testing::Values(
        DefaultsCase{"GetFileFromURL", DefaultsCase::Plain, kPlainSource, "100% of Corvane Components Completed",
                     "Dunmeric", kTitle, kNoValidHttpResponse},
        DefaultsCase{"GetFileFromURLW", DefaultsCase::PlainWide, kPlainSource, "100% of Corvane Components Completed",
                     "Dunmeric", kTitle, kNoValidHttpResponse},
        DefaultsCase{"GetFileFromURLExA", DefaultsCase::ExtendedA, "Downloading setup-data.bin from 127.0.0.1",
                     "100% of setup-data.bin Completed", kAgent, "File Download",
                     "The server answered 404 Not Found"},
        DefaultsCase{"GetFileFromURLExW", DefaultsCase::ExtendedW, "Downloading setup-data.bin from 127.0.0.1",
                     "100% of setup-data.bin Completed", kAgent, "File Download",
                     "The server answered 404 Not Found"}),
    [](const ::testing::TestParamInfo<DefaultsCase>& param) { return std::string(param.param.label); });

// An author's table from before these defaults named the product for the source line and
// the caption; it still does, unless /source names another. Its caption captions the box.
TEST(AuthorsDefaults, AnOlderTableNamesTheAuthorsProduct)
{
    CHttpTestServer server;
    server.On("/file", ServeBody(PatternBody(5000)));
    CScratchFolder scratch;
    const std::string table = scratch.Path("table.txt");
    WriteWholeFile(table, "dialog.caption=Acme Setup\n"
                          "dialog.source_product=Acme components\n"
                          "dialog.caption_product=Acme Components\n");
    const std::string options = "/texts=\"" + table + "\"";
    {
        CDownloadRun run(server.Url("/file"), scratch.Path("setup-data.bin"), HostCall{true, options});
        ASSERT_EQ(run.Result(), 0);
        EXPECT_EQ(run.TextsOf(kDialogCaption).front(), "Acme Setup");
        EXPECT_TRUE(run.Saw(kSourceLine, "Downloading Acme components from 127.0.0.1"));
        EXPECT_EQ(run.TextsOf(kDialogCaption).back(), "100% of Acme Components Completed");
    }
    {
        CDownloadRun run(server.Url("/file"), scratch.Path("setup-data.bin"),
                         HostCall{true, options + " /source=Widgets"});
        ASSERT_EQ(run.Result(), 0);
        EXPECT_TRUE(run.Saw(kSourceLine, "Downloading Widgets from 127.0.0.1"));
        EXPECT_EQ(run.TextsOf(kDialogCaption).back(), "100% of Widgets Completed");
    }
    CDownloadRun run(server.Url("/missing"), scratch.Path("setup-data.bin"), HostCall{true, options});
    EXPECT_EQ(run.Result(), 1);
    ExpectOneBox(run.Boxes(), "The server answered 404 Not Found", "Acme Setup");
}

} // namespace

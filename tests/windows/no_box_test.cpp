// /nobox: the author's own box follows a failure, so the call shows none. The download's
// dialog shows as usual and a failure ends it without its box, the text left for
// GetLastErrorText; the extended unpack shows no "Setup" box, and its lines and strict
// result stay. Through the DLL loaded by name, against the scripted server on 127.0.0.1,
// with every box of the process recorded (and answered).
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_expect.h"
#include "download_run.h"
#include "extended_call.h"
#include "scratch_folder.h"
#include "test_pack.h"
#include "wide_text.h"
#include "window_watch.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

const char kNotFound[] = "The server answered 404 Not Found";

struct FailureCase {
    const char* label;
    const char* path;      // on the server; the dialog shows for each but a destination not created
    bool destinationMade;  // else the destination's folder is missing
    std::string errorText; // with {DEST} for the destination
    bool dialogShown;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.label;
}

class NoBoxDownload : public ::testing::TestWithParam<FailureCase> {};

// With /nobox no box comes, and the text is the one the box would have shown; without it
// the same failure shows its box, so the recorder sees boxes when there are some.
TEST_P(NoBoxDownload, FailsWithoutABoxAndLeavesTheText)
{
    const FailureCase& c = GetParam();
    CHttpTestServer server;
    server.On("/file", ServeBody("fine"));
    server.On("/missing", ServeStatus(404, "Not Found"));
    for (const bool noBox : {true, false}) {
        CScratchFolder scratch;
        const std::string dest = c.destinationMade ? scratch.Path("file.bin") : scratch.Path("missing\\file.bin");
        HostCall host;
        host.extended = true;
        host.options = noBox ? "/nobox" : "";

        CDownloadRun run(server.Url(c.path), dest, host);

        const std::string where = noBox ? "/nobox" : "no option";
        EXPECT_EQ(run.Result(), 1) << where;
        EXPECT_EQ(Utf8FromWide(run.ErrorText()), c.errorText) << where;
        EXPECT_EQ(run.DialogShown(), c.dialogShown) << where;
        if (noBox) {
            EXPECT_TRUE(run.Boxes().empty()) << BoxTexts(run.Boxes());
        } else {
            ExpectOneBox(run.Boxes(), c.errorText, "File Download");
        }
        EXPECT_FALSE(FileExists(dest)) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, NoBoxDownload,
    ::testing::Values(FailureCase{"NotFound", "/missing", true, kNotFound, true},
                      FailureCase{"DestinationNotCreated", "/file", false,
                                  "An error occured while opening the file to be downloaded, Error:3", false}),
    [](const ::testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.label); });

// A download that succeeds with /nobox is the dialog's, as without it.
TEST(NoBoxDownloadSuccess, ShowsTheDialogAndWritesTheFile)
{
    CHttpTestServer server;
    const std::string body = PatternBody(30000);
    server.On("/file", ServeBody(body));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    HostCall host;
    host.extended = true;
    host.options = "/NoBox";
    CDownloadRun run(server.Url("/file"), dest, host);
    EXPECT_EQ(run.Result(), 0) << Utf8FromWide(run.ErrorText());
    EXPECT_TRUE(run.DialogShown());
    EXPECT_TRUE(run.Boxes().empty()) << BoxTexts(run.Boxes());
    EXPECT_TRUE(ReadWholeFile(dest) == body) << FileState(dest);
}

// The two-prefix unpack with a member that cannot be written: its "Setup" box without the
// option, none with it; the strict result and the text the same either way.
TEST(NoBoxUnpack, ShowsNoSetupBox)
{
    for (const bool noBox : {true, false}) {
        CScratchFolder scratch;
        WriteWholeFile(scratch.Path("two.pak"), BuildPack({{"a.txt", "first"}, {"missing\\b.txt", "second"}}));
        const std::wstring prefix = scratch.WidePrefix();
        CMessageBoxWatcher boxes;
        CLoadedDll dll;
        ASSERT_TRUE(dll.Loaded());

        const int result = dll.UnpackExW()((prefix + L"two.pak").c_str(), prefix.c_str(), prefix.c_str(),
                                           noBox ? L"/nobox" : L"");

        const std::string where = noBox ? "/nobox" : "no option";
        EXPECT_EQ(result, 0) << where;
        EXPECT_EQ(Utf8FromWide(dll.LastErrorText()),
                  "1 of the files in the pack were not written whole; the first is " + scratch.Path("missing\\b.txt"))
            << where;
        EXPECT_EQ(ReadWholeFile(scratch.Path("a.txt")), "first") << where;
        const std::vector<CapturedMessageBox> seen = boxes.Boxes();
        if (noBox) {
            EXPECT_TRUE(seen.empty()) << BoxTexts(seen);
        } else {
            ASSERT_EQ(seen.size(), 1u) << where;
            EXPECT_EQ(seen[0].caption, "Setup");
        }
    }
}

} // namespace

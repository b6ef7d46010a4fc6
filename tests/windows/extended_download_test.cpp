// GetFileFromURLW and the extended download calls through the DLL loaded by name, against
// a scripted HTTP server on 127.0.0.1, with every window of the process logged while they
// run: /silent shows nothing at all, whatever the end, and says why in the error text that
// the dialog's box would have shown; paths and URLs beyond ASCII; options and arguments
// that stop the call before it does anything.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_run.h"
#include "scratch_folder.h"
#include "wide_text.h"
#include "window_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char kTitle[] = "Dunmeric ";
const char kNoValidHttpResponse[] = "Failed to receive a valid HTTP response from the server";
const char kBadUrl[] = "The address is not a URL that can be downloaded";
const wchar_t kNonAnsiFolder[] = L"Instal\u0142 \u03A9";

std::wstring Wide(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// One extended download on the host thread, its error text read there right after.
struct ExtendedDownload {
    bool wide;
    std::string url;       // ASCII
    std::wstring destPath; // 8-bit calls get it in the ANSI code page
    std::wstring options;
};

// The call, with the host thread's error text read right after it.
DownloadCallOn ReadingErrorText(DownloadCallOn call, std::wstring& errorText)
{
    return [call = std::move(call), &errorText](const CLoadedDll& dll) {
        const int result = call(dll);
        errorText = dll.LastErrorText();
        return result;
    };
}

DownloadCallOn CallOf(const ExtendedDownload& call, std::wstring& errorText)
{
    return ReadingErrorText(
        [call](const CLoadedDll& dll) {
            if (call.wide) {
                return dll.GetFileFromURLExW()(Wide(call.url).c_str(), call.destPath.c_str(), call.options.c_str());
            }
            return dll.GetFileFromURLExA()(call.url.c_str(), AnsiFromWide(call.destPath).c_str(),
                                           AnsiFromWide(call.options).c_str());
        },
        errorText);
}

bool SawTopLevelDialog(const std::vector<SeenWindow>& windows)
{
    return std::any_of(windows.begin(), windows.end(),
                       [](const SeenWindow& seen) { return seen.className == "#32770" && seen.topLevel; });
}

// ---- /silent: no window in any end ---------------------------------------------------

struct SilentCase {
    const char* label;
    enum Answer { File, NotFound, Refused, Unauthorized, CutShort, FolderMissing } answer;
    int result;
    std::string errorText;
};

void PrintTo(const SilentCase& c, std::ostream* out)
{
    *out << c.label;
}

class SilentDownload : public ::testing::TestWithParam<SilentCase> {};

// Each end through both calls, with and without /silent. Without it the dialog and its box
// show as for GetFileFromURL, and the log sees them: it is looking. With it the process
// makes no window of any kind (no dialog, no box, no credentials prompt), and the error
// text is the box's text. The file rules are the dialog's: no file is left after a failure.
TEST_P(SilentDownload, ShowsNoWindowAndSaysWhyInTheErrorText)
{
    const SilentCase& c = GetParam();
    const std::string body = PatternBody(40000);
    CHttpTestServer server;
    switch (c.answer) {
    case SilentCase::File:
    case SilentCase::FolderMissing:
        server.On("/file", ServeBody(body));
        break;
    case SilentCase::NotFound:
        break; // the server answers 404 for paths it has no handler for
    case SilentCase::Refused:
        break;
    case SilentCase::Unauthorized:
        server.On("/file", ServeAfterCredentials(401, "setup:s3cret", body));
        break;
    case SilentCase::CutShort:
        server.On("/file", [&body](CHttpExchange& exchange) {
            exchange.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                          body.substr(0, 5000));
            exchange.CloseAfter();
        });
        break;
    }
    const std::string url = c.answer == SilentCase::Refused
                                ? "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/file"
                                : server.Url("/file");

    for (const bool wide : {true, false}) {
        for (const bool silent : {true, false}) {
            const std::string what = std::string(wide ? "GetFileFromURLExW" : "GetFileFromURLExA") +
                                     (silent ? " /silent" : " without /silent");
            CScratchFolder scratch;
            // The wide call gets a destination beyond the ANSI code page.
            const std::wstring folder = scratch.WidePrefix() + (wide ? kNonAnsiFolder : L"plain") + L"\\";
            if (c.answer != SilentCase::FolderMissing) {
                ASSERT_TRUE(MakeFolder(folder));
            }
            const std::wstring dest = folder + L"file.bin";
            const std::size_t requestsBefore = server.Requests().size();

            std::wstring errorText;
            CWindowLog windows;
            ASSERT_TRUE(windows.Watching());
            CDownloadRun run(CallOf({wide, url, dest, silent ? L"/silent" : L""}, errorText));
            if (c.answer == SilentCase::Unauthorized && !silent) {
                ASSERT_TRUE(run.DeclineCredentials()) << what;
            }
            if (silent && !run.WaitUntil([&] { return run.Finished(); }, what + " to return by itself")) {
                run.DismissWindowsUntilFinished();
            }
            EXPECT_EQ(run.Result(), c.result) << what;
            const std::vector<SeenWindow> seen = windows.Stop();

            EXPECT_EQ(Utf8FromWide(errorText), c.errorText) << what;
            if (c.result == 0) {
                EXPECT_EQ(ReadWholeFile(dest), body) << what;
            } else {
                EXPECT_FALSE(PathExists(dest)) << what;
            }
            if (silent) {
                EXPECT_TRUE(seen.empty()) << what << ": " << DescribeWindows(seen);
                EXPECT_FALSE(run.DialogShown()) << what;
                EXPECT_TRUE(run.Boxes().empty()) << what;
            } else {
                EXPECT_TRUE(SawTopLevelDialog(seen)) << what << ": " << DescribeWindows(seen);
                const std::vector<CapturedMessageBox> boxes = run.Boxes();
                ASSERT_EQ(boxes.size(), c.result == 0 ? 0u : 1u) << what;
                if (!boxes.empty()) {
                    EXPECT_EQ(boxes[0].text, AnsiFromWide(errorText)) << what;
                    EXPECT_EQ(boxes[0].caption, kTitle) << what;
                }
            }
            if (c.answer == SilentCase::Unauthorized && silent) {
                // Nobody was asked: one request, and no credentials were made up for it.
                const std::vector<HttpRequest> requests = server.Requests();
                ASSERT_EQ(requests.size(), requestsBefore + 1) << what;
                EXPECT_FALSE(requests.back().HasHeader("Authorization")) << what;
            }
            if (c.answer == SilentCase::FolderMissing) {
                EXPECT_EQ(server.Requests().size(), requestsBefore) << what;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, SilentDownload,
    ::testing::Values(SilentCase{"Complete", SilentCase::File, 0, ""},
                      SilentCase{"NotFound", SilentCase::NotFound, 1, kNoValidHttpResponse},
                      SilentCase{"RefusedConnection", SilentCase::Refused, 1,
                                 "An error occurred connecting to the server, Error:12029"},
                      SilentCase{"Unauthorized", SilentCase::Unauthorized, 1, kNoValidHttpResponse},
                      SilentCase{"BodyCutShort", SilentCase::CutShort, 1,
                                 "An error occurred while downloading the file, Error:12030"},
                      SilentCase{"DestinationFolderMissing", SilentCase::FolderMissing, 1,
                                 "An error occured while opening the file to be downloaded, Error:3"}),
    [](const ::testing::TestParamInfo<SilentCase>& param) { return std::string(param.param.label); });

// ---- Paths and URLs beyond ASCII -------------------------------------------------------

// The wide twin writes the file under its real name, with the dialog as GetFileFromURL
// shows it, and nothing lands at a look-alike path.
TEST(WideDownload, DestinationBeyondAnsiGetsItsRealName)
{
    CHttpTestServer server;
    const std::string body = PatternBody(30000);
    server.On("/file", ServeBody(body));
    CScratchFolder scratch;
    const std::wstring folder = std::wstring(kNonAnsiFolder) + L"\\";
    ASSERT_TRUE(MakeFolder(scratch.WidePrefix() + folder));
    const std::wstring name = folder + L"plik \u03A9\u010D.bin";
    const std::wstring dest = scratch.WidePrefix() + name;
    const std::wstring url = Wide(server.Url("/file"));

    CDownloadRun run([&](const CLoadedDll& dll) { return dll.GetFileFromURLW()(url.c_str(), dest.c_str()); });
    EXPECT_EQ(run.Result(), 0);

    EXPECT_TRUE(run.DialogShown());
    EXPECT_TRUE(run.Saw(kDialogCaption, "100% of Corvane Components Completed"));
    EXPECT_TRUE(run.Boxes().empty());
    EXPECT_EQ(TreeBelow(scratch.WidePrefix()), (std::map<std::wstring, std::string>{{folder, ""}, {name, body}}));
}

// The server gets the path percent-encoded as UTF-8, which is what it expects.
TEST(WideDownload, UrlBeyondAsciiIsSentPercentEncoded)
{
    CHttpTestServer server;
    server.On("/d%C3%BCr/%CE%A9.txt", ServeBody("encoded"));
    CScratchFolder scratch;
    const std::wstring dest = scratch.WidePrefix() + L"file.txt";
    const std::wstring url = Wide(server.Url("/")) + L"d\u00FCr/\u03A9.txt";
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

// ---- Options and arguments that stop the call ------------------------------------------

struct RefusalCase {
    const char* label;
    bool wide;
    bool nullUrl;
    bool nullDest;
    std::wstring options;
    std::string errorText;
    const wchar_t* url = nullptr; // instead of the server's file
};

void PrintTo(const RefusalCase& c, std::ostream* out)
{
    *out << c.label;
}

class DownloadRefusal : public ::testing::TestWithParam<RefusalCase> {};

// The call fails at once, even without /silent: no dialog or any other window, no request,
// no file, and a text that names the word or the argument.
TEST_P(DownloadRefusal, FailsAtOnceAndNamesWhy)
{
    const RefusalCase& c = GetParam();
    CHttpTestServer server;
    server.On("/file", ServeBody("never"));
    CScratchFolder scratch;
    const std::wstring wideUrl = c.url != nullptr ? std::wstring(c.url) : Wide(server.Url("/file"));
    const std::string url = AnsiFromWide(wideUrl);
    const std::string dest = scratch.Path("file.bin");
    const std::wstring wideDest = WideFromAnsi(dest);
    const std::string options = AnsiFromWide(c.options);
    std::wstring errorText;

    CWindowLog windows;
    CDownloadRun run(ReadingErrorText(
        [&](const CLoadedDll& dll) {
            return c.wide ? dll.GetFileFromURLExW()(c.nullUrl ? nullptr : wideUrl.c_str(),
                                                    c.nullDest ? nullptr : wideDest.c_str(), c.options.c_str())
                          : dll.GetFileFromURLExA()(c.nullUrl ? nullptr : url.c_str(),
                                                    c.nullDest ? nullptr : dest.c_str(), options.c_str());
        },
        errorText));
    EXPECT_EQ(run.Result(), 1);
    const std::vector<SeenWindow> seen = windows.Stop();

    EXPECT_EQ(Utf8FromWide(errorText), c.errorText);
    EXPECT_TRUE(seen.empty()) << DescribeWindows(seen);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(FileExists(dest));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, DownloadRefusal,
    ::testing::Values(
        RefusalCase{"UnknownOption", true, false, false, L"/quiet", "Unknown option: /quiet"},
        RefusalCase{"OptionOfTheUnpack", false, false, false, L"/silent /folders", "Unknown option: /folders"},
        RefusalCase{"NoSlash", true, false, false, L"timeout=5", "Unknown option: timeout=5"},
        RefusalCase{"BeyondAnsi", true, false, false, L"/\u03A9", "Unknown option: /\xCE\xA9"},
        RefusalCase{"BeyondAnsiAfterAnOption", true, false, false, L"/silent /\u03A9", "Unknown option: /\xCE\xA9"},
        RefusalCase{"OptionTwice", true, false, false, L"/silent /timeout=5 /Silent",
                    "The option /Silent is given twice"},
        RefusalCase{"TimeoutZero", true, false, false, L"/timeout=0",
                    "The option /timeout=0 has a value that it does not take"},
        RefusalCase{"TimeoutAboveAnHour", false, false, false, L"/silent /timeout=3601",
                    "The option /timeout=3601 has a value that it does not take"},
        RefusalCase{"TimeoutWithoutValue", false, false, false, L"/timeout",
                    "The option /timeout has a value that it does not take"},
        RefusalCase{"TimeoutNoNumber", true, false, false, L"/timeout=5s",
                    "The option /timeout=5s has a value that it does not take"},
        RefusalCase{"FlagWithValue", false, false, false, L"/silent=yes",
                    "The option /silent=yes has a value that it does not take"},
        RefusalCase{"NullUrlW", true, true, false, L"/silent", "The argument url is missing (a null pointer)"},
        RefusalCase{"NullDestW", true, false, true, L"", "The argument destPath is missing (a null pointer)"},
        RefusalCase{"NullUrlA", false, true, false, L"", "The argument url is missing (a null pointer)"},
        RefusalCase{"NullDestA", false, false, true, L"/silent", "The argument destPath is missing (a null pointer)"},
        // An unassigned character in the host name: no international domain name.
        RefusalCase{"UrlWithoutAsciiForm", true, false, false, L"", kBadUrl, L"http://\u0378x.example/file"},
        RefusalCase{"NoUrlAtAll", false, false, false, L"/silent", kBadUrl, L""}),
    [](const ::testing::TestParamInfo<RefusalCase>& param) { return std::string(param.param.label); });

// Names in any case, blanks of any kind and number between them, the limits of /timeout,
// and a null options string: all accepted.
TEST(DownloadOptions, AcceptedInAnyCaseAndSpacing)
{
    CHttpTestServer server;
    server.On("/file", ServeBody("fine"));
    CScratchFolder scratch;
    const std::wstring url = Wide(server.Url("/file"));
    const std::wstring dest = scratch.WidePrefix() + L"file.bin";
    for (const wchar_t* options : {L"/SILENT", L"  /Silent\t/TimeOut=1  ", L"/timeout=3600 /silent", L"/silent "}) {
        std::wstring errorText;
        CDownloadRun run(ReadingErrorText(
            [&](const CLoadedDll& dll) { return dll.GetFileFromURLExW()(url.c_str(), dest.c_str(), options); },
            errorText));
        EXPECT_EQ(run.Result(), 0) << Utf8FromWide(options) << ": " << Utf8FromWide(errorText);
        EXPECT_FALSE(run.DialogShown()) << Utf8FromWide(options);
        EXPECT_EQ(ReadWholeFile(dest), "fine");
    }
    // No options at all: the dialog, as GetFileFromURL shows it.
    CDownloadRun run(
        [&](const CLoadedDll& dll) { return dll.GetFileFromURLExW()(url.c_str(), dest.c_str(), nullptr); });
    EXPECT_EQ(run.Result(), 0);
    EXPECT_TRUE(run.DialogShown());
}

// Without /silent the text says what ended the dialog, also where no box did: the user's
// Cancel, a text that is no URL (no dialog at all).
TEST(DownloadWithDialog, ErrorTextNamesACancelAndABadUrl)
{
    CGate gate;
    CHttpTestServer server;
    server.On("/file", [&gate](CHttpExchange& exchange) {
        if (exchange.Wait(gate)) {
            exchange.Respond(200, "OK", {}, "late");
        }
    });
    CScratchFolder scratch;
    const std::wstring dest = scratch.WidePrefix() + L"file.bin";
    std::wstring errorText;
    {
        CDownloadRun run(CallOf({true, server.Url("/file"), dest, L""}, errorText));
        ASSERT_TRUE(run.WaitUntil([&] { return !server.Requests().empty() && run.Dialog() != nullptr; }, "the request"));
        run.ClickCancel();
        EXPECT_EQ(run.Result(), 1);
        gate.Open();
        EXPECT_TRUE(run.Boxes().empty());
    }
    EXPECT_EQ(Utf8FromWide(errorText), "The download was cancelled");

    CDownloadRun run(CallOf({false, ":", dest, L""}, errorText));
    EXPECT_EQ(run.Result(), 1);
    EXPECT_FALSE(run.DialogShown());
    EXPECT_TRUE(run.Boxes().empty());
    EXPECT_EQ(Utf8FromWide(errorText), kBadUrl);
}

// The wide twin has no error text: a null argument is the failure result, and nothing else.
TEST(WideDownload, NullArgumentsGiveOne)
{
    CHttpTestServer server;
    server.On("/file", ServeBody("never"));
    CScratchFolder scratch;
    const std::wstring url = Wide(server.Url("/file"));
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

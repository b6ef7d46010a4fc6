// GetFileFromURL through the DLL loaded by name, against a scripted HTTP server on
// 127.0.0.1, with the dialog driven the way a person would: watched, cancelled, closed,
// its credentials prompt answered or declined, its message boxes read and dismissed.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_run.h"
#include "failing_allocation.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The trailing blank belongs to the caption. ExpectOneBox compares the whole string, so trimming
// it here would fail every test that reads a box.
const char kTitle[] = "Dunmeric ";
// IH_VENDOR_ADDRESS has to be a string literal macro, because the compiler joins it to the text
// before it. The line names this fixed address although the tests fetch from 127.0.0.1.
const char kSourceLineText[] = "Downloading Corvane components from " IH_VENDOR_ADDRESS;
// Expected both for a refused status and for a declined login, since either one leaves the
// download with an answer that is not the file.
const char kNoValidHttpResponse[] = "Failed to receive a valid HTTP response from the server";
const char kAborting[] = "Aborting transfer";
const char kGettingInfo[] = "Getting file information";
const char kRetrieving[] = "Retrieving the file";

bool HasEvent(const CDownloadRun& run, DisplayEvent::Kind kind)
{
    // The list is fetched once into a local, so that begin() and end() belong to the same vector.
    std::vector<DisplayEvent> events = run.Events();
    return std::any_of(events.begin(), events.end(), [kind](const DisplayEvent& e) { return e.kind == kind; });
}

// Where `text` first went into the status line; -1 when it never did.
int StatusIndex(const CDownloadRun& run, const std::string& text)
{
    // The index counts status texts only, so two results can be compared to tell which text came
    // first. A missing text gives -1, which is smaller than any real index; a "less than" check
    // therefore notices a missing right side but not a missing left side.
    std::vector<std::string> texts = run.TextsOf(kStatusLine);
    auto found = std::find(texts.begin(), texts.end(), text);
    return found == texts.end() ? -1 : static_cast<int>(found - texts.begin());
}

// The one box of a failed run: its text, with the application title as caption and the
// exclamation icon.
void ExpectOneBox(const CDownloadRun& run, const std::string& text)
{
    std::vector<CapturedMessageBox> boxes = run.Boxes();
    // An ASSERT leaves only this helper, not the calling test. It is needed here because boxes[0]
    // must not be read from an empty list.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, text);
    EXPECT_EQ(boxes[0].caption, kTitle);
    EXPECT_TRUE(boxes[0].hasIcon);
}

// The user's proxy settings, which the download's session takes from the system, pointed
// at one proxy for the life of the object and put back afterwards.
class CProxySetting {
public:
    explicit CProxySetting(const std::string& server)
    {
        ::RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &m_key, nullptr);
        // Both old values have to be read before the first write below, or the destructor would
        // put the test's own proxy back.
        m_hadEnable = Read("ProxyEnable", m_oldEnable);
        m_hadServer = Read("ProxyServer", m_oldServer);
        DWORD enable = 1;
        ::RegSetValueExA(m_key, "ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enable), sizeof enable);
        SetServer(server);
    }
    // Runs also when an ASSERT leaves the test early, so the settings return to their old state on
    // that path too. The key stays open until both values are restored.
    ~CProxySetting()
    {
        Restore("ProxyEnable", m_hadEnable, m_oldEnable);
        Restore("ProxyServer", m_hadServer, m_oldServer);
        ::RegCloseKey(m_key);
    }
    // A copy would restore the values and close the same key handle a second time.
    CProxySetting(const CProxySetting&) = delete;
    CProxySetting& operator=(const CProxySetting&) = delete;

private:
    // A registry value kept as raw bytes with its type, so that it can be written back as it was
    // whether it is a number or a string.
    struct Value {
        DWORD type = 0;
        std::string bytes;
    };
    static constexpr const char* kKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

    // Returns false when the value cannot be read, as when it does not exist. The constructor
    // keeps that answer, and Restore then deletes the value instead of writing one.
    bool Read(const char* name, Value& value)
    {
        char bytes[1024];
        // Goes in as the room in the buffer and comes back as the number of bytes stored.
        DWORD size = sizeof bytes;
        if (::RegQueryValueExA(m_key, name, nullptr, &value.type, reinterpret_cast<BYTE*>(bytes), &size) != 0) {
            return false;
        }
        // The length is passed because the data may contain zero bytes. A DWORD of 0 is four zero
        // bytes, and an assign without the length would keep none of them.
        value.bytes.assign(bytes, size);
        return true;
    }
    void SetServer(const std::string& server)
    {
        ::RegSetValueExA(m_key, "ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(server.c_str()),
                         static_cast<DWORD>(server.size() + 1));
    }
    void Restore(const char* name, bool had, const Value& value)
    {
        // A value that was absent before is removed again. Leaving it empty would be a different
        // state from the one the user had.
        if (had) {
            ::RegSetValueExA(m_key, name, 0, value.type, reinterpret_cast<const BYTE*>(value.bytes.data()),
                             static_cast<DWORD>(value.bytes.size()));
        } else {
            ::RegDeleteValueA(m_key, name);
        }
    }

    HKEY m_key = nullptr;
    bool m_hadEnable = false;
    bool m_hadServer = false;
    Value m_oldEnable;
    Value m_oldServer;
};

// ---- Complete downloads --------------------------------------------------------------

struct CompleteCase {
    // Also becomes the last part of the test's name, where GoogleTest accepts only letters, digits
    // and underscores.
    const char* name;
    std::size_t size;
    // How the client learns where the body ends. Only Announced gives the total in advance, so
    // only there does the test expect a bar range and percentage captions.
    enum Framing { Announced, UntilClose, Chunked } framing;
};

// Test names and failure reports show the case by its name.
void PrintTo(const CompleteCase& c, std::ostream* out)
{
    *out << c.name;
}

class CompleteDownload : public ::testing::TestWithParam<CompleteCase> {};

TEST_P(CompleteDownload, WritesTheBodyAndShowsItsProgress)
{
    const CompleteCase& c = GetParam();
    CHttpTestServer server;
    const std::string body = PatternBody(c.size);
    switch (c.framing) {
    case CompleteCase::Announced:
        server.On("/file", ServeBody(body));
        break;
    case CompleteCase::UntilClose:
        server.On("/file", ServeBodyUntilClose(body));
        break;
    case CompleteCase::Chunked:
        server.On("/file", ServeChunked(body, 3000));
        break;
    }
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    CDownloadRun run(server.Url("/file"), dest);
    // The checks below describe a finished, successful run, so a failure here ends the test
    // instead of adding a string of follow-up errors.
    ASSERT_EQ(run.Result(), 0);

    EXPECT_EQ(ReadWholeFile(dest), body);
    EXPECT_TRUE(run.Boxes().empty());
    EXPECT_TRUE(run.DialogShown());
    EXPECT_TRUE(run.Saw(kSourceLine, kSourceLineText));

    // The clip: opened from resource 126 at start-up, played once connected, stopped at
    // the end.
    std::vector<DisplayEvent> events = run.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().kind, DisplayEvent::ClipOpen);
    EXPECT_EQ(events.front().value, 126);
    EXPECT_TRUE(HasEvent(run, DisplayEvent::ClipPlay));
    EXPECT_EQ(events.back().kind, DisplayEvent::ClipStop);

    // The status line follows the connection and then the two phases of the body.
    const int connected = StatusIndex(run, "Connected to 127.0.0.1");
    // Checked on its own because a missing text gives -1, which would pass the "less than" below.
    // Together the three checks prove that all three texts appeared, and in this order.
    EXPECT_GE(connected, 0);
    EXPECT_LT(connected, StatusIndex(run, kGettingInfo));
    EXPECT_LT(StatusIndex(run, kGettingInfo), StatusIndex(run, kRetrieving));
    EXPECT_EQ(run.TextsOf(kStatusLine).back(), kRetrieving);

    const bool announced = c.framing == CompleteCase::Announced;
    // Compares two truth values, so the range must be set when the length is known and must not be
    // set otherwise. The empty body counts as announced: it gets a range but no position.
    EXPECT_EQ(HasEvent(run, DisplayEvent::BarRange), announced);
    std::vector<std::string> captions = run.TextsOf(kDialogCaption);
    // An empty body has a known length but no block to report, so no percentage caption is
    // expected for it.
    if (announced && c.size > 0) {
        ASSERT_FALSE(captions.empty());
        EXPECT_EQ(captions.back(), "100% of Corvane Components Completed");
        // There are 101 whole percentages from 0 to 100. The 300000-byte body takes 293 blocks of
        // 1024 bytes, so a caption set for every block would exceed the limit; the caption may
        // change only with the percentage.
        EXPECT_LE(captions.size(), 101u);
    } else {
        EXPECT_TRUE(captions.empty());
    }
    if (c.size == 0) {
        EXPECT_FALSE(HasEvent(run, DisplayEvent::BarPosition));
    }
}

// The 1025-byte case ends in a block of a single byte, and that short block must still bring the
// caption to 100%.
INSTANTIATE_TEST_SUITE_P(Framings, CompleteDownload,
                         ::testing::Values(CompleteCase{"WithLength", 300000, CompleteCase::Announced},
                                           CompleteCase{"UntilClose", 70000, CompleteCase::UntilClose},
                                           CompleteCase{"Chunked", 50000, CompleteCase::Chunked},
                                           CompleteCase{"EmptyBody", 0, CompleteCase::Announced},
                                           CompleteCase{"OneBlockAndAByte", 1025, CompleteCase::Announced}),
                         [](const ::testing::TestParamInfo<CompleteCase>& param) { return param.param.name; });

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
    ExpectOneBox(run, kNoValidHttpResponse);
    EXPECT_FALSE(FileExists(dest));
    // The information text opens the body phase, so its absence shows that the status was refused
    // before any body was read.
    EXPECT_EQ(StatusIndex(run, kGettingInfo), -1);
}

// 204 and 206 are success codes in HTTP and still have to be refused: being in the 200 range is
// not enough to count as the file.
INSTANTIATE_TEST_SUITE_P(Statuses, RefusedStatus, ::testing::Values(204, 206, 304, 404, 500));

// ---- Failures with a code -------------------------------------------------------------

TEST(DownloadFailure, RefusedConnectionShowsTheClientsCode)
{
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    CDownloadRun run("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/file", dest);
    EXPECT_EQ(run.Result(), 1);
    ExpectOneBox(run, "An error occurred connecting to the server, Error:12029");
    EXPECT_FALSE(FileExists(dest));
}

TEST(DownloadFailure, BodyCutShortIsAnErrorAndLeavesNoFile)
{
    CHttpTestServer server;
    server.On("/file", [](CHttpExchange& exchange) {
        // Announces 10000 bytes and sends 4000. The status is a good 200, so only the missing 6000
        // bytes can tell the download that it failed.
        exchange.Send("HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n" + PatternBody(4000));
        exchange.CloseAfter();
    });
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    CDownloadRun run(server.Url("/file"), dest);
    EXPECT_EQ(run.Result(), 1);
    ExpectOneBox(run, "An error occurred while downloading the file, Error:12030");
    EXPECT_FALSE(FileExists(dest));
}

TEST(DownloadFailure, MissingFolderIsReportedBeforeAnyRequest)
{
    CHttpTestServer server;
    server.On("/file", ServeBody("never"));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("no such folder\\file.bin");
    CDownloadRun run(server.Url("/file"), dest);
    EXPECT_EQ(run.Result(), 1);
    // Error 3 is the Windows code for a path that was not found. Together with the two checks
    // below it fixes the order: the destination is opened before the dialog appears and before the
    // server is contacted.
    ExpectOneBox(run, "An error occured while opening the file to be downloaded, Error:3");
    EXPECT_FALSE(run.DialogShown());
    EXPECT_TRUE(server.Requests().empty());
}

TEST(DownloadFailure, TextThatIsNoUrlEndsAtOnceWithoutDialog)
{
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    for (const char* url : {"", ":"}) {
        CDownloadRun run(url, dest);
        // The brackets make the empty URL visible in a failure report.
        EXPECT_EQ(run.Result(), 1) << "[" << url << "]";
        EXPECT_FALSE(run.DialogShown()) << "[" << url << "]";
        EXPECT_TRUE(run.Boxes().empty()) << "[" << url << "]";
        EXPECT_FALSE(FileExists(dest)) << "[" << url << "]";
    }
}

// ---- URLs -----------------------------------------------------------------------------

TEST(DownloadUrl, WithoutSchemeIsFetchedOverHttp)
{
    CHttpTestServer server;
    const std::string body = PatternBody(5000);
    server.On("/file", ServeBody(body));
    CScratchFolder scratch;
    for (const std::string host : {"localhost", "127.0.0.1"}) {
        // Each host writes to its own file, so the result of the first round cannot satisfy the
        // check of the second.
        const std::string dest = scratch.Path(host + ".bin");
        CDownloadRun run(host + ":" + std::to_string(server.Port()) + "/file", dest);
        EXPECT_EQ(run.Result(), 0) << host;
        EXPECT_EQ(ReadWholeFile(dest), body) << host;
    }
}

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

TEST(DownloadFile, ExistingDestinationIsTruncatedAtStart)
{
    CGate gate;
    CHttpTestServer server;
    server.On("/file", ServeWhenOpen("new", gate));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    // Longer than the new content on purpose: without truncation, "new" would be followed by 4997
    // of the old characters.
    WriteWholeFile(dest, std::string(5000, 'o'));

    CDownloadRun run(server.Url("/file"), dest);
    // The gate holds the answer back, so once the request has arrived the file can be inspected
    // after its opening and before its first new byte.
    ASSERT_TRUE(run.WaitUntil([&] { return !server.Requests().empty(); }, "the request"));
    EXPECT_EQ(ReadWholeFile(dest), "");
    gate.Open();
    EXPECT_EQ(run.Result(), 0);
    EXPECT_EQ(ReadWholeFile(dest), "new");
}

// ---- Credentials ----------------------------------------------------------------------

TEST(DownloadCredentials, ServerLoginThenTheFile)
{
    CHttpTestServer server;
    server.On("/file", ServeAfterCredentials(401, "setup:s3cret", "the protected file"));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    CDownloadRun run(server.Url("/file"), dest);
    // The prompt has to be answered before the result is asked for, because the download cannot
    // finish while it waits for the login.
    ASSERT_TRUE(run.AnswerCredentials("setup", "s3cret"));
    EXPECT_EQ(run.Result(), 0);
    EXPECT_EQ(ReadWholeFile(dest), "the protected file");
    EXPECT_TRUE(run.Boxes().empty());
    std::vector<HttpRequest> requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    // The first request goes out without a login, so the credentials are sent only after the
    // server has asked. Looking at the first and last request leaves open how many lie between
    // them.
    EXPECT_EQ(requests.front().Header("Authorization"), "");
    EXPECT_EQ(requests.back().Header("Authorization"), "Basic " + Base64("setup:s3cret"));
}

TEST(DownloadCredentials, WrongLoginAsksAgain)
{
    CHttpTestServer server;
    server.On("/file", ServeAfterCredentials(401, "setup:s3cret", "the protected file"));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    CDownloadRun run(server.Url("/file"), dest);
    ASSERT_TRUE(run.AnswerCredentials("setup", "wrong"));
    // Succeeds only if a second prompt appears after the wrong password, which is the point of
    // this test.
    ASSERT_TRUE(run.AnswerCredentials("setup", "s3cret"));
    EXPECT_EQ(run.Result(), 0);
    EXPECT_EQ(ReadWholeFile(dest), "the protected file");
}

TEST(DownloadCredentials, DeclinedLoginIsAFailure)
{
    CHttpTestServer server;
    server.On("/file", ServeAfterCredentials(401, "setup:s3cret", "the protected file"));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    CDownloadRun run(server.Url("/file"), dest);
    ASSERT_TRUE(run.DeclineCredentials());
    EXPECT_EQ(run.Result(), 1);
    // Without a login the 401 stays the final answer, and it is reported like any other refused
    // status.
    ExpectOneBox(run, kNoValidHttpResponse);
    EXPECT_FALSE(FileExists(dest));
}

TEST(DownloadCredentials, ProxyLoginThenTheFile)
{
    // The scripted server plays the proxy here, so it sees the request that would otherwise go to
    // the named host.
    CHttpTestServer proxy;
    proxy.On("/file", ServeAfterCredentials(407, "staff:proxypw", "through the proxy"));
    // Has to exist before the run starts, since the session takes its proxy from these settings.
    // Being declared earlier, it is also destroyed after the run.
    CProxySetting setting("127.0.0.1:" + std::to_string(proxy.Port()));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    // The .example domain is reserved and belongs to no real host, so the file can only arrive
    // through the proxy.
    CDownloadRun run("http://files.example/file", dest);
    ASSERT_TRUE(run.AnswerCredentials("staff", "proxypw"));
    EXPECT_EQ(run.Result(), 0);
    EXPECT_EQ(ReadWholeFile(dest), "through the proxy");
    std::vector<HttpRequest> requests = proxy.Requests();
    ASSERT_FALSE(requests.empty());
    // The proxy is asked for the absolute URL (the client may add the default port).
    EXPECT_EQ(requests.front().target.rfind("http://files.example", 0), 0u) << requests.front().target;
    // The path is what remains of the absolute URL without scheme and host, which is why a handler
    // registered for "/file" can answer a proxy request.
    EXPECT_EQ(requests.front().path, "/file");
    EXPECT_EQ(requests.back().Header("Proxy-Authorization"), "Basic " + Base64("staff:proxypw"));
}

// ---- Cancel and close -----------------------------------------------------------------

enum class StopBy { CancelButton, CloseBox };

void PrintTo(StopBy way, std::ostream* out)
{
    *out << (way == StopBy::CancelButton ? "Cancel" : "CloseBox");
}

class StopDuringBody : public ::testing::TestWithParam<StopBy> {};

TEST_P(StopDuringBody, DeletesThePartialFileQuietly)
{
    CGate gate;
    CHttpTestServer server;
    const std::string body = PatternBody(400000);
    server.On("/file", ServeInTwoParts(body, 100000, gate));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    CDownloadRun run(server.Url("/file"), dest);
    // Every whole block of the first part is on disk: the worker now waits for bytes that
    // the gate holds back, and the stop must end that wait.
    const unsigned long long wholeBlocks = 100000 / 1024 * 1024;
    // The division drops the remainder: 100000 / 1024 is 97, and 97 * 1024 is 99328. Waiting for
    // the full 100000 could hang, because the last 672 bytes do not fill a block and may not be
    // written yet.
    ASSERT_TRUE(run.WaitUntil([&] { return FileSizeOf(dest) >= wholeBlocks; }, "the first part on disk"));
    ASSERT_TRUE(run.CancelEnabled());
    // The difference of two tick counts is unsigned, so it stays right even if the counter wraps
    // to zero in between.
    const DWORD clicked = ::GetTickCount();
    if (GetParam() == StopBy::CancelButton) {
        run.ClickCancel();
    } else {
        run.ClickCloseBox();
    }
    EXPECT_EQ(run.Result(), 1);
    EXPECT_LT(::GetTickCount() - clicked, 2000u) << "the dialog stays after the stop";
    // Opened only after the result is in. Opened earlier, the server would send the rest, and the
    // test could no longer tell whether the stop itself ended the wait.
    gate.Open();

    // Cancel could not be pressed twice, and the status line said why the dialog waited.
    EXPECT_TRUE(run.Saw(kStatusLine, kAborting));
    std::vector<DisplayEvent> events = run.Events();
    // Looks for the event that disabled the button, value 0, anywhere in the run, since its place
    // among the other events does not matter here.
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const DisplayEvent& e) {
        return e.kind == DisplayEvent::CancelEnabled && e.value == 0;
    }));
    EXPECT_TRUE(run.Boxes().empty());
    EXPECT_FALSE(FileExists(dest));
}

INSTANTIATE_TEST_SUITE_P(Ways, StopDuringBody, ::testing::Values(StopBy::CancelButton, StopBy::CloseBox),
                         [](const ::testing::TestParamInfo<StopBy>& param) {
                             return param.param == StopBy::CancelButton ? std::string("Cancel") : "CloseBox";
                         });

TEST(DownloadCancel, WhileHeadersAreHeldBackEndsAtOnce)
{
    CGate gate;
    CHttpTestServer server;
    server.On("/file", ServeWhenOpen(PatternBody(50000), gate));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    CDownloadRun run(server.Url("/file"), dest);
    // Both conditions are needed: the request shows that the download is now waiting for headers,
    // and the click needs a dialog to go to.
    ASSERT_TRUE(run.WaitUntil([&] { return !server.Requests().empty() && run.Dialog() != nullptr; }, "the request"));
    const DWORD clicked = ::GetTickCount();
    run.ClickCancel();
    EXPECT_EQ(run.Result(), 1);
    EXPECT_LT(::GetTickCount() - clicked, 2000u) << "the dialog waited for the server";
    gate.Open();

    EXPECT_TRUE(run.Saw(kStatusLine, kAborting));
    EXPECT_TRUE(run.Boxes().empty());
    EXPECT_FALSE(FileExists(dest));
    // The request was abandoned: no body phase began.
    EXPECT_EQ(StatusIndex(run, kGettingInfo), -1);
    EXPECT_FALSE(HasEvent(run, DisplayEvent::BarPosition));
}

// ---- A handler that fails ------------------------------------------------------------

// A lack of memory inside a handler of the dialog must reach the installer as a failed
// download, never as the end of its process.
TEST(DialogHandlerFailure, AtStartUpEndsTheDialogWithResultOne)
{
    CHttpTestServer server;
    const std::string body = PatternBody(5000);
    server.On("/file", ServeBody(body));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    CLoadedDll dll;
    // Declared after the DLL it works on, and therefore destroyed before it.
    CFailingAllocation failing(dll.Module());
    ASSERT_TRUE(failing.Installed());

    {
        // The callback arms the failure when WM_INITDIALOG comes through, so the next allocation
        // on the dialog's own thread fails. Other threads, such as the server's, are not affected.
        CDownloadRun run(server.Url("/file"), dest, [](HWND, UINT message, WPARAM) {
            if (message == WM_INITDIALOG) {
                CFailingAllocation::FailNextOnThisThread();
            }
        });
        EXPECT_EQ(run.Result(), 1);
        // Proves that the armed allocation really failed; a result of 1 alone could have another
        // cause.
        EXPECT_TRUE(CFailingAllocation::Failed());
        EXPECT_FALSE(run.DialogShown());
        EXPECT_TRUE(run.Boxes().empty());
    }
    // The destination is opened before the dialog, so a dialog that ends at start-up must still
    // have its file removed.
    EXPECT_FALSE(FileExists(dest));
    EXPECT_TRUE(server.Requests().empty());

    // The process and the DLL go on: the next download works.
    CDownloadRun again(server.Url("/file"), dest);
    EXPECT_EQ(again.Result(), 0);
    EXPECT_EQ(ReadWholeFile(dest), body);
}

TEST(DialogHandlerFailure, LaterStopsTheDownloadAsOnCancel)
{
    CGate gate;
    CHttpTestServer server;
    server.On("/file", ServeInTwoParts(PatternBody(400000), 100000, gate));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    CLoadedDll dll;
    CFailingAllocation failing(dll.Module());
    ASSERT_TRUE(failing.Installed());

    CDownloadRun run(server.Url("/file"), dest, [](HWND, UINT message, WPARAM wParam) {
        // The low word of wParam holds the control's identifier. The failure is armed for the
        // cancel command itself, so the download has to stop even though the handler that should
        // stop it ran out of memory.
        if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
            CFailingAllocation::FailNextOnThisThread();
        }
    });
    ASSERT_TRUE(run.WaitUntil([&] { return FileSizeOf(dest) >= 100000 / 1024 * 1024; }, "the first part on disk"));
    run.ClickCancel();
    // The gate may open only after this. Otherwise the rest of the body could arrive before the
    // cancel was handled, and the download might complete.
    ASSERT_TRUE(run.WaitUntil([] { return CFailingAllocation::Failed(); }, "the failed allocation"));
    gate.Open();

    // The server was free to send the remaining 300000 bytes by now, yet the run must still count
    // as cancelled and leave no file.
    EXPECT_EQ(run.Result(), 1);
    EXPECT_TRUE(run.Boxes().empty());
    EXPECT_FALSE(FileExists(dest));
}

} // namespace

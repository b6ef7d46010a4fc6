// The extended download on a system whose TLS 1.2 is off by default for WinINet: the DLL
// loaded by name, GetFileFromURLExW against the TLS-1.2-only listeners. The call goes on
// through WinHTTP with TLS 1.2 and everything holds there: the file arrives whole, refused
// certificates stay refused, Cancel ends a stalled body at once, a cut body is resumed, the
// hash is checked. With TLS 1.2 on (suite names with "Tls12On") WinINet carries the call
// and WinHTTP is never tried; the plain export stays on WinINet alone.
//
// Which client asked is what the server saw: its log names the client of every request
// (tls12_server.py), read here from IH_TLS12_SERVER_LOG. Each row asks with an id of its own.
#include "tls12_setup.h"

#include "download_expect.h"
#include "extended_call.h"
#include "scratch_folder.h"
#include "wide_text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using std::chrono::milliseconds;

const char kImpossible[] =
    "The secure (https) connection to the server could not be made, Error:12157. The server needs a TLS version that "
    "this system does not offer, or it presented a certificate that this system does not accept";
const char kConnectError12157[] = "An error occurred connecting to the server, Error:12157";

// An id that no other row (and no other run against the same server) uses.
std::string RowId()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(test->test_suite_name()) + "." + test->name() + "." + std::to_string(::GetTickCount());
}

// The server's log from `offset` on; its length before a call is the offset of what came
// with it.
std::string ServerLog(std::size_t offset = 0)
{
    const char* path = std::getenv("IH_TLS12_SERVER_LOG");
    const std::string log = path != nullptr ? ReadWholeFile(std::string(path)) : std::string();
    return offset < log.size() ? log.substr(offset) : std::string();
}

// The clients the server logged for requests that carry `id` ("winhttp", "wininet"), in order.
std::vector<std::string> ClientsSeen(const std::string& id)
{
    std::vector<std::string> clients;
    std::istringstream lines(ServerLog());
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t at = line.find(" client=");
        if (line.find("id=" + id) != std::string::npos && at != std::string::npos) {
            clients.push_back(line.substr(at + 8, line.find_first_of(" \r", at + 8) - (at + 8)));
        }
    }
    return clients;
}

std::string Joined(const std::vector<std::string>& texts)
{
    std::string joined;
    for (const std::string& text : texts) {
        joined += (joined.empty() ? "" : ",") + text;
    }
    return joined.empty() ? "none" : joined;
}

struct Outcome {
    int result = -1;
    std::string errorText;
    long long ms = 0;
};

// GetFileFromURLExW on this thread; /silent unless the options say otherwise.
Outcome DownloadWide(const std::string& url, const std::wstring& dest, const std::wstring& options)
{
    CLoadedDll dll;
    Outcome outcome;
    if (!dll.Loaded()) {
        ADD_FAILURE() << "installhelper.dll cannot be loaded";
        return outcome;
    }
    const Clock::time_point start = Clock::now();
    outcome.result = dll.GetFileFromURLExW()(Widen(url).c_str(), dest.c_str(), options.c_str());
    outcome.ms = MsSince(start);
    outcome.errorText = AsciiOf(dll.LastErrorText());
    return outcome;
}

std::string Figures(const Outcome& outcome, const std::string& id, const std::string& dest)
{
    return "result " + std::to_string(outcome.result) + " after " + std::to_string(outcome.ms) + " ms, " +
           FileState(dest) + ", clients " + Joined(ClientsSeen(id)) + ", text \"" + outcome.errorText + "\"";
}

// ---- TLS 1.2 off by default: the second path ---------------------------------------------

struct FileCase {
    const char* name;
    const char* path;     // on the GOOD listener; "?id=" follows
    const wchar_t* options;
    bool sha256;          // /sha256= the served file's is added
    bool arrives;         // else it fails with the hash text and leaves no file
};

class SecondTransportTls12Off : public ::testing::TestWithParam<FileCase> {};

TEST_P(SecondTransportTls12Off, CarriesTheCall)
{
    const FileCase& c = GetParam();
    const std::string origin = ListenerOrigin("GOOD");
    const std::string expected = ExpectedFile();
    if (origin.empty() || expected.empty()) {
        GTEST_SKIP() << kNeedsTls12Server;
    }
    const std::string id = RowId();
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    std::wstring options = c.options;
    if (c.sha256) {
        options += L" /sha256=" + Widen(Sha256Of(expected));
    }
    const Outcome outcome = DownloadWide(origin + c.path + "?id=" + id, WideFromAscii(dest), options);
    PrintFigures(Figures(outcome, id, dest));

    const std::vector<std::string> clients = ClientsSeen(id);
    ASSERT_FALSE(clients.empty());
    for (const std::string& client : clients) {
        EXPECT_EQ(client, "winhttp") << "WinINet never reaches a TLS-1.2-only server here";
    }
    if (c.arrives) {
        EXPECT_EQ(outcome.result, 0) << outcome.errorText;
        EXPECT_EQ(outcome.errorText, "");
        EXPECT_TRUE(ReadWholeFile(dest) == expected) << FileState(dest);
    } else {
        EXPECT_EQ(outcome.result, 1);
        EXPECT_EQ(outcome.errorText.rfind("The downloaded file does not match: its SHA-256 should be ", 0), 0u)
            << outcome.errorText;
        EXPECT_FALSE(FileExists(dest)) << FileState(dest);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SecondTransportTls12Off,
    ::testing::Values(FileCase{"WholeFile", "/file.bin", L"/silent", false, true},
                      FileCase{"WholeFileWithDialog", "/file.bin", L"", false, true},
                      FileCase{"ResumedAfterACut", "/cut/file.bin", L"/silent /retries=1", true, true},
                      FileCase{"HashMatches", "/file.bin", L"/silent", true, true},
                      FileCase{"HashDiffers", "/wrong-hash/file.bin", L"/silent", true, false}),
    [](const ::testing::TestParamInfo<FileCase>& param) { return param.param.name; });

// A refused certificate stays refused on the second path: WinINet fails the handshake,
// WinHTTP refuses the certificate, and the text says that no secure connection was made.
class SecondTransportCertificateTls12Off : public ::testing::TestWithParam<const char*> {};

TEST_P(SecondTransportCertificateTls12Off, IsRefused)
{
    const std::string origin = ListenerOrigin(GetParam());
    if (origin.empty()) {
        GTEST_SKIP() << kNeedsTls12Server;
    }
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    const std::size_t logBefore = ServerLog().size();
    const Outcome outcome = DownloadWide(origin + "/file.bin", WideFromAscii(dest), L"/silent");
    const std::string seen = ServerLog(logBefore);
    PrintFigures(Figures(outcome, "-", dest) + "; the server saw:\n" + seen);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.errorText, kImpossible);
    EXPECT_FALSE(FileExists(dest)) << FileState(dest);
    // WinINet's handshake fails; WinHTTP's TLS 1.2 handshake completes, and it refuses the
    // certificate before it sends anything.
    const std::string name = GetParam();
    EXPECT_NE(seen.find(name + ": handshake failed"), std::string::npos);
    EXPECT_NE(seen.find(name + ": handshake completed, TLSv1.2"), std::string::npos);
    EXPECT_EQ(seen.find(name + ": \"GET"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Listeners, SecondTransportCertificateTls12Off,
                         ::testing::Values("EXPIRED", "OTHER_HOST", "UNTRUSTED"),
                         [](const ::testing::TestParamInfo<const char*>& param) { return std::string(param.param); });

// Cancel while the body has stalled on the second path: the dialog and the call end at once.
TEST(SecondTransportCancelTls12Off, EndsAStalledBodyAtOnce)
{
    const std::string origin = ListenerOrigin("GOOD");
    if (origin.empty()) {
        GTEST_SKIP() << kNeedsTls12Server;
    }
    const std::string id = RowId();
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    std::wstring errorText;
    const Clock::time_point started = Clock::now();
    CDownloadRun run(CallOf({true, origin + "/stall/file.bin?id=" + id, WideFromAscii(dest), L""}, errorText));
    ASSERT_TRUE(WaitFor([&] { return ReadWholeFile(dest).size() == 1000 && run.Dialog() != nullptr; }, HangCap()))
        << "the stall never began: " << FileState(dest) << ", clients " << Joined(ClientsSeen(id));
    ::Sleep(500);
    const long long clickedAt = MsSince(started);
    const Clock::time_point clicked = Clock::now();
    run.ClickCancel();
    const bool gone = WaitFor([&] { return run.Dialog() == nullptr; }, HangCap());
    const long long goneAfter = MsSince(clicked);
    AwaitReturn(run, clicked, gone ? HangCap() : milliseconds(0), [&] { return FileState(dest); });
    const long long returnedAfter = MsSince(clicked);
    PrintFigures("clicked " + std::to_string(clickedAt) + " ms after the start; dialog gone " +
                 std::to_string(goneAfter) + " ms and returned " + std::to_string(returnedAfter) +
                 " ms after the click; result " + std::to_string(run.Result()) + ", " + FileState(dest) +
                 ", clients " + Joined(ClientsSeen(id)));
    EXPECT_LE(milliseconds(returnedAfter), kCancelBound);
    EXPECT_EQ(run.Result(), 1);
    EXPECT_EQ(AsciiOf(errorText), "The download was cancelled");
    EXPECT_TRUE(run.Boxes().empty()) << BoxTexts(run.Boxes());
    EXPECT_FALSE(FileExists(dest)) << FileState(dest);
    EXPECT_EQ(Joined(ClientsSeen(id)), "winhttp");
}

// A server that asks for credentials, under /silent: nobody can be asked.
TEST(SecondTransportCredentialsTls12Off, FailWithAClearTextUnderSilent)
{
    const std::string origin = ListenerOrigin("GOOD");
    if (origin.empty()) {
        GTEST_SKIP() << kNeedsTls12Server;
    }
    const std::string id = RowId();
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    const Outcome outcome = DownloadWide(origin + "/status/401?id=" + id, WideFromAscii(dest), L"/silent");
    PrintFigures(Figures(outcome, id, dest));
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.errorText,
              "The server asks for a user name and password, which a download without a window cannot ask for");
    EXPECT_FALSE(FileExists(dest)) << FileState(dest);
    EXPECT_EQ(Joined(ClientsSeen(id)), "winhttp");
}

// The plain export keeps to WinINet: it fails here as it always did.
TEST(PlainCallTls12Off, StaysOnTheFirstClient)
{
    const std::string origin = ListenerOrigin("GOOD");
    if (origin.empty()) {
        GTEST_SKIP() << kNeedsTls12Server;
    }
    const std::string id = RowId();
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    const Clock::time_point started = Clock::now();
    CDownloadRun run(origin + "/file.bin?id=" + id, dest);
    const int result = run.Result();
    PrintFigures("result " + std::to_string(result) + " after " + std::to_string(MsSince(started)) + " ms, " +
                 BoxTexts(run.Boxes()) + ", " + FileState(dest) + ", clients " + Joined(ClientsSeen(id)));
    EXPECT_EQ(result, 1);
    ExpectOneBox(run.Boxes(), kConnectError12157);
    EXPECT_FALSE(FileExists(dest)) << FileState(dest);
    EXPECT_EQ(Joined(ClientsSeen(id)), "none");
}

// ---- TLS 1.2 on: the first path only -------------------------------------------------------

TEST(SecondTransportTls12On, IsNeverTried)
{
    const std::string origin = ListenerOrigin("GOOD");
    const std::string expected = ExpectedFile();
    if (origin.empty() || expected.empty()) {
        GTEST_SKIP() << kNeedsTls12Server;
    }
    const std::string id = RowId();
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    const Outcome outcome = DownloadWide(origin + "/file.bin?id=" + id, WideFromAscii(dest), L"/silent");
    PrintFigures(Figures(outcome, id, dest));
    EXPECT_EQ(outcome.result, 0) << outcome.errorText;
    EXPECT_TRUE(ReadWholeFile(dest) == expected) << FileState(dest);
    EXPECT_EQ(Joined(ClientsSeen(id)), "wininet");
}

} // namespace

// The extended download on a system whose TLS 1.2 is off by default for WinINet: the DLL
// loaded by name, GetFileFromURLExW against the TLS-1.2-only listeners. The call goes on
// through WinHTTP with TLS 1.2 and everything holds there: the file arrives whole, refused
// certificates stay refused, Cancel ends a stalled body at once, a cut body is resumed, the
// hash is checked. With TLS 1.2 on (suite names with "Tls12On") WinINet carries the call
// and WinHTTP is never tried; the plain export stays on WinINet alone.
//
// The proxy row drives the WinHTTP transport itself, with the proxy that the WinINet room
// reads from the user's settings.
//
// Which client asked is what the server saw: its log names the client of every request
// (tls12_server.py), read here from IH_TLS12_SERVER_LOG. Each row asks with an id of its own.
#include "tls12_setup.h"

#include "download_expect.h"
#include "string_ids.h"
#include "winhttp_transport.h"
#include "wininet_transport.h"
#include "extended_call.h"
#include "scratch_folder.h"
#include "wide_text.h"
#include "window_watch.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <ostream>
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
        FAIL() << kNeedsTls12Server;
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
        FAIL() << kNeedsTls12Server;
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
        FAIL() << kNeedsTls12Server;
    }
    const std::string id = RowId();
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    std::wstring errorText;
    const Clock::time_point started = Clock::now();
    CDownloadRun run(CallOf({true, origin + "/stall/file.bin?id=" + id, WideFromAscii(dest), L""}, errorText));
    // The extended download writes beside the destination until the file is complete.
    ASSERT_TRUE(WaitFor([&] { return LargestFileBeside(dest) == 1000 && run.Dialog() != nullptr; }, HangCap()))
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
    // Nor the file it was written into beside the destination.
    EXPECT_TRUE(NamesBeside(dest).empty()) << FileState(dest);
    EXPECT_EQ(Joined(ClientsSeen(id)), "winhttp");
}

// A server that asks for credentials, under /silent: nobody can be asked.
TEST(SecondTransportCredentialsTls12Off, FailWithAClearTextUnderSilent)
{
    const std::string origin = ListenerOrigin("GOOD");
    if (origin.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    const std::string id = RowId();
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    const Outcome outcome = DownloadWide(origin + "/status/401?id=" + id, WideFromAscii(dest), L"/silent");
    PrintFigures(Figures(outcome, id, dest));
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.errorText, "The server answered 401 Unauthorized");
    EXPECT_FALSE(FileExists(dest)) << FileState(dest);
    EXPECT_EQ(Joined(ClientsSeen(id)), "winhttp");
}

// The system's credentials dialog of this process while it is shown (the one with a password
// field), else null; its fields' windows come with it.
struct CredentialsPrompt {
    HWND dialog = nullptr;
    HWND user = nullptr;
    HWND password = nullptr;
};

BOOL CALLBACK NoteField(HWND window, LPARAM found)
{
    auto* prompt = reinterpret_cast<CredentialsPrompt*>(found);
    if (WindowClassName(window) == "Edit") {
        const bool secret = (::GetWindowLongA(window, GWL_STYLE) & ES_PASSWORD) != 0;
        if (secret && prompt->password == nullptr) {
            prompt->password = window;
        } else if (!secret && prompt->user == nullptr) {
            prompt->user = window;
        }
    }
    return TRUE;
}

BOOL CALLBACK DescribeChild(HWND window, LPARAM text)
{
    char title[64] = {};
    ::GetWindowTextA(window, title, sizeof title);
    *reinterpret_cast<std::string*>(text) += " [" + WindowClassName(window) + " id " +
                                             std::to_string(::GetDlgCtrlID(window)) + " \"" + title + "\" style " +
                                             std::to_string(::GetWindowLongA(window, GWL_STYLE)) + "]";
    return TRUE;
}

// For a failure report: every top-level window of the process with its children.
std::string WindowsOfThisProcess()
{
    std::string text;
    for (HWND window : TopLevelWindowsOf(::GetCurrentProcessId())) {
        text += "\n" + WindowClassName(window) + (::IsWindowVisible(window) ? " visible:" : " hidden:");
        ::EnumChildWindows(window, DescribeChild, reinterpret_cast<LPARAM>(&text));
    }
    return text;
}

CredentialsPrompt FindCredentialsPrompt()
{
    for (HWND window : TopLevelWindowsOf(::GetCurrentProcessId())) {
        CredentialsPrompt prompt;
        ::EnumChildWindows(window, NoteField, reinterpret_cast<LPARAM>(&prompt));
        if (::IsWindowVisible(window) && prompt.password != nullptr && prompt.user != nullptr) {
            prompt.dialog = window;
            return prompt;
        }
    }
    return CredentialsPrompt();
}

// A 401 on the second path: the system's credentials dialog asks, owned by the download
// dialog; the user's answer is sent and the file arrives, or Cancel ends the call.
class SecondTransportCredentialsPromptTls12Off : public ::testing::TestWithParam<bool> {};

TEST_P(SecondTransportCredentialsPromptTls12Off, AsksThroughTheSystemsDialog)
{
    const bool answer = GetParam();
    const std::string origin = ListenerOrigin("GOOD");
    const std::string expected = ExpectedFile();
    if (origin.empty() || expected.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    const std::string id = RowId();
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    std::wstring errorText;
    const Clock::time_point started = Clock::now();
    CDownloadRun run(CallOf({true, origin + "/auth/file.bin?id=" + id, WideFromAscii(dest), L""}, errorText));
    CredentialsPrompt prompt;
    if (!run.WaitUntil([&] { return (prompt = FindCredentialsPrompt()).dialog != nullptr; }, "the credentials dialog")) {
        std::fprintf(stderr, "windows: %s\n", WindowsOfThisProcess().c_str());
        std::fflush(stderr);
        run.DismissWindowsUntilFinished();
        return;
    }
    const HWND owner = ::GetWindow(prompt.dialog, GW_OWNER);
    const bool ownedByDownload = owner != nullptr && owner == run.Dialog();
    if (answer) {
        ::SetWindowTextA(prompt.user, "user");
        ::SetWindowTextA(prompt.password, "secret");
        ::PostMessageA(prompt.dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    } else {
        ::PostMessageA(prompt.dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    if (!WaitFor([&] { return run.Finished(); }, HangCap())) {
        std::fprintf(stderr, "the call goes on; windows: %s\n", WindowsOfThisProcess().c_str());
        std::fflush(stderr);
        ADD_FAILURE() << "the call did not end after the credentials dialog was answered";
        run.DismissWindowsUntilFinished();
        return;
    }
    const int result = run.Result();
    PrintFigures("result " + std::to_string(result) + " after " + std::to_string(MsSince(started)) + " ms, " +
                 FileState(dest) + ", clients " + Joined(ClientsSeen(id)) + ", owned by the download dialog: " +
                 (ownedByDownload ? "yes" : "no") + ", text \"" + AsciiOf(errorText) + "\"");
    EXPECT_TRUE(ownedByDownload);
    if (answer) {
        EXPECT_EQ(result, 0) << AsciiOf(errorText);
        EXPECT_TRUE(ReadWholeFile(dest) == expected) << FileState(dest);
        EXPECT_EQ(Joined(ClientsSeen(id)), "winhttp,winhttp") << "the challenge, then the file";
    } else {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(AsciiOf(errorText), "The server answered 401 Unauthorized");
        EXPECT_FALSE(FileExists(dest)) << FileState(dest);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, SecondTransportCredentialsPromptTls12Off, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Given" : "Declined");
                         });

// The plain export keeps to WinINet: it fails here as it always did.
TEST(PlainCallTls12Off, StaysOnTheFirstClient)
{
    const std::string origin = ListenerOrigin("GOOD");
    if (origin.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    const std::string id = RowId();
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    const Clock::time_point started = Clock::now();
    CDownloadRun run(origin + "/file.bin?id=" + id, dest);
    if (!WaitFor([&] { return run.Finished(); }, HangCap())) {
        std::fprintf(stderr, "the call goes on; windows: %s\n", WindowsOfThisProcess().c_str());
        std::fflush(stderr);
        ADD_FAILURE() << "the call did not end after the credentials dialog was answered";
        run.DismissWindowsUntilFinished();
        return;
    }
    const int result = run.Result();
    PrintFigures("result " + std::to_string(result) + " after " + std::to_string(MsSince(started)) + " ms, " +
                 BoxTexts(run.Boxes()) + ", " + FileState(dest) + ", clients " + Joined(ClientsSeen(id)));
    EXPECT_EQ(result, 1);
    ExpectOneBox(run.Boxes(), kConnectError12157);
    EXPECT_FALSE(FileExists(dest)) << FileState(dest);
    EXPECT_EQ(Joined(ClientsSeen(id)), "none");
}

// The silence limit holds on the second path: a stalled body ends after /timeout.
TEST(SecondTransportTimeoutTls12Off, EndsAStalledBody)
{
    const std::string origin = ListenerOrigin("GOOD");
    if (origin.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    const std::string id = RowId();
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    const Outcome outcome =
        DownloadWide(origin + "/stall/file.bin?id=" + id, WideFromAscii(dest), L"/silent /timeout=2");
    PrintFigures(Figures(outcome, id, dest));
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.errorText, "An error occurred while downloading the file, Error:12002");
    EXPECT_LE(milliseconds(outcome.ms), HangCap());
    EXPECT_FALSE(FileExists(dest)) << FileState(dest);
    EXPECT_EQ(Joined(ClientsSeen(id)), "winhttp");
}

// A URL as the value of a query field.
std::string Encoded(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '-' || c == '.' || c == '_') {
            encoded += c;
        } else {
            encoded += std::string("%") + kHex[byte >> 4] + kHex[byte & 15];
        }
    }
    return encoded;
}

// `hops` redirects on the GOOD listener, then `target`.
std::string RedirectChain(const std::string& origin, int hops, const std::string& target)
{
    std::string url = target;
    for (int hop = 0; hop < hops; ++hop) {
        url = origin + "/redirect?to=" + Encoded(url);
    }
    return url;
}

struct RedirectCase {
    const char* name;
    int hops;
    bool toPlainHttp; // the last one leads to http on the plain listener
    const char* text; // empty: the file arrives
};

class SecondTransportRedirectTls12Off : public ::testing::TestWithParam<RedirectCase> {};

// Redirects on the second path are the worker's own: followed up to ten, never to http.
TEST_P(SecondTransportRedirectTls12Off, FollowsTheRules)
{
    const RedirectCase& c = GetParam();
    const std::string origin = ListenerOrigin("GOOD");
    const std::string plain = ListenerOrigin("PLAIN");
    const std::string expected = ExpectedFile();
    if (origin.empty() || plain.empty() || expected.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    const std::string id = RowId();
    const std::string file = (c.toPlainHttp ? "http" + plain.substr(5) : origin) + "/file.bin?id=" + id;
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    const Outcome outcome = DownloadWide(RedirectChain(origin, c.hops, file), WideFromAscii(dest), L"/silent");
    PrintFigures(Figures(outcome, id, dest));
    if (*c.text == '\0') {
        EXPECT_EQ(outcome.result, 0) << outcome.errorText;
        EXPECT_TRUE(ReadWholeFile(dest) == expected) << FileState(dest);
        EXPECT_EQ(Joined(ClientsSeen(id)), "winhttp");
    } else {
        EXPECT_EQ(outcome.result, 1);
        EXPECT_EQ(outcome.errorText, c.text);
        EXPECT_FALSE(FileExists(dest)) << FileState(dest);
        EXPECT_EQ(Joined(ClientsSeen(id)), "none") << "the file's request was never to be made";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SecondTransportRedirectTls12Off,
    ::testing::Values(
        RedirectCase{"Ten", 10, false, ""},
        RedirectCase{"Eleven", 11, false,
                     "The server redirected the download too often, or to an address that cannot be downloaded, "
                     "Error:12156"},
        RedirectCase{"ToHttp", 1, true,
                     "The server redirected a secure (https) download to an insecure address, Error:12040"}),
    [](const ::testing::TestParamInfo<RedirectCase>& param) { return param.param.name; });

// The user's proxy as WinINet has it (no bypass list), for the rest of this process.
bool SetUserProxy(const std::string& server)
{
    INTERNET_PER_CONN_OPTIONA options[2] = {};
    options[0].dwOption = INTERNET_PER_CONN_FLAGS;
    options[0].Value.dwValue = server.empty() ? PROXY_TYPE_DIRECT : (PROXY_TYPE_DIRECT | PROXY_TYPE_PROXY);
    options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
    options[1].Value.pszValue = const_cast<char*>(server.c_str());
    INTERNET_PER_CONN_OPTION_LISTA list = {};
    list.dwSize = sizeof list;
    list.dwOptionCount = server.empty() ? 1 : 2;
    list.pOptions = options;
    return ::InternetSetOptionA(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, sizeof list) != FALSE;
}

// What the transport passes on to the worker's status line.
class CRecordedEvents : public CTransportEvents {
public:
    void ShowConnectionStatus(UINT messageId, const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_texts += std::to_string(messageId) + " " + text + "; ";
        m_ids.push_back(messageId);
    }
    bool Saw(UINT messageId) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::find(m_ids.begin(), m_ids.end(), messageId) != m_ids.end();
    }
    std::string Texts() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<UINT> m_ids;
    std::string m_texts;
};

// The proxy that the user's settings name for WinINet, as the WinINet room reads it and hands
// it to the WinHTTP room: here the PROXY listener, which tunnels to the loopback. (A whole
// call through a proxy cannot be a row here: Wine 8's WinINet ends the process with a failed
// assertion, netconnection.c line 299, when it tries a failed handshake again through a
// proxy's tunnel.)
TEST(SecondTransportProxyTls12Off, IsTheUsersWinInetProxy)
{
    const std::string origin = ListenerOrigin("GOOD");
    const std::string tunnel = ListenerOrigin("PROXY");
    const std::string expected = ExpectedFile();
    if (origin.empty() || tunnel.empty() || expected.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    const std::string proxy = "127.0.0.1:" + tunnel.substr(tunnel.rfind(':') + 1);
    ASSERT_TRUE(SetUserProxy(proxy)) << ::GetLastError();
    const TransportProxy read = ReadUserProxy();
    SetUserProxy("");
    EXPECT_EQ(read.server, proxy);
    EXPECT_EQ(ReadUserProxy().server, "") << "direct again";

    const std::string id = RowId();
    const std::size_t logBefore = ServerLog().size();
    CKernelHandle abortEvent(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    CRecordedEvents events;
    std::unique_ptr<CTransport> transport = CreateWinHttpTransport(events, abortEvent.get(), 20000, read);
    TransportTarget target;
    target.secure = true;
    target.server = "localhost";
    target.port = static_cast<std::uint16_t>(std::stoi(origin.substr(origin.rfind(':') + 1)));
    target.object = "/file.bin?id=" + id;
    ASSERT_EQ(transport->OpenSession("tls12 probe").code, 0u);
    ASSERT_EQ(transport->Connect(target).code, 0u);
    ASSERT_EQ(transport->OpenRequest(target, "").code, 0u);
    const ::Outcome sent = transport->SendRequest();
    ASSERT_TRUE(sent.ending == Ending::Completed) << sent.code;
    unsigned status = 0;
    EXPECT_TRUE(transport->QueryStatus(status));
    std::string body;
    char block[4096];
    DWORD count = 0;
    while (transport->ReadBody(block, sizeof block, count).ending == Ending::Completed && count != 0) {
        body.append(block, count);
    }
    transport->Close();
    const std::string seen = ServerLog(logBefore);
    PrintFigures("proxy read \"" + read.server + "\" bypass \"" + read.bypass + "\"; status " +
                 std::to_string(status) + ", " + std::to_string(body.size()) + " bytes; statuses passed on: " +
                 events.Texts() + "; the server saw:\n" + seen);
    EXPECT_EQ(status, 200u);
    EXPECT_TRUE(body == expected);
    EXPECT_NE(seen.find("PROXY: \"CONNECT localhost:" + std::to_string(target.port) + " HTTP/1.1\" 200 - client=winhttp"),
              std::string::npos);
    EXPECT_EQ(Joined(ClientsSeen(id)), "winhttp");
    EXPECT_TRUE(events.Saw(IDS_CONNECTING_TO));
    EXPECT_TRUE(events.Saw(IDS_CONNECTED_TO));
}

// ---- TLS 1.2 on: the first path only -------------------------------------------------------

// The clients and the X-Api-Key fields the server logged for requests that carry `id`, as
// "client key" each, in order.
std::vector<std::string> KeysSeen(const std::string& id)
{
    std::vector<std::string> seen;
    std::istringstream lines(ServerLog());
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t client = line.find(" client=");
        const std::size_t key = line.find(" key=");
        if (line.find("id=" + id) != std::string::npos && client != std::string::npos && key != std::string::npos) {
            seen.push_back(line.substr(client + 8, line.find(' ', client + 8) - (client + 8)) + " " +
                           line.substr(key + 5, line.find_first_of(" \r", key + 5) - (key + 5)));
        }
    }
    return seen;
}

struct HeaderCase {
    const char* name;
    const char* path;       // on the GOOD listener; {ID} is the row's id, {FILE} the file's URL
    const wchar_t* options; // beyond /silent and the header
    std::size_t requests;
};

class SecondTransportHeaderTls12Off : public ::testing::TestWithParam<HeaderCase> {};

// The author's header on every request of the second path: the first, the one after a
// redirect on the same listener, the retry that asks for the rest.
TEST_P(SecondTransportHeaderTls12Off, GoesOnEveryRequest)
{
    const HeaderCase& c = GetParam();
    const std::string origin = ListenerOrigin("GOOD");
    const std::string expected = ExpectedFile();
    ASSERT_FALSE(origin.empty() || expected.empty()) << kNeedsTls12Server;
    const std::string id = RowId();
    std::string path = c.path;
    const std::size_t file = path.find("{FILE}");
    if (file != std::string::npos) {
        path.replace(file, 6, Encoded(origin + "/file.bin?id=" + id));
    }
    path.replace(path.find("{ID}"), 4, id);
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    const Outcome outcome = DownloadWide(origin + path, WideFromAscii(dest),
                                         std::wstring(L"/silent /header=\"X-Api-Key: k3y-2nd\" ") + c.options);
    PrintFigures(Figures(outcome, id, dest));
    EXPECT_EQ(outcome.result, 0) << outcome.errorText;
    EXPECT_TRUE(ReadWholeFile(dest) == expected) << FileState(dest);
    EXPECT_EQ(KeysSeen(id), std::vector<std::string>(c.requests, "winhttp k3y-2nd"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SecondTransportHeaderTls12Off,
    ::testing::Values(HeaderCase{"FirstRequest", "/file.bin?id={ID}", L"", 1},
                      HeaderCase{"AfterARedirect", "/redirect?id={ID}&to={FILE}", L"", 2},
                      HeaderCase{"RetryForTheRest", "/cut/file.bin?id={ID}", L"/retries=1", 2}),
    [](const ::testing::TestParamInfo<HeaderCase>& param) { return param.param.name; });

TEST(SecondTransportTls12On, IsNeverTried)
{
    const std::string origin = ListenerOrigin("GOOD");
    const std::string expected = ExpectedFile();
    if (origin.empty() || expected.empty()) {
        FAIL() << kNeedsTls12Server;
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

// ---- A body in chunks that the connection cuts, on the second path ---------------------

struct ChunkedCutCase {
    const char* name;
    const char* query;      // after "/chunked-cut/file.bin?"; "&id=" follows
    const wchar_t* options; // besides /silent
    int result;             // 0: the file arrives on a later try; 1: the good file stays
    const char* clients;    // the requests the server saw
};

void PrintTo(const ChunkedCutCase& c, std::ostream* out)
{
    *out << c.name;
}

// WinHTTP ends a cut body in chunks as it ends a whole one; the transport tells them apart
// by whether the client met the connection's end (docs/winhttp-notes.md). A cut body is a
// broken transfer: tried again under /retries, and the destination stays as it was.
class SecondTransportChunkedCutTls12Off : public ::testing::TestWithParam<ChunkedCutCase> {};

TEST_P(SecondTransportChunkedCutTls12Off, IsABrokenTransfer)
{
    const ChunkedCutCase& c = GetParam();
    const std::string origin = ListenerOrigin("GOOD");
    const std::string expected = ExpectedFile();
    ASSERT_FALSE(origin.empty() || expected.empty()) << kNeedsTls12Server;
    const std::string id = RowId();
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    const std::string good = "the good file\r\n" + std::string(5000, 'g');
    WriteWholeFile(dest, good);
    const Outcome outcome = DownloadWide(origin + "/chunked-cut/file.bin?" + c.query + "&id=" + id,
                                         WideFromAscii(dest), std::wstring(L"/silent ") + c.options);
    PrintFigures(Figures(outcome, id, dest));
    EXPECT_EQ(outcome.result, c.result) << outcome.errorText;
    if (c.result == 0) {
        EXPECT_TRUE(ReadWholeFile(dest) == expected) << FileState(dest);
    } else {
        EXPECT_EQ(outcome.errorText, "An error occurred while downloading the file, Error:12030");
        EXPECT_TRUE(ReadWholeFile(dest) == good) << FileState(dest);
    }
    EXPECT_EQ(NamesBeside(dest), std::vector<std::string>{"file.bin"});
    EXPECT_EQ(Joined(ClientsSeen(id)), c.clients);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SecondTransportChunkedCutTls12Off,
    ::testing::Values(
        ChunkedCutCase{"InsideAChunkEveryTry", "at=inside", L"/retries=2", 1, "winhttp,winhttp,winhttp"},
        ChunkedCutCase{"OnAChunkBoundaryEveryTry", "at=boundary", L"/retries=2", 1, "winhttp,winhttp,winhttp"},
        ChunkedCutCase{"InsideAChunkOnce", "at=inside&cuts=1", L"/retries=1", 0, "winhttp,winhttp"},
        ChunkedCutCase{"WholeInChunks", "at=inside&cuts=0", L"", 0, "winhttp"}),
    [](const ::testing::TestParamInfo<ChunkedCutCase>& param) { return std::string(param.param.name); });

} // namespace

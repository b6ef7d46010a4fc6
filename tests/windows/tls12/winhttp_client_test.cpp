// The WinHTTP client class (download/win/winhttp_client.h) in the prefix whose TLS 1.2 is
// off by default, against the TLS-1.2-only listeners: the file, refused certificates, a
// cancel during a stalled body (with the server holding on, and hanging up a moment after)
// and during a silent handshake, the silence limit, and a resume after a cut. Each row
// prints what it measured.
// winsock2.h (through the listener) must come before windows.h.
#include "silent_listener.h"

#include "tls12_setup.h"
#include "winhttp_client.h"
#include "winhttp_fetch.h"

#include "stuck_call.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace {

const DWORD kSilenceMs = 60000;

INTERNET_PORT PortOf(const std::string& origin)
{
    return static_cast<INTERNET_PORT>(std::stoi(origin.substr(origin.rfind(':') + 1)));
}

// How a call of the client ended, as the rows name it: a silent call is one that failed
// with Silence.
enum class CallEnd { Succeeded, Aborted, Silent, Failed };

CallEnd EndOf(const Outcome& outcome)
{
    switch (outcome.ending) {
    case Ending::Completed:
        return CallEnd::Succeeded;
    case Ending::Cancelled:
        return CallEnd::Aborted;
    case Ending::Failed:
        break;
    }
    return outcome.failure == TransferFailure::Silence ? CallEnd::Silent : CallEnd::Failed;
}

const char* EndName(CallEnd end)
{
    switch (end) {
    case CallEnd::Succeeded:
        return "succeeded";
    case CallEnd::Aborted:
        return "aborted";
    case CallEnd::Silent:
        return "silent";
    case CallEnd::Failed:
        return "failed";
    }
    return "?";
}

// A client with its own abort event, a request open on `path` of a listener.
class CClientRun {
public:
    explicit CClientRun(DWORD silenceMs = kSilenceMs)
        : m_abort(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_client(m_abort.get(), silenceMs)
    {
    }

    bool Open(INTERNET_PORT port, const std::wstring& path)
    {
        return m_client.OpenSession(L"tls12 probe", WinHttpProxy()) && m_client.Connect(L"localhost", port) &&
               m_client.OpenRequest(path, true);
    }

    // Reads the body to its end or to the first call that does not succeed.
    CallEnd ReadAll(std::string& body, std::atomic<DWORD>* progress = nullptr)
    {
        char block[1024];
        for (;;) {
            DWORD count = 0;
            const CallEnd end = EndOf(m_client.Read(block, sizeof block, count));
            if (end != CallEnd::Succeeded || count == 0) {
                return end;
            }
            body.append(block, count);
            if (progress != nullptr) {
                progress->store(static_cast<DWORD>(body.size()));
            }
        }
    }

    HANDLE AbortEvent() const { return m_abort.get(); }
    CWinHttpClient& Client() { return m_client; }

private:
    CKernelHandle m_abort;
    CWinHttpClient m_client;
};

class WinHttpClientTls12Off : public ::testing::Test {};

TEST_F(WinHttpClientTls12Off, GetsTheWholeFile)
{
    const std::string origin = ListenerOrigin("GOOD");
    const std::string expected = ExpectedFile();
    if (origin.empty() || expected.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    CClientRun run;
    ASSERT_TRUE(run.Open(PortOf(origin), L"/file.bin")) << ::GetLastError();
    ASSERT_EQ(EndOf(run.Client().SendRequest(L"")), CallEnd::Succeeded) << run.Client().Error();
    EXPECT_EQ(run.Client().StatusCode(), 200u);
    std::wstring length;
    EXPECT_TRUE(run.Client().QueryField(WINHTTP_QUERY_CONTENT_LENGTH, length));
    EXPECT_EQ(length, std::to_wstring(expected.size()));
    std::string body;
    EXPECT_EQ(run.ReadAll(body), CallEnd::Succeeded) << run.Client().Error();
    char protocols[16];
    std::snprintf(protocols, sizeof protocols, "0x%lx", run.Client().Protocols());
    PrintFigures(std::string("protocols ") + protocols + ", " + std::to_string(body.size()) + " bytes");
    EXPECT_TRUE(body == expected) << "the file differs from the one served";
}

class WinHttpClientCertificateTls12Off : public ::testing::TestWithParam<const char*> {};

TEST_P(WinHttpClientCertificateTls12Off, IsRefused)
{
    const std::string origin = ListenerOrigin(GetParam());
    if (origin.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    CClientRun run;
    ASSERT_TRUE(run.Open(PortOf(origin), L"/file.bin")) << ::GetLastError();
    const CallEnd end = EndOf(run.Client().SendRequest(L""));
    PrintFigures(std::string(GetParam()) + ": " + EndName(end) + ", error " + std::to_string(run.Client().Error()) +
                 ", secure failure flags " + std::to_string(run.Client().SecureFailureFlags()));
    EXPECT_EQ(end, CallEnd::Failed);
    EXPECT_EQ(run.Client().StatusCode(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Certificates, WinHttpClientCertificateTls12Off,
                         ::testing::Values("EXPIRED", "OTHER_HOST", "UNTRUSTED"),
                         [](const ::testing::TestParamInfo<const char*>& param) { return param.param; });

// Cancel while the body stalls after its first 1000 bytes: the abort event is set from
// another thread a second after they came; the read ends, and the client closes.
TEST_F(WinHttpClientTls12Off, CancelDuringAStalledBody)
{
    const std::string origin = ListenerOrigin("GOOD");
    if (origin.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    CClientRun run;
    ASSERT_TRUE(run.Open(PortOf(origin), L"/stall/file.bin")) << ::GetLastError();
    ASSERT_EQ(EndOf(run.Client().SendRequest(L"")), CallEnd::Succeeded) << run.Client().Error();
    std::atomic<DWORD> progress{0};
    Clock::time_point abortAt;
    std::thread canceller([&] {
        WaitFor([&] { return progress.load() >= 1000; }, HangCap());
        ::Sleep(1000);
        abortAt = Clock::now();
        ::SetEvent(run.AbortEvent());
    });
    std::string body;
    const CallEnd end = run.ReadAll(body, &progress);
    canceller.join();
    const long long endedMs = MsSince(abortAt);
    const Clock::time_point closeAt = Clock::now();
    run.Client().Close();
    PrintFigures(std::to_string(body.size()) + " bytes, then " + EndName(end) + " " + std::to_string(endedMs) +
                 " ms after the abort; closed in " + std::to_string(MsSince(closeAt)) + " ms");
    EXPECT_EQ(end, CallEnd::Aborted);
    EXPECT_EQ(body.size(), 1000u);
}

// The same Cancel, and a moment after it the server hangs up (the listener's /release), while
// Close waits for WinHTTP's last word on the abandoned request: it comes, and nothing of the
// call stays (neither its target nor the client nor the code).
TEST_F(WinHttpClientTls12Off, CancelDuringAStalledBodyThenTheServerHangsUp)
{
    const std::string origin = ListenerOrigin("GOOD");
    if (origin.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    CClientRun run;
    ASSERT_TRUE(run.Open(PortOf(origin), L"/stall/file.bin")) << ::GetLastError();
    ASSERT_EQ(EndOf(run.Client().SendRequest(L"")), CallEnd::Succeeded) << run.Client().Error();
    std::atomic<DWORD> progress{0};
    std::atomic<bool> released{false};
    std::thread canceller([&] {
        WaitFor([&] { return progress.load() >= 1000; }, HangCap());
        ::Sleep(300);
        ::SetEvent(run.AbortEvent());
        ::Sleep(100);
        WinHttpAsk ask;
        ask.url = origin + "/release";
        ask.protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
        released.store(FetchWithWinHttp(ask).status == 200);
    });
    std::string body;
    const CallEnd end = run.ReadAll(body, &progress);
    const Clock::time_point closeAt = Clock::now();
    const bool nothingStays = run.Client().Close();
    const long long closedMs = MsSince(closeAt);
    canceller.join();
    PrintFigures(std::to_string(body.size()) + " bytes, then " + EndName(end) + "; closed in " +
                 std::to_string(closedMs) + " ms, " + (nothingStays ? "nothing stays" : "the target stays"));
    EXPECT_EQ(end, CallEnd::Aborted);
    EXPECT_EQ(body.size(), 1000u);
    EXPECT_TRUE(released.load()) << "the listener did not answer /release";
    EXPECT_TRUE(nothingStays) << "WinHTTP never said its last word on the closed request";
}

TEST_F(WinHttpClientTls12Off, CancelDuringASilentHandshake)
{
    if (ListenerOrigin("GOOD").empty()) {
        FAIL() << kNeedsTls12Server;
    }
    CSilentListener silent;
    ASSERT_NE(silent.Port(), 0);
    CClientRun run;
    ASSERT_TRUE(run.Open(silent.Port(), L"/file.bin")) << ::GetLastError();
    Clock::time_point abortAt;
    std::thread canceller([&] {
        ::Sleep(2000);
        abortAt = Clock::now();
        ::SetEvent(run.AbortEvent());
    });
    const CallEnd end = EndOf(run.Client().SendRequest(L""));
    canceller.join();
    const long long endedMs = MsSince(abortAt);
    const Clock::time_point closeAt = Clock::now();
    run.Client().Close();
    PrintFigures(std::string("send ") + EndName(end) + " " + std::to_string(endedMs) +
                 " ms after the abort; closed in " + std::to_string(MsSince(closeAt)) + " ms");
    EXPECT_EQ(end, CallEnd::Aborted);
}

// The silence limit (2 s here) ends a stalled body and a silent handshake.
TEST_F(WinHttpClientTls12Off, SilenceLimitEndsAStallAndASilentHandshake)
{
    const std::string origin = ListenerOrigin("GOOD");
    if (origin.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    CClientRun stall(2000);
    ASSERT_TRUE(stall.Open(PortOf(origin), L"/stall/file.bin")) << ::GetLastError();
    ASSERT_EQ(EndOf(stall.Client().SendRequest(L"")), CallEnd::Succeeded) << stall.Client().Error();
    std::string body;
    Clock::time_point startedAt = Clock::now();
    const CallEnd stallEnd = stall.ReadAll(body);
    const long long stallMs = MsSince(startedAt);

    CSilentListener silent;
    ASSERT_NE(silent.Port(), 0);
    CClientRun handshake(2000);
    ASSERT_TRUE(handshake.Open(silent.Port(), L"/file.bin")) << ::GetLastError();
    startedAt = Clock::now();
    const CallEnd handshakeEnd = EndOf(handshake.Client().SendRequest(L""));
    const long long handshakeMs = MsSince(startedAt);
    PrintFigures(std::string("stalled body: ") + EndName(stallEnd) + " after " + std::to_string(stallMs) + " ms with " +
                 std::to_string(body.size()) + " bytes; silent handshake: " + EndName(handshakeEnd) + " after " +
                 std::to_string(handshakeMs) + " ms");
    EXPECT_EQ(stallEnd, CallEnd::Silent);
    EXPECT_EQ(handshakeEnd, CallEnd::Silent);
}

// A cut body ends like a whole one; the rest comes by range on a new request of the same
// client, and the parts make the file.
TEST_F(WinHttpClientTls12Off, CutBodyThenTheRestOnANewRequest)
{
    const std::string origin = ListenerOrigin("GOOD");
    const std::string expected = ExpectedFile();
    if (origin.empty() || expected.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    CClientRun run;
    ASSERT_TRUE(run.Open(PortOf(origin), L"/cut/file.bin?id=client-row")) << ::GetLastError();
    ASSERT_EQ(EndOf(run.Client().SendRequest(L"")), CallEnd::Succeeded) << run.Client().Error();
    std::wstring etag;
    ASSERT_TRUE(run.Client().QueryField(WINHTTP_QUERY_ETAG, etag));
    std::string body;
    const CallEnd cutEnd = run.ReadAll(body);
    const size_t cutSize = body.size();
    run.Client().CloseRequest();
    ASSERT_TRUE(run.Client().OpenRequest(L"/cut/file.bin?id=client-row", true)) << ::GetLastError();
    const std::wstring range = L"Range: bytes=" + std::to_wstring(cutSize) + L"-\r\nIf-Range: " + etag + L"\r\n";
    ASSERT_EQ(EndOf(run.Client().SendRequest(range)), CallEnd::Succeeded) << run.Client().Error();
    const DWORD status = run.Client().StatusCode();
    const CallEnd restEnd = run.ReadAll(body);
    PrintFigures(std::string("cut: ") + EndName(cutEnd) + " with " + std::to_string(cutSize) + " bytes; rest: status " +
                 std::to_string(status) + ", " + EndName(restEnd) + ", " + std::to_string(body.size() - cutSize) +
                 " bytes");
    EXPECT_EQ(cutEnd, CallEnd::Succeeded);
    EXPECT_LT(cutSize, expected.size());
    EXPECT_EQ(status, 206u);
    EXPECT_TRUE(body == expected) << "the two parts do not make the file";
}

} // namespace

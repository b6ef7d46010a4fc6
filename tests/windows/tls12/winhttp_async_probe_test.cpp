// WinHTTP's asynchronous mode under Wine: whether a call left pending on a stalled body or
// a silent handshake is abandoned at once by closing its handle, what the client reports
// then, and whether a receive time-out ends a stalled read by itself. Also whether the
// user's proxy settings can be read. Each row prints what it measured.
// winsock2.h (through the listener) must come before windows.h.
#include "silent_listener.h"

#include "tls12_setup.h"
#include "wininet_proxy.h"
#include "winhttp_fetch.h"

#include "stuck_call.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

const DWORD kTls12 = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
const DWORD kStallWaitMs = 3000;
// How long a row waits for HANDLE_CLOSING after closing a request with a call pending:
// longer than the time-outs the rows set (kRowTimeoutMs).
const int kClosingWaitMs = 12000;
const DWORD kRowTimeoutMs = 6000;

// What the callback saw: every status in order, the completion event, the outcome.
class CAsyncLog {
public:
    CAsyncLog() : m_completed(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

    HANDLE Completed() const { return m_completed.get(); }

    void OnStatus(DWORD status, LPVOID info, DWORD infoLength)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_seen.push_back(status);
        switch (status) {
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
            m_bytes = infoLength;
            break;
        case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
            m_bytes = *static_cast<DWORD*>(info);
            break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
            m_error = static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError;
            break;
        case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE:
            m_secureFailureFlags = *static_cast<DWORD*>(info);
            m_secureFailureSeen = true;
            return;
        case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
            m_closingAt = Clock::now();
            m_closed = true;
            return;
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
            break;
        default:
            return;
        }
        ::SetEvent(m_completed.get());
    }

    DWORD Error() const { return m_error; }
    DWORD Bytes() const { return m_bytes; }
    bool SecureFailureSeen() const { return m_secureFailureSeen; }
    DWORD SecureFailureFlags() const { return m_secureFailureFlags; }
    bool Closed() const { return m_closed.load(); }
    Clock::time_point ClosingAt() const { return m_closingAt; }
    std::string Seen()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::string text;
        for (DWORD status : m_seen) {
            char hex[16];
            std::snprintf(hex, sizeof hex, " 0x%lx", status);
            text += hex;
        }
        return text;
    }
    void ClearSeen()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_seen.clear();
    }

private:
    std::mutex m_lock;
    CUniqueHandle<KernelHandleTraits> m_completed;
    std::vector<DWORD> m_seen;
    DWORD m_error = 0;
    DWORD m_bytes = 0;
    bool m_secureFailureSeen = false;
    DWORD m_secureFailureFlags = 0;
    std::atomic<bool> m_closed{false};
    Clock::time_point m_closingAt;
};

void CALLBACK AsyncCallback(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD infoLength)
{
    if (context != 0) {
        reinterpret_cast<CAsyncLog*>(context)->OnStatus(status, info, infoLength);
    }
}

// An asynchronous session with TLS 1.2 asked for, a connection and a GET request.
// The log comes first, so that it outlives the handles whose callbacks reach it.
struct CAsyncRequest {
    CAsyncLog log;
    CWinHttpHandle session, connection, request;

    // Time-outs of 0: the client's own (connect 60 s, send and receive 30 s).
    bool Open(const std::wstring& host, INTERNET_PORT port, const std::wstring& path, DWORD receiveTimeoutMs,
              DWORD connectTimeoutMs = 60000)
    {
        session.reset(::WinHttpOpen(L"tls12 probe", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
        DWORD protocols = kTls12;
        if (!session ||
            !::WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols)) {
            return false;
        }
        if (receiveTimeoutMs != 0 &&
            !::WinHttpSetTimeouts(session.get(), 0, static_cast<int>(connectTimeoutMs), 60000,
                                  static_cast<int>(receiveTimeoutMs))) {
            return false;
        }
        if (::WinHttpSetStatusCallback(session.get(), AsyncCallback, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0) ==
            WINHTTP_INVALID_STATUS_CALLBACK) {
            return false;
        }
        connection.reset(::WinHttpConnect(session.get(), host.c_str(), port, 0));
        if (!connection) {
            return false;
        }
        request.reset(::WinHttpOpenRequest(connection.get(), L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                           WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE | WINHTTP_FLAG_REFRESH));
        return request.valid();
    }

    bool Send()
    {
        return ::WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0,
                                    reinterpret_cast<DWORD_PTR>(&log)) != FALSE;
    }

    // Send and response head; false with the failure's code in log.Error().
    bool SendAndReceive()
    {
        if (!Send() || !Await(10000) || log.Error() != 0) {
            return false;
        }
        return ::WinHttpReceiveResponse(request.get(), nullptr) && Await(10000) && log.Error() == 0;
    }

    // Waits for the pending call's completion; false when `ms` passes first.
    bool Await(DWORD ms) { return ::WaitForSingleObject(log.Completed(), ms) == WAIT_OBJECT_0; }

    // Reads until a call stays pending for kStallWaitMs: each read asks for what
    // WinHttpQueryDataAvailable announced, or for the whole buffer. The bytes read so far.
    DWORD ReadUntilStalled(bool askAvailable, bool& stalled)
    {
        static char buffer[65536];
        DWORD total = 0;
        stalled = false;
        for (;;) {
            DWORD size = sizeof buffer;
            if (askAvailable) {
                if (!::WinHttpQueryDataAvailable(request.get(), nullptr)) {
                    return total;
                }
                if (!Await(kStallWaitMs)) {
                    stalled = true;
                    return total;
                }
                if (log.Bytes() == 0 || log.Error() != 0) {
                    return total;
                }
                size = log.Bytes() < size ? log.Bytes() : size;
            }
            if (!::WinHttpReadData(request.get(), buffer, size, nullptr)) {
                return total;
            }
            if (!Await(kStallWaitMs)) {
                stalled = true;
                return total;
            }
            if (log.Bytes() == 0 || log.Error() != 0) {
                return total;
            }
            total += log.Bytes();
        }
    }
};

// Closes the request of a pending call: how long the close takes, and how long until the
// client says the handle is closing.
// With `unregister`, the callback is taken off the request first, and the row waits the
// whole time to see whether anything still comes.
std::string AbandonAndMeasure(CAsyncRequest& call, long long& closingMs, bool unregister = false)
{
    call.log.ClearSeen();
    const Clock::time_point closeAt = Clock::now();
    if (unregister) {
        ::WinHttpSetStatusCallback(call.request.get(), nullptr, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
    }
    call.request.reset();
    const long long closeMs = MsSince(closeAt);
    WaitFor([&] { return !unregister && call.log.Closed(); }, std::chrono::milliseconds(kClosingWaitMs));
    closingMs = call.log.Closed()
                    ? std::chrono::duration_cast<std::chrono::milliseconds>(call.log.ClosingAt() - closeAt).count()
                    : -1;
    const Clock::time_point restAt = Clock::now();
    call.connection.reset();
    call.session.reset();
    return "WinHttpCloseHandle(request) returned after " + std::to_string(closeMs) + " ms, HANDLE_CLOSING after " +
           std::to_string(closingMs) + " ms, connection and session closed in " + std::to_string(MsSince(restAt)) +
           " ms; statuses after the close:" + call.log.Seen() + "; last REQUEST_ERROR " +
           std::to_string(call.log.Error());
}

INTERNET_PORT PortOf(const std::string& origin)
{
    return static_cast<INTERNET_PORT>(std::stoi(origin.substr(origin.rfind(':') + 1)));
}

class WinHttpAsyncTls12Off : public ::testing::Test {};

// The server sends the head and 1000 bytes, then nothing. The reads ask
// WinHttpQueryDataAvailable first (and read what it announced) or ask for 64 KiB at once;
// the callback stays on the request when it is closed, or is taken off first. The
// session's connect and receive time-outs are kRowTimeoutMs, to see what ends the
// abandoned call.
struct StallRow {
    const char* name;
    bool askAvailable;
    bool unregister;
};

void PrintTo(const StallRow& row, std::ostream* out)
{
    *out << row.name;
}

class WinHttpStallTls12Off : public ::testing::TestWithParam<StallRow> {};

TEST_P(WinHttpStallTls12Off, StalledBodyIsAbandonedByClosingTheRequest)
{
    const StallRow& row = GetParam();
    const std::string origin = ListenerOrigin("GOOD");
    if (origin.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    CAsyncRequest call;
    ASSERT_TRUE(call.Open(L"localhost", PortOf(origin), L"/stall/file.bin", kRowTimeoutMs, kRowTimeoutMs))
        << ::GetLastError();
    ASSERT_TRUE(call.SendAndReceive()) << ::GetLastError() << " " << call.log.Error();
    const Clock::time_point readsAt = Clock::now();
    bool stalled = false;
    const DWORD bytes = call.ReadUntilStalled(row.askAvailable, stalled);
    ASSERT_TRUE(stalled) << "no call stayed pending";
    const long long pendingMs = MsSince(readsAt);
    long long closingMs = 0;
    const std::string figures = AbandonAndMeasure(call, closingMs, row.unregister);
    PrintFigures(std::to_string(bytes) + " bytes before the stall, closed " + std::to_string(pendingMs) +
                 " ms after the reads began; " + figures);
    EXPECT_EQ(bytes, row.askAvailable ? 1000u : 0u);
    if (row.unregister) {
        EXPECT_EQ(call.log.Seen(), "") << "a callback came after it was taken off";
    } else {
        EXPECT_GE(closingMs, 0) << "no HANDLE_CLOSING";
    }
}

INSTANTIATE_TEST_SUITE_P(Reads, WinHttpStallTls12Off,
                         ::testing::Values(StallRow{"QueryDataAvailableFirst", true, false},
                                           StallRow{"WholeBuffer", false, false},
                                           StallRow{"CallbackTakenOffFirst", true, true}),
                         [](const ::testing::TestParamInfo<StallRow>& param) { return param.param.name; });

// A handshake that the server never answers: whether the session's connect and receive
// time-outs (3 s each) end the send by themselves within 8 s, and, while it is still
// pending, whether it is abandoned by taking the callback off and closing the request.
TEST_F(WinHttpAsyncTls12Off, SilentHandshakeIsAbandonedByClosingTheRequest)
{
    if (ListenerOrigin("GOOD").empty()) {
        FAIL() << kNeedsTls12Server;
    }
    CSilentListener silent;
    ASSERT_NE(silent.Port(), 0);
    CAsyncRequest call;
    ASSERT_TRUE(call.Open(L"localhost", silent.Port(), L"/file.bin", 3000, 3000)) << ::GetLastError();
    ASSERT_TRUE(call.Send()) << ::GetLastError();
    if (call.Await(8000)) {
        PrintFigures("the send ended by itself with REQUEST_ERROR " + std::to_string(call.log.Error()));
        return;
    }
    long long closingMs = 0;
    const std::string figures = AbandonAndMeasure(call, closingMs, true);
    PrintFigures("send still pending after 8 s with 3 s connect and receive time-outs; callback taken off, then " +
                 figures);
    EXPECT_EQ(call.log.Seen(), "") << "a callback came after it was taken off";
}

// The receive time-out (WinHttpSetTimeouts on the session) ends a stalled read by itself.
TEST_F(WinHttpAsyncTls12Off, ReceiveTimeOutEndsAStalledRead)
{
    const std::string origin = ListenerOrigin("GOOD");
    if (origin.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    CAsyncRequest call;
    ASSERT_TRUE(call.Open(L"localhost", PortOf(origin), L"/stall/file.bin", 1500)) << ::GetLastError();
    ASSERT_TRUE(call.Send()) << ::GetLastError();
    ASSERT_TRUE(call.Await(10000));
    ASSERT_TRUE(::WinHttpReceiveResponse(call.request.get(), nullptr)) << ::GetLastError();
    ASSERT_TRUE(call.Await(10000));
    char buffer[1000];
    DWORD total = 0;
    Clock::time_point lastRead = Clock::now();
    for (int reads = 0; reads < 100; ++reads) {
        ASSERT_TRUE(::WinHttpReadData(call.request.get(), buffer, sizeof buffer, nullptr)) << ::GetLastError();
        lastRead = Clock::now();
        ASSERT_TRUE(call.Await(10000)) << "no completion within 10 s of a 1.5 s receive time-out";
        if (call.log.Error() != 0 || call.log.Bytes() == 0) {
            break;
        }
        total += call.log.Bytes();
    }
    PrintFigures(std::to_string(total) + " bytes, then the read ended after " + std::to_string(MsSince(lastRead)) +
                 " ms with REQUEST_ERROR " + std::to_string(call.log.Error()) + ", read bytes " +
                 std::to_string(call.log.Bytes()));
    EXPECT_EQ(total, 1000u);
    EXPECT_NE(call.log.Error(), 0u);
}

// The user's proxy settings, as WinINet reads them (the prefix's Internet Settings): none
// at first, then a manual proxy written there for the row and taken out again.
std::string ProxyConfigText()
{
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config = {};
    if (!::WinHttpGetIEProxyConfigForCurrentUser(&config)) {
        return "failed, error " + std::to_string(::GetLastError());
    }
    auto text = [](LPWSTR value) {
        std::string narrow = value != nullptr ? "\"" : "null";
        for (const wchar_t* c = value; c != nullptr && *c != 0; ++c) {
            narrow += static_cast<char>(*c);
        }
        if (value != nullptr) {
            narrow += "\"";
            ::GlobalFree(value);
        }
        return narrow;
    };
    return std::string("auto detect ") + (config.fAutoDetect ? "on" : "off") + ", auto config URL " +
           text(config.lpszAutoConfigUrl) + ", proxy " + text(config.lpszProxy) + ", bypass " +
           text(config.lpszProxyBypass);
}

class WinHttpProxyTls12Off : public ::testing::Test {};

TEST_F(WinHttpProxyTls12Off, UserSettingsAsWinHttpAndWinInetReadThem)
{
    if (ListenerOrigin("GOOD").empty()) {
        FAIL() << kNeedsTls12Server;
    }
    std::string figures = "at first: WinHTTP " + ProxyConfigText() + " | WinINet " + WinInetProxyText();

    const char kSettings[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kSettings, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr), 0);
    const DWORD enable = 1;
    const char server[] = "127.0.0.1:3128";
    ::RegSetValueExA(key, "ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enable), sizeof enable);
    ::RegSetValueExA(key, "ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(server), sizeof server);
    const std::string winInetFromValues = WinInetProxyText();
    figures += "; ProxyEnable=1, ProxyServer written: WinHTTP " + ProxyConfigText() + " | WinINet " + winInetFromValues;
    ::RegDeleteValueA(key, "ProxyEnable");
    ::RegDeleteValueA(key, "ProxyServer");
    ::RegCloseKey(key);

    ASSERT_TRUE(SetWinInetProxy("127.0.0.1:3129")) << ::GetLastError();
    const std::string winHttpFromOption = ProxyConfigText();
    figures += "; set through WinINet's per-connection option: WinHTTP " + winHttpFromOption + " | WinINet " +
               WinInetProxyText();
    SetWinInetProxy("");
    figures += "; direct again: WinHTTP " + ProxyConfigText() + " | WinINet " + WinInetProxyText();

    CWinHttpHandle automatic(::WinHttpOpen(L"tls12 probe", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                           WINHTTP_NO_PROXY_BYPASS, 0));
    figures += std::string("; WinHttpOpen with WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY: ") +
               (automatic ? "accepted" : "error " + std::to_string(::GetLastError()));
    PrintFigures(figures);
    EXPECT_NE(winInetFromValues.find("127.0.0.1:3128"), std::string::npos);
    // WinHTTP does not see the proxy that WinINet uses: the second transport has to be
    // given it.
    EXPECT_EQ(winHttpFromOption.find("127.0.0.1:3129"), std::string::npos);
}

// A proxy named on the session is used for https: the request goes to it as a CONNECT
// (here to the plain listener, which refuses the method).
TEST_F(WinHttpProxyTls12Off, NamedProxyIsAskedToConnect)
{
    const std::string origin = ListenerOrigin("GOOD");
    const std::string proxyOrigin = ListenerOrigin("PLAIN");
    if (origin.empty() || proxyOrigin.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    const std::wstring proxy = L"127.0.0.1:" + std::to_wstring(PortOf(proxyOrigin));
    CWinHttpHandle session(
        ::WinHttpOpen(L"tls12 probe", WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy.c_str(), WINHTTP_NO_PROXY_BYPASS, 0));
    ASSERT_TRUE(session.valid()) << ::GetLastError();
    DWORD protocols = kTls12;
    ASSERT_TRUE(::WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols));
    CWinHttpHandle connection(::WinHttpConnect(session.get(), L"localhost", PortOf(origin), 0));
    CWinHttpHandle request(::WinHttpOpenRequest(connection.get(), L"GET", L"/file.bin", nullptr, WINHTTP_NO_REFERER,
                                                WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE));
    ASSERT_TRUE(request.valid()) << ::GetLastError();
    const BOOL sent =
        ::WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0);
    const DWORD sendError = sent ? 0 : ::GetLastError();
    const BOOL received = sent && ::WinHttpReceiveResponse(request.get(), nullptr);
    const DWORD receiveError = sent && !received ? ::GetLastError() : 0;
    DWORD status = 0;
    DWORD length = sizeof status;
    if (received) {
        ::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                              WINHTTP_HEADER_NAME_BY_INDEX, &status, &length, WINHTTP_NO_HEADER_INDEX);
    }
    PrintFigures("send: " + (sent ? std::string("ok") : "error " + std::to_string(sendError)) +
                 ", receive: " + (received ? "status " + std::to_string(status)
                                           : "error " + std::to_string(receiveError)));
    EXPECT_FALSE(sent && received && status == 200) << "the file came past the proxy";
}

// Refused certificates in asynchronous mode: the send's REQUEST_ERROR code, and whether a
// SECURE_FAILURE status with its flags came before it.
class WinHttpAsyncCertificateTls12Off : public ::testing::TestWithParam<const char*> {};

TEST_P(WinHttpAsyncCertificateTls12Off, IsRefused)
{
    const std::string origin = ListenerOrigin(GetParam());
    if (origin.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    CAsyncRequest call;
    ASSERT_TRUE(call.Open(L"localhost", PortOf(origin), L"/file.bin", 0)) << ::GetLastError();
    ASSERT_TRUE(call.Send()) << ::GetLastError();
    ASSERT_TRUE(call.Await(10000)) << "the send did not complete";
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%08lx", call.log.SecureFailureFlags());
    PrintFigures(std::string(GetParam()) + ": REQUEST_ERROR " + std::to_string(call.log.Error()) +
                 ", SECURE_FAILURE " + (call.log.SecureFailureSeen() ? std::string("reported, flags ") + flags
                                                                     : std::string("not reported")) +
                 "; statuses:" + call.log.Seen());
    EXPECT_NE(call.log.Error(), 0u) << "the certificate was accepted";
}

INSTANTIATE_TEST_SUITE_P(Certificates, WinHttpAsyncCertificateTls12Off,
                         ::testing::Values("EXPIRED", "OTHER_HOST", "UNTRUSTED"),
                         [](const ::testing::TestParamInfo<const char*>& param) { return param.param; });

} // namespace

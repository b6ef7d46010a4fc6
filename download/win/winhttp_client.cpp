#include "winhttp_client.h"

#include "winhttp_call_target.h"

#include <cstring>
#include <vector>

namespace {

// TLS 1.2 always; TLS 1.3 as well where the system accepts the flag (it costs nothing where
// the secure channel does not offer it). Older protocols are the WinINet side's: a server
// that only speaks those is reached there.
const DWORD kProtocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;

// How much later than the silence limit WinHTTP's own time-outs come, and their largest
// value (an int of milliseconds).
const DWORD kClientTimeoutSlackMs = 5000;
const DWORD kMaxClientTimeoutMs = 0x7FFFFFFF;

// Winsock's time-out, which WinHTTP passes on for a silent socket.
const DWORD kSocketTimedOut = 10060;

} // namespace

CWinHttpClient::CWinHttpClient(HANDLE abortEvent, DWORD silenceLimitMs, CWinHttpStatusSink* sink)
    : m_abortEvent(abortEvent), m_silenceLimitMs(silenceLimitMs), m_sink(sink)
{
}

CWinHttpClient::~CWinHttpClient()
{
    Close();
}

bool CWinHttpClient::OpenSession(const std::wstring& agent, const WinHttpProxy& proxy)
{
    if (!NewTarget()) {
        return false;
    }
    const bool named = !proxy.server.empty();
    m_session.reset(::WinHttpOpen(agent.c_str(), named ? WINHTTP_ACCESS_TYPE_NAMED_PROXY : WINHTTP_ACCESS_TYPE_NO_PROXY,
                                  named ? proxy.server.c_str() : WINHTTP_NO_PROXY_NAME,
                                  named && !proxy.bypass.empty() ? proxy.bypass.c_str() : WINHTTP_NO_PROXY_BYPASS,
                                  WINHTTP_FLAG_ASYNC));
    if (!m_session) {
        return false;
    }
    m_protocols = kProtocols;
    if (!::WinHttpSetOption(m_session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &m_protocols, sizeof m_protocols)) {
        // A system that does not know the TLS 1.3 flag refuses the whole set.
        m_protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
        if (!::WinHttpSetOption(m_session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &m_protocols, sizeof m_protocols)) {
            return false;
        }
    }
    // The silence limit is timed here. WinHTTP's own time-outs come a little later, so that
    // the limit is always noticed here first; they only end the socket call of an abandoned
    // request (which would otherwise wait 30 s, or for ever in a handshake).
    const DWORD later = m_silenceLimitMs <= kMaxClientTimeoutMs - kClientTimeoutSlackMs
                            ? m_silenceLimitMs + kClientTimeoutSlackMs
                            : kMaxClientTimeoutMs;
    const int timeout = static_cast<int>(later);
    ::WinHttpSetTimeouts(m_session.get(), 0, timeout, timeout, timeout);
    // Set before the connection and the request are made: they take it over.
    return ::WinHttpSetStatusCallback(m_session.get(), StatusCallback, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0) !=
           WINHTTP_INVALID_STATUS_CALLBACK;
}

bool CWinHttpClient::Connect(const std::wstring& host, INTERNET_PORT port)
{
    m_connection.reset(::WinHttpConnect(m_session.get(), host.c_str(), port, 0));
    return m_connection.valid();
}

bool CWinHttpClient::OpenRequest(const std::wstring& path, bool secure)
{
    if (!m_target || !m_target->Valid()) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    // Fetched from the server every time, never from a cache.
    const DWORD flags = WINHTTP_FLAG_REFRESH | (secure ? WINHTTP_FLAG_SECURE : 0);
    m_request.reset(::WinHttpOpenRequest(m_connection.get(), L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
    if (!m_request) {
        return false;
    }
    m_available = 0;
    DWORD disable = WINHTTP_DISABLE_REDIRECTS;
    return ::WinHttpSetOption(m_request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &disable, sizeof disable) != FALSE;
}

WinHttpCallEnd CWinHttpClient::SendRequest(const std::wstring& headers)
{
    m_target->ExpectCompletion();
    const wchar_t* lines = headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str();
    const DWORD length = static_cast<DWORD>(headers.size());
    WinHttpCallEnd end =
        Started(::WinHttpSendRequest(m_request.get(), lines, length, WINHTTP_NO_REQUEST_DATA, 0, 0,
                                     reinterpret_cast<DWORD_PTR>(m_target.get())));
    if (end != WinHttpCallEnd::Succeeded) {
        return end;
    }
    m_target->ExpectCompletion();
    end = Started(::WinHttpReceiveResponse(m_request.get(), nullptr));
    if (end == WinHttpCallEnd::Succeeded) {
        m_target->WatchConnection();
    }
    return end;
}

bool CWinHttpClient::ConnectionEnded() const
{
    return m_target && m_target->ConnectionEnded();
}

DWORD CWinHttpClient::StatusCode() const
{
    DWORD status = 0;
    DWORD length = sizeof status;
    if (!::WinHttpQueryHeaders(m_request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &length, WINHTTP_NO_HEADER_INDEX)) {
        return 0;
    }
    return status;
}

bool CWinHttpClient::QueryField(DWORD query, std::wstring& value, DWORD index) const
{
    std::vector<wchar_t> buffer(256);
    for (;;) {
        DWORD length = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        DWORD at = index;
        if (::WinHttpQueryHeaders(m_request.get(), query, WINHTTP_HEADER_NAME_BY_INDEX, buffer.data(), &length, &at)) {
            value.assign(buffer.data(), length / sizeof(wchar_t));
            return true;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            return false;
        }
        // `length` is the size needed, in bytes, with the terminator.
        buffer.resize(length / sizeof(wchar_t) + 1);
    }
}

// A whole-buffer read waits for the buffer to fill, so each read asks for no more than the
// client has announced: a trickle is passed on as it comes.
WinHttpCallEnd CWinHttpClient::Read(char* buffer, DWORD size, DWORD& count)
{
    count = 0;
    if (m_available == 0) {
        m_target->ExpectCompletion();
        const WinHttpCallEnd end = Started(::WinHttpQueryDataAvailable(m_request.get(), nullptr));
        if (end != WinHttpCallEnd::Succeeded) {
            return end;
        }
        m_available = m_target->Count();
        if (m_available == 0) {
            return WinHttpCallEnd::Succeeded; // the end of the body
        }
    }
    DWORD wanted = size < m_available ? size : m_available;
    wanted = wanted < CWinHttpCallTarget::kBlockSize ? wanted : CWinHttpCallTarget::kBlockSize;
    m_target->ExpectCompletion();
    const WinHttpCallEnd end = Started(::WinHttpReadData(m_request.get(), m_target->Block(), wanted, nullptr));
    if (end != WinHttpCallEnd::Succeeded) {
        return end;
    }
    count = m_target->Count() <= wanted ? m_target->Count() : wanted;
    std::memcpy(buffer, m_target->Block(), count);
    m_available = count < m_available ? m_available - count : 0;
    return WinHttpCallEnd::Succeeded;
}

DWORD CWinHttpClient::SecureFailureFlags() const
{
    return m_target ? m_target->SecureFailureFlags() : 0;
}

WinHttpCallEnd CWinHttpClient::Started(BOOL started)
{
    if (!started) {
        m_error = ::GetLastError();
        return WinHttpCallEnd::Failed;
    }
    m_pending = true;
    return Await();
}

WinHttpCallEnd CWinHttpClient::Await()
{
    const HANDLE events[] = {m_target->Completed(), m_abortEvent};
    for (;;) {
        const DWORD silent = m_target->SilentFor();
        if (silent >= m_silenceLimitMs) {
            return WinHttpCallEnd::Silent;
        }
        const DWORD woken = ::WaitForMultipleObjects(2, events, FALSE, m_silenceLimitMs - silent);
        if (woken == WAIT_OBJECT_0) {
            m_pending = false;
            if (m_target->Succeeded()) {
                return WinHttpCallEnd::Succeeded;
            }
            m_error = m_target->Error();
            // The client's own time-out is silence too, however it names it.
            const bool timedOut = m_error == kSocketTimedOut || m_error == ERROR_WINHTTP_TIMEOUT;
            return timedOut ? WinHttpCallEnd::Silent : WinHttpCallEnd::Failed;
        }
        if (woken == WAIT_OBJECT_0 + 1) {
            return WinHttpCallEnd::Aborted;
        }
        if (woken != WAIT_TIMEOUT) {
            return WinHttpCallEnd::Silent; // the wait itself failed: nothing would ever end it
        }
    }
}

// No callback may arrive on a handle that is going away, so it is taken off first. (A
// handle whose call is pending keeps its socket call until WinHTTP ends it; the close
// itself returns at once.)
void CWinHttpClient::CloseHandle(CWinHttpHandle& handle)
{
    if (handle) {
        ::WinHttpSetStatusCallback(handle.get(), nullptr, WINHTTP_CALLBACK_FLAG_ALL_NOTIFICATIONS, 0);
        handle.reset();
    }
}

bool CWinHttpClient::NewTarget()
{
    m_target.reset(new CWinHttpCallTarget(m_sink));
    return m_target->Valid();
}

void CWinHttpClient::CloseRequest()
{
    CloseHandle(m_request);
    m_available = 0;
    if (m_pending) {
        // A callback already under way may still reach the target: it is left to it, and the
        // client's code stays for the rest of the process (the abandoned call lives on).
        m_target->Detach();
        CWinHttpCallTarget* abandoned = m_target.release();
        static_cast<void>(abandoned);
        HMODULE client = nullptr;
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, L"winhttp.dll", &client);
        NewTarget();
        m_pending = false;
    }
}

void CWinHttpClient::CloseConnection()
{
    CloseRequest();
    CloseHandle(m_connection);
}

void CWinHttpClient::Close()
{
    CloseConnection();
    CloseHandle(m_session);
    if (m_target) {
        m_target->Detach();
    }
    m_target.reset();
}

void CALLBACK CWinHttpClient::StatusCallback(HINTERNET /*handle*/, DWORD_PTR context, DWORD status, LPVOID info,
                                             DWORD infoLength)
{
    auto* target = reinterpret_cast<CWinHttpCallTarget*>(context);
    if (target == nullptr) {
        return; // the session and the connection carry no context
    }
    try {
        target->OnCallback(status, info, infoLength);
    } catch (...) {
        // Nothing may unwind into the client.
    }
}

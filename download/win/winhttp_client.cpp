#include "winhttp_client.h"

#include "critical_section.h"

#include <atomic>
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

// The most one read asks for; the body's bytes pass through the callback target's buffer.
const DWORD kReadBlock = 65536;

bool IsClosingStatus(DWORD status)
{
    return status == WINHTTP_CALLBACK_STATUS_CLOSING_CONNECTION ||
           status == WINHTTP_CALLBACK_STATUS_CONNECTION_CLOSED || status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING;
}

} // namespace

// What the client's callbacks reach: the completion of the pending call and the time of the
// last sign of life. The client calls back on threads of its own, also for a call that was
// abandoned, so an object whose call was abandoned while pending is never freed (Close): it
// is a read block and an event per abandoned download. It also owns the buffer that
// WinHTTP reads into, for the same reason.
class CWinHttpClient::CCallbackTarget {
public:
    explicit CCallbackTarget(CWinHttpStatusSink* sink)
        : m_sink(sink), m_completed(::CreateEventW(nullptr, FALSE, FALSE, nullptr)), m_block(kReadBlock)
    {
        NoteSignOfLife();
    }

    // From now on the sink hears nothing, also from a callback already under way.
    void Detach()
    {
        CCriticalSectionLock lock(m_lock);
        m_sink = nullptr;
    }

    bool Valid() const { return m_completed.valid(); }
    HANDLE Completed() const { return m_completed.get(); }
    char* Block() { return m_block.data(); }

    // Before a call: no earlier completion may count for it.
    void ExpectCompletion()
    {
        ::ResetEvent(m_completed.get());
        m_succeeded = false;
        m_error = 0;
        m_count = 0;
        NoteSignOfLife();
    }

    void NoteSignOfLife() { m_lastSignOfLife.store(::GetTickCount()); }
    DWORD SilentFor() const { return ::GetTickCount() - m_lastSignOfLife.load(); }
    // The outcome of the completed call; read after Completed() was signalled.
    bool Succeeded() const { return m_succeeded; }
    DWORD Error() const { return m_error; }
    DWORD Count() const { return m_count; }
    DWORD SecureFailureFlags() const { return m_secureFailureFlags.load(); }

    void OnCallback(DWORD status, LPVOID info, DWORD infoLength)
    {
        switch (status) {
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
            Complete(true, 0, 0);
            return;
        case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
            Complete(true, 0, info != nullptr && infoLength >= sizeof(DWORD) ? *static_cast<DWORD*>(info) : 0);
            return;
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
            Complete(true, 0, infoLength);
            return;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
            Complete(false,
                     info != nullptr && infoLength >= sizeof(WINHTTP_ASYNC_RESULT)
                         ? static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError
                         : static_cast<DWORD>(ERROR_WINHTTP_INTERNAL_ERROR),
                     0);
            return;
        case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE:
            if (info != nullptr && infoLength >= sizeof(DWORD)) {
                m_secureFailureFlags.store(*static_cast<DWORD*>(info));
            }
            return;
        default:
            // A closing connection is no sign of life, or a silent one would never count.
            if (!IsClosingStatus(status)) {
                NoteSignOfLife();
            }
            Tell(status, info, infoLength);
            return;
        }
    }

private:
    void Tell(DWORD status, LPVOID info, DWORD infoLength)
    {
        if (status != WINHTTP_CALLBACK_STATUS_RESOLVING_NAME && status != WINHTTP_CALLBACK_STATUS_NAME_RESOLVED &&
            status != WINHTTP_CALLBACK_STATUS_CONNECTING_TO_SERVER && status != WINHTTP_CALLBACK_STATUS_CONNECTED_TO_SERVER) {
            return;
        }
        // The text comes from the client: read no further than the length it gives.
        std::wstring text;
        if (info != nullptr) {
            const wchar_t* chars = static_cast<const wchar_t*>(info);
            text.assign(chars, ::wcsnlen(chars, infoLength));
        }
        CCriticalSectionLock lock(m_lock);
        if (m_sink != nullptr) {
            m_sink->OnConnectionStatus(status, text);
        }
    }

    void Complete(bool succeeded, DWORD error, DWORD count)
    {
        m_succeeded = succeeded;
        m_error = error;
        m_count = count;
        if (succeeded) {
            NoteSignOfLife();
        }
        ::SetEvent(m_completed.get());
    }

    CCriticalSection m_lock;
    CWinHttpStatusSink* m_sink;
    CKernelHandle m_completed;
    std::vector<char> m_block;
    std::atomic<DWORD> m_lastSignOfLife{0};
    std::atomic<DWORD> m_secureFailureFlags{0};
    bool m_succeeded = false;
    DWORD m_error = 0;
    DWORD m_count = 0;
};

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
    return Started(::WinHttpReceiveResponse(m_request.get(), nullptr));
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
    wanted = wanted < kReadBlock ? wanted : kReadBlock;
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
    m_target.reset(new CCallbackTarget(m_sink));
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
        CCallbackTarget* abandoned = m_target.release();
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
    auto* target = reinterpret_cast<CCallbackTarget*>(context);
    if (target == nullptr) {
        return; // the session and the connection carry no context
    }
    try {
        target->OnCallback(status, info, infoLength);
    } catch (...) {
        // Nothing may unwind into the client.
    }
}

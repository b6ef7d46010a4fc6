#include "winhttp_client.h"

#include "text_encoding.h"

#include <cstring>
#include <cwchar>
#include <vector>

namespace {

// WinHTTP's codes for what a failed send or read met (transfer_failure.h).
const ClientFailureCodes kWinHttpFailureCodes = {
    ERROR_WINHTTP_TIMEOUT,
    ERROR_WINHTTP_SECURE_CHANNEL_ERROR,
    {ERROR_WINHTTP_CONNECTION_ERROR, ERROR_WINHTTP_INVALID_SERVER_RESPONSE, 0},
    {ERROR_WINHTTP_SECURE_CERT_DATE_INVALID, ERROR_WINHTTP_SECURE_CERT_CN_INVALID,
     ERROR_WINHTTP_CLIENT_AUTH_CERT_NEEDED, ERROR_WINHTTP_SECURE_INVALID_CA, ERROR_WINHTTP_SECURE_CERT_REV_FAILED,
     ERROR_WINHTTP_SECURE_INVALID_CERT, ERROR_WINHTTP_SECURE_CERT_REVOKED, ERROR_WINHTTP_SECURE_FAILURE,
     ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE}};

// TLS 1.2 always; TLS 1.3 as well where the system accepts the flag (it costs nothing where
// the secure channel does not offer it). Older protocols are the WinINet side's: a server
// that only speaks those is reached there.
const DWORD kProtocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;

// How much later than the silence limit WinHTTP's own time-outs come, and their largest
// value (an int of milliseconds).
const DWORD kClientTimeoutSlackMs = 5000;
const DWORD kMaxClientTimeoutMs = 0x7FFFFFFF;

const ConnectionStatusCodes kConnectionStatuses = {
    WINHTTP_CALLBACK_STATUS_RESOLVING_NAME, WINHTTP_CALLBACK_STATUS_NAME_RESOLVED,
    WINHTTP_CALLBACK_STATUS_CONNECTING_TO_SERVER, WINHTTP_CALLBACK_STATUS_CONNECTED_TO_SERVER};

// The DWORD a status carries, or `otherwise` when it carries none.
DWORD DwordOf(LPVOID info, DWORD infoLength, DWORD otherwise)
{
    return info != nullptr && infoLength >= sizeof(DWORD) ? *static_cast<DWORD*>(info) : otherwise;
}

// A status that is no completion: a sign of life (a closing connection is none, or a silent
// one would never count), and the connection events for the status line.
void OnProgressStatus(CPendingCallTarget& target, DWORD status, LPVOID info, DWORD infoLength)
{
    if (status != WINHTTP_CALLBACK_STATUS_CLOSING_CONNECTION && status != WINHTTP_CALLBACK_STATUS_CONNECTION_CLOSED) {
        target.NoteSignOfLife();
    }
    const UINT messageId = ConnectionStatusMessageId(kConnectionStatuses, status);
    if (messageId == 0) {
        return;
    }
    // The text comes from the client: read no further than the length it gives.
    std::wstring text;
    if (info != nullptr) {
        const wchar_t* chars = static_cast<const wchar_t*>(info);
        text.assign(chars, ::wcsnlen(chars, infoLength));
    }
    target.ShowConnectionStatus(messageId, TextFromWide(text, CP_ACP));
}

void OnStatus(CPendingCallTarget& target, DWORD status, LPVOID info, DWORD infoLength)
{
    switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        target.Complete(true, 0, 0);
        return;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
        target.Complete(true, 0, DwordOf(info, infoLength, 0));
        return;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        target.Complete(true, 0, infoLength);
        return;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        target.Complete(false,
                        info != nullptr && infoLength >= sizeof(WINHTTP_ASYNC_RESULT)
                            ? static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError
                            : static_cast<DWORD>(ERROR_WINHTTP_INTERNAL_ERROR),
                        0);
        return;
    case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE:
        if (info != nullptr && infoLength >= sizeof(DWORD)) {
            target.NoteSecureFailure(*static_cast<DWORD*>(info));
        }
        return;
    case WINHTTP_CALLBACK_STATUS_RESPONSE_RECEIVED:
        // The bytes one receive from the connection gave: none is its end.
        if (DwordOf(info, infoLength, 1) == 0) {
            target.NoteConnectionEnd();
        }
        target.NoteSignOfLife();
        return;
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
        target.NoteHandleClosing();
        return;
    default:
        OnProgressStatus(target, status, info, infoLength);
        return;
    }
}

} // namespace

CWinHttpClient::CWinHttpClient(HANDLE abortEvent, DWORD silenceLimitMs, CTransportEvents* events)
    : m_events(events), m_call(abortEvent, silenceLimitMs, L"winhttp.dll", kBlockSize)
{
}

CWinHttpClient::~CWinHttpClient()
{
    Close();
}

bool CWinHttpClient::OpenSession(const std::wstring& agent, const WinHttpProxy& proxy)
{
    if (!m_call.Open(m_events)) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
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
    const DWORD limit = m_call.SilenceLimitMs();
    const DWORD later =
        limit <= kMaxClientTimeoutMs - kClientTimeoutSlackMs ? limit + kClientTimeoutSlackMs : kMaxClientTimeoutMs;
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
    if (!m_call.PrepareRequest()) {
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

Outcome CWinHttpClient::SendRequest(const std::wstring& headers)
{
    m_call.Target().ExpectCompletion();
    const wchar_t* lines = headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str();
    const DWORD length = static_cast<DWORD>(headers.size());
    Outcome sent = Started(
        ::WinHttpSendRequest(m_request.get(), lines, length, WINHTTP_NO_REQUEST_DATA, 0, 0, m_call.Context()),
        SendFailureOf);
    if (sent.ending != Ending::Completed) {
        return sent;
    }
    m_call.Target().ExpectCompletion();
    sent = Started(::WinHttpReceiveResponse(m_request.get(), nullptr), SendFailureOf);
    if (sent.ending == Ending::Completed) {
        m_call.Target().WatchConnection();
    }
    return sent;
}

bool CWinHttpClient::ConnectionEnded() const
{
    return m_call.Ready() && m_call.Target().ConnectionEnded();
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
Outcome CWinHttpClient::Read(char* buffer, DWORD size, DWORD& count)
{
    count = 0;
    CPendingCallTarget& target = m_call.Target();
    if (m_available == 0) {
        target.ExpectCompletion();
        const Outcome queried = Started(::WinHttpQueryDataAvailable(m_request.get(), nullptr), ReadFailureOf);
        if (queried.ending != Ending::Completed) {
            return queried;
        }
        m_available = target.Count();
        if (m_available == 0) {
            return queried; // the end of the body
        }
    }
    DWORD wanted = size < m_available ? size : m_available;
    wanted = wanted < kBlockSize ? wanted : kBlockSize;
    target.ExpectCompletion();
    const Outcome read = Started(::WinHttpReadData(m_request.get(), target.Block(), wanted, nullptr), ReadFailureOf);
    if (read.ending != Ending::Completed) {
        return read;
    }
    count = target.Count() <= wanted ? target.Count() : wanted;
    std::memcpy(buffer, target.Block(), count);
    m_available = count < m_available ? m_available - count : 0;
    return read;
}

DWORD CWinHttpClient::SecureFailureFlags() const
{
    return m_call.Ready() ? m_call.Target().SecureFailureFlags() : 0;
}

Outcome CWinHttpClient::Started(BOOL started, FailureOfCode failureOf)
{
    Outcome outcome = CompletedOutcome();
    if (!started) {
        m_error = ::GetLastError();
    } else {
        outcome = m_call.Await();
        if (outcome.ending != Ending::Completed || m_call.Target().Succeeded()) {
            m_error = outcome.code;
            return outcome;
        }
        m_error = m_call.Target().Error();
    }
    // The client's own time-out is silence too, however it names it.
    if (IsClientTimeOut(m_error)) {
        m_error = ERROR_WINHTTP_TIMEOUT;
    }
    return FailedOutcome(failureOf(kWinHttpFailureCodes, m_error), m_error);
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

void CWinHttpClient::CloseRequest()
{
    // An abandoned call's request keeps its callback, for WinHTTP's last word on it (the
    // core keeps the target, its block included, until that word).
    if (m_request && m_call.RequestClosing()) {
        m_request.reset();
    } else {
        CloseHandle(m_request);
    }
    m_available = 0;
}

void CWinHttpClient::CloseConnection()
{
    CloseRequest();
    CloseHandle(m_connection);
}

bool CWinHttpClient::Close()
{
    CloseConnection();
    CloseHandle(m_session);
    return m_call.Release();
}

void CALLBACK CWinHttpClient::StatusCallback(HINTERNET /*handle*/, DWORD_PTR context, DWORD status, LPVOID info,
                                             DWORD infoLength)
{
    auto* target = reinterpret_cast<CPendingCallTarget*>(context);
    if (target == nullptr) {
        return; // the session and the connection carry no context
    }
    try {
        OnStatus(*target, status, info, infoLength);
    } catch (...) {
        // Nothing may unwind into the client.
    }
}

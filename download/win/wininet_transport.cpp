#include "wininet_transport.h"

#include "unique_handle.h"
#include "wininet_call.h"

#include "header_number.h"
#include "text_encoding.h"
#include "url_split.h"

#include <wininet.h>

#include <utility>

namespace {

const DWORD kHeaderTextSize = 32;

// Fetched from the server every time and kept out of the cache, on a kept-alive
// connection: 0x84400000. Redirects are the worker's own, so that it can count them and
// check where they lead.
const DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION |
                            INTERNET_FLAG_NO_AUTO_REDIRECT;

// Let the credentials dialog look at the response itself and attach what the user types.
const DWORD kCredentialsDialogFlags =
    FLAGS_ERROR_UI_FILTER_FOR_ERRORS | FLAGS_ERROR_UI_FLAGS_CHANGE_OPTIONS | FLAGS_ERROR_UI_FLAGS_GENERATE_DATA;

DWORD QueryOf(ResponseField field)
{
    switch (field) {
    case ResponseField::Head:
        return HTTP_QUERY_RAW_HEADERS_CRLF;
    case ResponseField::ContentLength:
        return HTTP_QUERY_CONTENT_LENGTH;
    case ResponseField::TransferEncoding:
        return HTTP_QUERY_TRANSFER_ENCODING;
    case ResponseField::Location:
        return HTTP_QUERY_LOCATION;
    case ResponseField::ContentRange:
        return HTTP_QUERY_CONTENT_RANGE;
    case ResponseField::EntityTag:
        return HTTP_QUERY_ETAG;
    case ResponseField::LastModified:
        return HTTP_QUERY_LAST_MODIFIED;
    case ResponseField::AcceptRanges:
        return HTTP_QUERY_ACCEPT_RANGES;
    case ResponseField::Date:
        return HTTP_QUERY_DATE;
    case ResponseField::ContentType:
        return HTTP_QUERY_CONTENT_TYPE;
    case ResponseField::StatusText:
        return HTTP_QUERY_STATUS_TEXT;
    }
    return HTTP_QUERY_RAW_HEADERS_CRLF;
}

// A header value of any length; `index` walks fields of the same name (null: the first).
bool QueryHeaderText(HINTERNET request, DWORD query, std::string& value, DWORD* index = nullptr)
{
    std::vector<char> buffer(256);
    for (;;) {
        DWORD length = static_cast<DWORD>(buffer.size());
        const DWORD indexBefore = index != nullptr ? *index : 0;
        if (::HttpQueryInfoA(request, query, buffer.data(), &length, index)) {
            value.assign(buffer.data(), length);
            return true;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            return false;
        }
        if (index != nullptr) {
            *index = indexBefore;
        }
        buffer.resize(length + 1);
    }
}

// Unregistering first spares the client the status calls of a handle that is going away;
// what keeps a late callback harmless is the pending-call core's rule (pending_call.h).
void CloseInternetHandle(CInternetHandle& handle)
{
    if (handle) {
        ::InternetSetStatusCallbackA(handle.get(), nullptr);
        handle.reset();
    }
}

// How long a request's close may take before the call goes on without it.
const DWORD kRequestCloseWaitMs = 1000;

// Closing a request whose body was not read to its end makes the client read the rest of an
// announced length first, for as long as the server has more bytes ready (a server can keep
// it busy without end), and nothing of ours could stop that read. So the close runs on a
// thread that runs the client's code, and the call waits for it a second at most: a close
// that takes longer goes on by itself, and the client is pinned in the process, so that a
// host may unload this DLL meanwhile. True when the close ended within that second. A
// watched close keeps the callback on, for what the client does with the connection as the
// request goes, or for its last word on an abandoned call: its target is then the core's to
// keep until that word has come (pending_call.h).
bool CloseRequestHandle(CInternetHandle& handle, bool watched = false)
{
    if (!handle) {
        return true;
    }
    if (!watched) {
        ::InternetSetStatusCallbackA(handle.get(), nullptr);
    }
    HINTERNET request = handle.release();
    // InternetCloseHandle has a thread procedure's shape: one pointer in, a 32-bit result out,
    // stdcall.
    const auto close = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void (*)()>(&::InternetCloseHandle));
    CKernelHandle thread(::CreateThread(nullptr, 0, close, request, 0, nullptr));
    if (!thread) {
        ::InternetCloseHandle(request);
        return true;
    }
    if (::WaitForSingleObject(thread.get(), kRequestCloseWaitMs) != WAIT_OBJECT_0) {
        HMODULE client = nullptr;
        ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, "wininet.dll", &client);
        return false;
    }
    return true;
}

// Whether the client holds the request's connection as one to keep after the answer (its
// own reading of the answer's version and Connection field). Where the system does not
// answer this query, nothing is known of the connection, and a body in chunks is taken as
// the client ends it: a guess could fail a whole file.
bool IsPersistent(HINTERNET request)
{
    INTERNET_DIAGNOSTIC_SOCKET_INFO info = {};
    DWORD size = sizeof info;
    return ::InternetQueryOptionA(request, INTERNET_OPTION_DIAGNOSTIC_SOCKET_INFO, &info, &size) &&
           (info.Flags & IDSI_FLAG_KEEP_ALIVE) != 0;
}

class CWinInetTransport : public CTransport {
public:
    // events: where connection events go until Close; abortEvent: borrowed, see CWinInetCall;
    // session: borrowed (OpenSharedWinInetSession), or null for one of the transport's own.
    CWinInetTransport(CTransportEvents& events, HANDLE abortEvent, DWORD silenceLimitMs, HINTERNET session);
    ~CWinInetTransport() override;

    Outcome OpenSession(const std::string& agent) override;
    Outcome Connect(const TransportTarget& target) override;
    Outcome OpenRequest(const TransportTarget& target, const std::string& extraFields) override;
    Outcome SendRequest() override;
    Outcome ReadBody(char* buffer, DWORD size, DWORD& count) override;
    ChunkedEnd EndOfChunkedBody() override;
    bool QueryStatus(unsigned& status) override;
    bool QueryField(ResponseField field, std::string& value) override;
    std::vector<std::string> QueryFields(ResponseField field) override;
    bool AskForCredentials(HWND owner) override;
    void CloseRequest() override;
    void CloseConnection() override;
    void Close() override;

private:
    CTransportEvents& m_events;
    CWinInetCall m_call;
    // The client holds the connection of the answer in hand as one to keep.
    bool m_persistent = false;
    // The request in hand has nothing more for the client to read: its body was read to its
    // end, or it was a HEAD.
    bool m_nothingUnread = false;
    HINTERNET Session() const { return m_borrowedSession != nullptr ? m_borrowedSession : m_session.get(); }

    HINTERNET const m_borrowedSession;
    CInternetHandle m_session;
    CInternetHandle m_connection;
    CInternetHandle m_request;
};

} // namespace

CWinInetTransport::CWinInetTransport(CTransportEvents& events, HANDLE abortEvent, DWORD silenceLimitMs,
                                     HINTERNET session)
    : m_events(events), m_call(abortEvent, silenceLimitMs), m_borrowedSession(session)
{
}

CWinInetTransport::~CWinInetTransport()
{
    Close();
}

Outcome CWinInetTransport::OpenSession(const std::string& agent)
{
    if (m_borrowedSession != nullptr) {
        const DWORD error = m_call.Open(m_events);
        return error == 0 ? CompletedOutcome() : FailedOutcome(TransferFailure::NotStarted, error);
    }
    // Asynchronous: a call that waits for the network is left pending, so that an abort or
    // the silence limit can end the wait (a synchronous call cannot be interrupted at all).
    // The agent is UTF-8 and goes to the client whole, through its wide call.
    m_session.reset(::InternetOpenW(WideFromUtf8(agent).c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr,
                                    INTERNET_FLAG_ASYNC));
    if (!m_session) {
        return FailedOutcome(TransferFailure::NotStarted, ::GetLastError());
    }
    const DWORD error = m_call.Open(m_events);
    if (error != 0) {
        return FailedOutcome(TransferFailure::NotStarted, error);
    }
    if (::InternetSetStatusCallbackA(m_session.get(), CWinInetCall::Callback()) == INTERNET_INVALID_STATUS_CALLBACK) {
        return FailedOutcome(TransferFailure::NotStarted, ::GetLastError());
    }
    return CompletedOutcome();
}

Outcome CWinInetTransport::Connect(const TransportTarget& target)
{
    // An https URL is HTTP over TLS: the HTTP service, and a secure request. The connection
    // never carries credentials; the credentials dialog supplies them.
    const DWORD service = target.serviceType == kServiceHttps ? kServiceHttp : target.serviceType;
    // No context: the connection's own statuses tell nothing, and only a request's target
    // may ever be abandoned.
    m_connection.reset(
        ::InternetConnectA(Session(), target.server.c_str(), target.port, nullptr, nullptr, service, 0, 0));
    return m_connection ? CompletedOutcome() : FailedOutcome(TransferFailure::ConnectFailed, ::GetLastError());
}

Outcome CWinInetTransport::OpenRequest(const TransportTarget& target, const std::string& extraFields)
{
    // The client's certificate checks stay on: no flag here ever ignores a certificate error.
    const DWORD flags = target.secure ? kRequestFlags | INTERNET_FLAG_SECURE : kRequestFlags;
    const char* acceptTypes[] = {"*/*", nullptr};
    if (!m_call.PrepareRequest()) {
        return FailedOutcome(TransferFailure::ConnectFailed, ERROR_NOT_ENOUGH_MEMORY);
    }
    const char* verb = target.verb.empty() ? nullptr : target.verb.c_str();
    // The answer to HEAD has no body; any other's is unread until its end has been read.
    m_nothingUnread = target.verb == "HEAD";
    m_request.reset(::HttpOpenRequestA(m_connection.get(), verb, target.object.c_str(), nullptr, nullptr,
                                       acceptTypes, flags, m_call.Context()));
    if (!m_request) {
        return FailedOutcome(TransferFailure::ConnectFailed, ::GetLastError());
    }
    // The client then ends a silent wait for the response head or the body by itself, per
    // socket wait, so a slow head that keeps coming is never cut.
    DWORD timeout = m_call.SilenceLimitMs();
    ::InternetSetOptionA(m_request.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    if (!extraFields.empty() &&
        !::HttpAddRequestHeadersA(m_request.get(), extraFields.c_str(), static_cast<DWORD>(extraFields.size()),
                                  HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE)) {
        const DWORD error = ::GetLastError();
        CloseRequestHandle(m_request);
        return FailedOutcome(TransferFailure::ConnectFailed, error);
    }
    return CompletedOutcome();
}

Outcome CWinInetTransport::SendRequest()
{
    m_call.ExpectRequest();
    Outcome sent = CompletedOutcome();
    if (!::HttpSendRequestA(m_request.get(), nullptr, 0, nullptr, 0)) {
        sent = m_call.Finish(SendFailureOf);
    }
    if (sent.ending == Ending::Completed) {
        m_persistent = IsPersistent(m_request.get());
        m_call.WatchConnection();
    }
    return sent;
}

Outcome CWinInetTransport::ReadBody(char* buffer, DWORD size, DWORD& count)
{
    for (;;) {
        // IRF_NO_WAIT: the call hands over what has arrived, and when nothing has, it leaves a
        // wait pending that writes nothing of ours; the data comes with the next call. An
        // abandoned read can then never write into a buffer that is gone. No ExpectRequest
        // here: a stale completion would only cost one more call, while a reset for every
        // block would cost a trip to the system for every block.
        INTERNET_BUFFERSA buffers = {};
        buffers.dwStructSize = sizeof buffers;
        buffers.lpvBuffer = buffer;
        buffers.dwBufferLength = size;
        if (::InternetReadFileExA(m_request.get(), &buffers, IRF_NO_WAIT, m_call.Context())) {
            count = buffers.dwBufferLength;
            m_nothingUnread = count == 0;
            if (count != 0) {
                m_call.NoteSignOfLife();
            }
            return CompletedOutcome();
        }
        const Outcome read = m_call.Finish(ReadFailureOf);
        if (read.ending != Ending::Completed) {
            return read;
        }
    }
}

// The client ends a body in chunks alike whether it found the last chunk or met the end of
// the connection first (docs/winhttp-notes.md). It keeps the connection for the next request
// only in the first case: closing the request tells them apart, for an answer whose
// connection was to be kept.
ChunkedEnd CWinInetTransport::EndOfChunkedBody()
{
    m_call.ExpectHandleClosing();
    const bool closeEnded = CloseRequestHandle(m_request, true);
    const bool closeComplete = m_call.AwaitHandleClosing(closeEnded ? kRequestCloseWaitMs : 0) && closeEnded;
    return ChunkedEndFromConnection(m_persistent, closeComplete, m_call.ConnectionClosed());
}

bool CWinInetTransport::QueryStatus(unsigned& status)
{
    char text[kHeaderTextSize] = {};
    DWORD length = kHeaderTextSize;
    if (!::HttpQueryInfoA(m_request.get(), HTTP_QUERY_STATUS_CODE, text, &length, nullptr)) {
        return false;
    }
    status = static_cast<unsigned>(ParseHeaderNumber(text, kHeaderTextSize));
    return true;
}

bool CWinInetTransport::QueryField(ResponseField field, std::string& value)
{
    return QueryHeaderText(m_request.get(), QueryOf(field), value);
}

std::vector<std::string> CWinInetTransport::QueryFields(ResponseField field)
{
    std::vector<std::string> values;
    DWORD index = 0;
    std::string value;
    while (QueryHeaderText(m_request.get(), QueryOf(field), value, &index)) {
        values.push_back(value);
    }
    return values;
}

bool CWinInetTransport::AskForCredentials(HWND owner)
{
    return ::InternetErrorDlg(owner, m_request.get(), ERROR_INTERNET_INCORRECT_PASSWORD, kCredentialsDialogFlags,
                              nullptr) == ERROR_INTERNET_FORCE_RETRY;
}

void CWinInetTransport::CloseRequest()
{
    if (m_request) {
        // An abandoned call's request keeps its callback, for the client's last word on it.
        const bool abandoned = m_call.RequestClosing();
        if (m_nothingUnread && !abandoned) {
            // Nothing is left for the client to read: the close cannot wait for the server,
            // and a thread for it would cost more than the close (a new thread each time).
            CloseInternetHandle(m_request);
        } else {
            CloseRequestHandle(m_request, abandoned);
        }
    }
    m_nothingUnread = false;
}

void CWinInetTransport::CloseConnection()
{
    CloseInternetHandle(m_connection);
}

void CWinInetTransport::Close()
{
    CloseRequest();
    CloseConnection();
    CloseInternetHandle(m_session);
    m_call.Release();
}

std::unique_ptr<CTransport> CreateWinInetTransport(CTransportEvents& events, HANDLE abortEvent, DWORD silenceLimitMs,
                                                   void* session)
{
    return std::unique_ptr<CTransport>(
        new CWinInetTransport(events, abortEvent, silenceLimitMs, static_cast<HINTERNET>(session)));
}

void* OpenSharedWinInetSession(const std::string& agent)
{
    HINTERNET session = ::InternetOpenW(WideFromUtf8(agent).c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr,
                                        INTERNET_FLAG_ASYNC);
    if (session != nullptr &&
        ::InternetSetStatusCallbackA(session, CWinInetCall::Callback()) == INTERNET_INVALID_STATUS_CALLBACK) {
        ::InternetCloseHandle(session);
        return nullptr;
    }
    return session;
}

void CloseSharedWinInetSession(void* session)
{
    if (session != nullptr) {
        // Unregistering first spares the client the status calls of a session that is going away.
        ::InternetSetStatusCallbackA(static_cast<HINTERNET>(session), nullptr);
        ::InternetCloseHandle(static_cast<HINTERNET>(session));
    }
}

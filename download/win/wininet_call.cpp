#include "wininet_call.h"

#include "critical_section.h"
#include "string_ids.h"
#include "unique_handle.h"

#include <atomic>
#include <cstring>
#include <string>

namespace {

// Winsock's time-out, which the client passes on for a silent body.
const DWORD kSocketTimedOut = 10060;

// The status line's text for a client event; 0 for an event the line does not show.
UINT ConnectionStatusId(DWORD status)
{
    switch (status) {
    case INTERNET_STATUS_RESOLVING_NAME:
        return IDS_RESOLVING_NAME;
    case INTERNET_STATUS_NAME_RESOLVED:
        return IDS_RESOLVED_NAME;
    case INTERNET_STATUS_CONNECTING_TO_SERVER:
        return IDS_CONNECTING_TO;
    case INTERNET_STATUS_CONNECTED_TO_SERVER:
        return IDS_CONNECTED_TO;
    default:
        return 0;
    }
}

} // namespace

// What the client's callbacks reach: the completion of the pending call, the signs of
// life that time the silence, and the connection events for the status line.
class CWinInetCall::CTarget {
public:
    explicit CTarget(CTransportEvents& events)
        : m_events(&events), m_completed(::CreateEventA(nullptr, FALSE, FALSE, nullptr))
    {
        NoteSignOfLife();
    }

    bool Valid() const { return m_completed.valid(); }
    HANDLE Completed() const { return m_completed.get(); }
    void WatchConnection() { m_connectionClosed.store(false); }
    bool ConnectionClosed() const { return m_connectionClosed.load(); }

    // No call is pending during an awaited close, so the completion event can tell its end
    // (an abandoned target keeps one event, not two).
    void ExpectHandleClosing()
    {
        ::ResetEvent(m_completed.get());
        m_closeAwaited.store(true);
    }

    void Detach()
    {
        CCriticalSectionLock lock(m_lock);
        m_events = nullptr;
    }

    void ExpectRequest()
    {
        ::ResetEvent(m_completed.get());
        m_requestSent.store(false);
        NoteSignOfLife();
    }

    void NoteSignOfLife() { m_lastSignOfLife.store(::GetTickCount()); }
    DWORD SilentFor() const { return ::GetTickCount() - m_lastSignOfLife.load(); }
    // The request has gone out: from here the client times the response head itself.
    bool RequestSent() const { return m_requestSent.load(); }
    // The outcome of the completed call; read after Completed() was signalled.
    bool Succeeded() const { return m_result != 0; }
    DWORD Error() const { return m_error; }

    void OnCallback(DWORD status, LPVOID info, DWORD infoLength)
    {
        if (status == INTERNET_STATUS_REQUEST_COMPLETE) {
            OnCompletion(info, infoLength);
            return;
        }
        if (status == INTERNET_STATUS_CLOSING_CONNECTION || status == INTERNET_STATUS_CONNECTION_CLOSED) {
            m_connectionClosed.store(true);
        }
        if (status == INTERNET_STATUS_HANDLE_CLOSING && m_closeAwaited.exchange(false)) {
            ::SetEvent(m_completed.get());
        }
        // The client closes a connection that timed out, and then completes the call with a
        // failure: neither is a sign of life, or a silent connection would not count as one.
        if (status != INTERNET_STATUS_CLOSING_CONNECTION && status != INTERNET_STATUS_CONNECTION_CLOSED &&
            status != INTERNET_STATUS_HANDLE_CLOSING) {
            NoteSignOfLife();
        }
        if (status == INTERNET_STATUS_REQUEST_SENT) {
            m_requestSent.store(true);
        }
        const UINT messageId = ConnectionStatusId(status);
        if (messageId == 0) {
            return;
        }
        // The text comes from the client: read no further than the length it gives.
        std::string text;
        if (info != nullptr) {
            const char* chars = static_cast<const char*>(info);
            text.assign(chars, ::strnlen(chars, infoLength));
        }
        CCriticalSectionLock lock(m_lock);
        if (m_events != nullptr) {
            m_events->ShowConnectionStatus(messageId, text);
        }
    }

private:
    void OnCompletion(LPVOID info, DWORD infoLength)
    {
        if (info != nullptr && infoLength >= sizeof(INTERNET_ASYNC_RESULT)) {
            const auto* result = static_cast<const INTERNET_ASYNC_RESULT*>(info);
            m_result = result->dwResult;
            m_error = result->dwError;
        } else {
            m_result = 0;
            m_error = ERROR_INTERNET_INTERNAL_ERROR;
        }
        if (m_result != 0) {
            NoteSignOfLife();
        }
        ::SetEvent(m_completed.get());
    }

    CCriticalSection m_lock;
    CTransportEvents* m_events;
    CKernelHandle m_completed;
    std::atomic<bool> m_connectionClosed{false};
    std::atomic<bool> m_closeAwaited{false};
    std::atomic<DWORD> m_lastSignOfLife{0};
    std::atomic<bool> m_requestSent{false};
    DWORD_PTR m_result = 0;
    DWORD m_error = 0;
};

CWinInetCall::CWinInetCall(HANDLE abortEvent, DWORD silenceLimitMs)
    : m_abortEvent(abortEvent), m_silenceLimitMs(silenceLimitMs)
{
}

CWinInetCall::~CWinInetCall()
{
    Release();
}

DWORD CWinInetCall::Open(CTransportEvents& events)
{
    m_target.reset(new CTarget(events));
    if (!m_target->Valid()) {
        const DWORD error = ::GetLastError();
        m_target.reset();
        return error != 0 ? error : ERROR_NOT_ENOUGH_MEMORY;
    }
    return 0;
}

DWORD_PTR CWinInetCall::Context() const
{
    return reinterpret_cast<DWORD_PTR>(m_target.get());
}

void CWinInetCall::ExpectRequest()
{
    m_target->ExpectRequest();
}

void CWinInetCall::NoteSignOfLife()
{
    m_target->NoteSignOfLife();
}

ClientCallEnd CWinInetCall::Finish(DWORD& error)
{
    error = ::GetLastError();
    if (error != ERROR_IO_PENDING) {
        return ClientCallEnd::Failed;
    }
    const ClientCallEnd outcome = AwaitCompletion();
    if (outcome == ClientCallEnd::Completed && !m_target->Succeeded()) {
        error = m_target->Error();
        return ClientCallEnd::Failed;
    }
    return outcome;
}

ClientCallEnd CWinInetCall::AwaitCompletion()
{
    if (m_state == State::Idle) {
        m_state = State::Pending;
    }
    const HANDLE events[] = {m_target->Completed(), m_abortEvent};
    for (;;) {
        // While the request is out and its response head awaited, the client's receive
        // time-out ends a silent wait, and only it can tell a slow head from a dead one.
        const bool clientTimes = m_target->RequestSent();
        const DWORD silent = m_target->SilentFor();
        const DWORD wait = clientTimes ? m_silenceLimitMs : (silent >= m_silenceLimitMs ? 0 : m_silenceLimitMs - silent);
        const DWORD woken = ::WaitForMultipleObjects(2, events, FALSE, wait);
        if (woken == WAIT_OBJECT_0) {
            if (m_state == State::Pending) {
                m_state = State::Idle;
            }
            return ClientCallEnd::Completed;
        }
        if (woken == WAIT_OBJECT_0 + 1) {
            return ClientCallEnd::Aborted;
        }
        if (woken != WAIT_TIMEOUT) {
            return ClientCallEnd::Silent; // the wait itself failed: nothing would ever end it
        }
        if (!clientTimes && m_target->SilentFor() >= m_silenceLimitMs) {
            return ClientCallEnd::Silent;
        }
    }
}

DWORD CWinInetCall::FailureCode(DWORD error) const
{
    if (error == kSocketTimedOut || error == ERROR_INTERNET_TIMEOUT) {
        return ERROR_INTERNET_TIMEOUT;
    }
    // The client reports its own receive time-out on a silent head as a broken connection.
    const DWORD slack = m_silenceLimitMs / 10 < 1000 ? m_silenceLimitMs / 10 : 1000;
    if ((error == ERROR_INTERNET_CONNECTION_ABORTED || error == ERROR_INTERNET_CONNECTION_RESET) &&
        m_target->SilentFor() + slack >= m_silenceLimitMs) {
        return ERROR_INTERNET_TIMEOUT;
    }
    return error;
}

void CWinInetCall::WatchConnection()
{
    m_target->WatchConnection();
}

bool CWinInetCall::ConnectionClosed() const
{
    return m_target->ConnectionClosed();
}

void CWinInetCall::ExpectHandleClosing()
{
    m_target->ExpectHandleClosing();
}

bool CWinInetCall::AwaitHandleClosing(DWORD waitMs)
{
    return ::WaitForSingleObject(m_target->Completed(), waitMs) == WAIT_OBJECT_0;
}

void CWinInetCall::RequestClosed()
{
    if (m_state == State::Pending) {
        m_state = State::Abandoned;
    }
}

void CWinInetCall::Release()
{
    if (!m_target) {
        return;
    }
    m_target->Detach();
    if (m_state == State::Idle) {
        m_target.reset();
        return;
    }
    // The client may still complete the abandoned call, on a thread of its own that runs the
    // client's code and then our status callback: the target stays (a few dozen bytes and an
    // event per abandoned download), and so do the client and the module that holds the
    // callback. Else a host that unloads this module (as NSIS does after every plugin call),
    // and with it the client, would have that thread run code that is gone.
    m_target.release();
    HMODULE client = nullptr;
    ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, "wininet.dll", &client);
    HMODULE self = nullptr;
    ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                         reinterpret_cast<LPCSTR>(&StatusCallback), &self);
}

INTERNET_STATUS_CALLBACK CWinInetCall::Callback()
{
    return StatusCallback;
}

void CALLBACK CWinInetCall::StatusCallback(HINTERNET /*handle*/, DWORD_PTR context, DWORD status, LPVOID info,
                                           DWORD infoLength)
{
    auto* target = reinterpret_cast<CTarget*>(context);
    if (target == nullptr) {
        return; // the session handle carries no context
    }
    try {
        target->OnCallback(status, info, infoLength);
    } catch (...) {
        // Nothing may unwind into the internet client; a lost status text does no harm.
    }
}

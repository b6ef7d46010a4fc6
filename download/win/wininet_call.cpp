#include "wininet_call.h"

#include <cstring>
#include <string>

namespace {

// WinINet's codes for what a failed send or read met (transfer_failure.h).
const ClientFailureCodes kWinInetFailureCodes = {
    ERROR_INTERNET_TIMEOUT,
    ERROR_INTERNET_SECURITY_CHANNEL_ERROR,
    {ERROR_INTERNET_CONNECTION_ABORTED, ERROR_INTERNET_CONNECTION_RESET, ERROR_HTTP_INVALID_SERVER_RESPONSE},
    {ERROR_INTERNET_SEC_CERT_DATE_INVALID, ERROR_INTERNET_SEC_CERT_CN_INVALID, ERROR_INTERNET_CLIENT_AUTH_CERT_NEEDED,
     ERROR_INTERNET_INVALID_CA, ERROR_INTERNET_SEC_CERT_ERRORS, ERROR_INTERNET_SEC_CERT_NO_REV,
     ERROR_INTERNET_SEC_CERT_REV_FAILED, ERROR_INTERNET_SEC_INVALID_CERT, ERROR_INTERNET_SEC_CERT_REVOKED}};

const ConnectionStatusCodes kConnectionStatuses = {INTERNET_STATUS_RESOLVING_NAME, INTERNET_STATUS_NAME_RESOLVED,
                                                   INTERNET_STATUS_CONNECTING_TO_SERVER,
                                                   INTERNET_STATUS_CONNECTED_TO_SERVER};

void OnCompletion(CPendingCallTarget& target, LPVOID info, DWORD infoLength)
{
    if (info != nullptr && infoLength >= sizeof(INTERNET_ASYNC_RESULT)) {
        const auto* result = static_cast<const INTERNET_ASYNC_RESULT*>(info);
        target.Complete(result->dwResult != 0, result->dwError, 0);
    } else {
        target.Complete(false, ERROR_INTERNET_INTERNAL_ERROR, 0);
    }
}

// What a status tells the target: the completion, the closing of the request, the end of
// the connection, a sign of life, a connection event for the status line.
void OnStatus(CPendingCallTarget& target, DWORD status, LPVOID info, DWORD infoLength)
{
    switch (status) {
    case INTERNET_STATUS_REQUEST_COMPLETE:
        OnCompletion(target, info, infoLength);
        return;
    case INTERNET_STATUS_HANDLE_CLOSING:
        target.NoteHandleClosing();
        return;
    case INTERNET_STATUS_CLOSING_CONNECTION:
    case INTERNET_STATUS_CONNECTION_CLOSED:
        // The client closes a connection that timed out, and then completes the call with a
        // failure: no sign of life, or a silent connection would not count as one.
        target.NoteConnectionEnd();
        return;
    case INTERNET_STATUS_REQUEST_SENT:
        target.NoteRequestSent();
        break;
    default:
        break;
    }
    target.NoteSignOfLife();
    const UINT messageId = ConnectionStatusMessageId(kConnectionStatuses, status);
    if (messageId == 0) {
        return;
    }
    // The text comes from the client: read no further than the length it gives.
    std::string text;
    if (info != nullptr) {
        const char* chars = static_cast<const char*>(info);
        text.assign(chars, ::strnlen(chars, infoLength));
    }
    target.ShowConnectionStatus(messageId, text);
}

} // namespace

CWinInetCall::CWinInetCall(HANDLE abortEvent, DWORD silenceLimitMs)
    : m_call(abortEvent, silenceLimitMs, L"wininet.dll")
{
}

DWORD CWinInetCall::Open(CTransportEvents& events)
{
    if (!m_call.Open(&events)) {
        const DWORD error = ::GetLastError();
        return error != 0 ? error : ERROR_NOT_ENOUGH_MEMORY;
    }
    return 0;
}

Outcome CWinInetCall::Finish(FailureOfCode failureOf)
{
    const DWORD error = ::GetLastError();
    if (error != ERROR_IO_PENDING) {
        return Failed(failureOf, error);
    }
    const Outcome outcome = m_call.Await();
    if (outcome.ending == Ending::Completed && !m_call.Target().Succeeded()) {
        return Failed(failureOf, m_call.Target().Error());
    }
    return outcome;
}

Outcome CWinInetCall::Failed(FailureOfCode failureOf, DWORD error) const
{
    DWORD code = error;
    // The client reports its own receive time-out on a silent head as a broken connection.
    if (IsClientTimeOut(error) ||
        ((error == ERROR_INTERNET_CONNECTION_ABORTED || error == ERROR_INTERNET_CONNECTION_RESET) &&
         BrokenBySilence(m_call.Target().SilentFor(), m_call.SilenceLimitMs()))) {
        code = ERROR_INTERNET_TIMEOUT;
    }
    return FailedOutcome(failureOf(kWinInetFailureCodes, code), code);
}

INTERNET_STATUS_CALLBACK CWinInetCall::Callback()
{
    return StatusCallback;
}

void CALLBACK CWinInetCall::StatusCallback(HINTERNET /*handle*/, DWORD_PTR context, DWORD status, LPVOID info,
                                           DWORD infoLength)
{
    auto* target = reinterpret_cast<CPendingCallTarget*>(context);
    if (target == nullptr) {
        return; // the session and the connection carry no context
    }
    try {
        OnStatus(*target, status, info, infoLength);
    } catch (...) {
        // Nothing may unwind into the internet client; a lost status text does no harm.
    }
}

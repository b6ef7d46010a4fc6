#include "winhttp_call_target.h"

#include <cwchar>
#include <string>

namespace {

bool IsClosingStatus(DWORD status)
{
    return status == WINHTTP_CALLBACK_STATUS_CLOSING_CONNECTION ||
           status == WINHTTP_CALLBACK_STATUS_CONNECTION_CLOSED || status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING;
}

// The DWORD a status carries, or `otherwise` when it carries none.
DWORD DwordOf(LPVOID info, DWORD infoLength, DWORD otherwise)
{
    return info != nullptr && infoLength >= sizeof(DWORD) ? *static_cast<DWORD*>(info) : otherwise;
}

} // namespace

void CWinHttpCallTarget::OnCallback(DWORD status, LPVOID info, DWORD infoLength)
{
    switch (status) {
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        Complete(true, 0, 0);
        return;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
        Complete(true, 0, DwordOf(info, infoLength, 0));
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
    case WINHTTP_CALLBACK_STATUS_RESPONSE_RECEIVED:
        // The bytes one receive from the connection gave: none is its end.
        if (DwordOf(info, infoLength, 1) == 0) {
            m_connectionEnded.store(true);
        }
        NoteSignOfLife();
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

void CWinHttpCallTarget::Tell(DWORD status, LPVOID info, DWORD infoLength)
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

void CWinHttpCallTarget::Complete(bool succeeded, DWORD error, DWORD count)
{
    m_succeeded = succeeded;
    m_error = error;
    m_count = count;
    if (succeeded) {
        NoteSignOfLife();
    }
    ::SetEvent(m_completed.get());
}

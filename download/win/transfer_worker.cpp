#include "transfer_worker.h"

#include "header_number.h"
#include "message_format.h"
#include "progress_refresh.h"
#include "string_ids.h"
#include "system_tick_source.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

const DWORD kBlockSize = 1024;
const DWORD kDrainSize = 50;
const DWORD kHeaderTextSize = 32;

// Fetched from the server every time and kept out of the cache, on a kept-alive
// connection: 0x84400000.
const DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION;

// Let the credentials dialog look at the response itself and attach what the user types.
const DWORD kCredentialsDialogFlags =
    FLAGS_ERROR_UI_FILTER_FOR_ERRORS | FLAGS_ERROR_UI_FLAGS_CHANGE_OPTIONS | FLAGS_ERROR_UI_FLAGS_GENERATE_DATA;

// A header value as text into a 32-byte buffer; false when absent or too long.
bool QueryHeaderNumber(HINTERNET request, DWORD query, std::uint64_t& value)
{
    char text[kHeaderTextSize] = {};
    DWORD length = kHeaderTextSize;
    if (!::HttpQueryInfoA(request, query, text, &length, nullptr)) {
        return false;
    }
    value = ParseHeaderNumber(text, kHeaderTextSize);
    return true;
}

// An error code as the message texts show it: signed decimal.
std::string DecimalText(DWORD code)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(code));
    return text;
}

// No callback may arrive on a handle that is going away, so it is unregistered first.
void CloseInternetHandle(CInternetHandle& handle)
{
    if (handle) {
        ::InternetSetStatusCallbackA(handle.get(), nullptr);
        handle.reset();
    }
}

} // namespace

CTransferWorker::CTransferWorker(CTransferFrontEnd& frontEnd, const CTextSource& texts, std::string agent)
    : m_frontEnd(frontEnd), m_texts(texts), m_agent(std::move(agent))
{
}

CTransferWorker::~CTransferWorker()
{
    WaitForEnd();
    CloseHandles();
}

bool CTransferWorker::CreateOutputFile(const std::string& destPath)
{
    m_destPath = destPath;
    return m_file.OpenForWriting(destPath);
}

bool CTransferWorker::Start()
{
    m_thread = CWinThread::CreateSuspended(TransferThreadProc, this);
    if (!m_thread) {
        return false;
    }
    m_thread->Resume();
    return true;
}

void CTransferWorker::WaitForEnd()
{
    if (m_thread) {
        m_thread->WaitForEnd();
        m_thread.reset();
    }
}

void CTransferWorker::CloseHandles()
{
    CloseInternetHandle(m_request);
    CloseInternetHandle(m_connection);
    CloseInternetHandle(m_session);
}

unsigned __stdcall CTransferWorker::TransferThreadProc(void* parameter)
{
    auto* worker = static_cast<CTransferWorker*>(parameter);
    try {
        worker->RunTransfer();
    } catch (...) {
        // Only a lack of memory gets here. The front end must still get its end report, or
        // it would wait for ever.
        if (!worker->m_reported) {
            worker->m_file.Close();
            ::DeleteFileA(worker->m_destPath.c_str());
            std::string text;
            try {
                text = FormatMessageText(worker->LoadText(IDS_DOWNLOAD_ERROR), DecimalText(ERROR_NOT_ENOUGH_MEMORY));
            } catch (...) {
            }
            worker->ReportEnd(true, text);
        }
    }
    return 0;
}

void CTransferWorker::RunTransfer()
{
    if (OpenSession() && OpenConnection() && OpenRequest() && SendRequest() && AnswerChallenges()) {
        CopyBody();
    }
}

bool CTransferWorker::Continue(bool succeeded, UINT messageId)
{
    if (!succeeded) {
        EndWithError(messageId, 0);
        return false;
    }
    return !CheckAbort();
}

bool CTransferWorker::CheckAbort()
{
    if (!m_abort.load()) {
        return false;
    }
    ReportEnd(false, std::string());
    return true;
}

bool CTransferWorker::OpenSession()
{
    m_session.reset(::InternetOpenA(m_agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!Continue(m_session.valid(), IDS_DOWNLOAD_ERROR)) {
        return false;
    }
    const bool callbackSet =
        ::InternetSetStatusCallbackA(m_session.get(), TransferStatusCallback) != INTERNET_INVALID_STATUS_CALLBACK;
    return Continue(callbackSet, IDS_DOWNLOAD_ERROR);
}

bool CTransferWorker::OpenConnection()
{
    // An https URL is HTTP over TLS: the HTTP service, and a secure request.
    const DWORD service = m_target.serviceType == kServiceHttps ? kServiceHttp : m_target.serviceType;
    // The connection never carries credentials; the credentials dialog supplies them.
    m_connection.reset(::InternetConnectA(m_session.get(), m_target.server.c_str(), m_target.port, nullptr, nullptr,
                                          service, 0, reinterpret_cast<DWORD_PTR>(this)));
    if (!Continue(m_connection.valid(), IDS_CONNECT_ERROR)) {
        return false;
    }
    m_frontEnd.PlayAnimation();
    return true;
}

bool CTransferWorker::OpenRequest()
{
    // The client's certificate checks stay on: no flag here ever ignores a certificate error.
    const DWORD flags = m_target.serviceType == kServiceHttps ? kRequestFlags | INTERNET_FLAG_SECURE : kRequestFlags;
    const char* acceptTypes[] = {"*/*", nullptr};
    m_request.reset(::HttpOpenRequestA(m_connection.get(), nullptr, m_target.object.c_str(), nullptr, nullptr,
                                       acceptTypes, flags, reinterpret_cast<DWORD_PTR>(this)));
    return Continue(m_request.valid(), IDS_CONNECT_ERROR);
}

bool CTransferWorker::SendRequest()
{
    if (!::HttpSendRequestA(m_request.get(), nullptr, 0, nullptr, 0)) {
        EndWithError(IDS_CONNECT_ERROR, 0);
        return false;
    }
    return true;
}

// Status and authentication: as long as the server or the proxy asks for credentials and
// the user gives them, the request goes again.
bool CTransferWorker::AnswerChallenges()
{
    for (;;) {
        std::uint64_t statusNumber = 0;
        if (!QueryHeaderNumber(m_request.get(), HTTP_QUERY_STATUS_CODE, statusNumber)) {
            EndWithMessage(IDS_NO_VALID_RESPONSE);
            return false;
        }
        const DWORD status = static_cast<DWORD>(statusNumber);
        if (status == HTTP_STATUS_OK) {
            return true;
        }
        if (status != HTTP_STATUS_DENIED && status != HTTP_STATUS_PROXY_AUTH_REQ) {
            EndWithError(IDS_NO_VALID_HTTP_RESPONSE, status);
            return false;
        }

        // The challenge's body is thrown away; a failed read yields 0 and ends this too.
        char drain[kDrainSize];
        DWORD drained = 0;
        do {
            drained = 0;
            ::InternetReadFile(m_request.get(), drain, kDrainSize, &drained);
        } while (drained != 0);

        HWND owner = m_frontEnd.CredentialsOwner();
        const DWORD answer =
            owner != nullptr
                ? ::InternetErrorDlg(owner, m_request.get(), ERROR_INTERNET_INCORRECT_PASSWORD, kCredentialsDialogFlags,
                                     nullptr)
                : ERROR_CANCELLED;
        if (answer != ERROR_INTERNET_FORCE_RETRY) {
            // Declined, nothing to ask, or nobody to ask: the server refused the file, which
            // is a failure like any other status but 200, not an empty download.
            EndWithError(IDS_NO_VALID_HTTP_RESPONSE, status);
            return false;
        }
        if (!SendRequest()) {
            return false;
        }
    }
}

bool CTransferWorker::CopyBody()
{
    ShowStatusMessage(IDS_GETTING_FILE_INFO);
    // Byte counts are 64-bit, so bodies past 4 GiB are copied and shown whole.
    std::uint64_t fileSize = 0;
    const bool sizeKnown = QueryHeaderNumber(m_request.get(), HTTP_QUERY_CONTENT_LENGTH, fileSize);
    if (sizeKnown) {
        m_frontEnd.SetBarRange(fileSize);
    }
    ShowStatusMessage(IDS_RETRIEVING_FILE);

    CSystemTickSource ticks;
    const std::uint32_t startTicks = ticks.ReadTickCount();
    std::uint32_t lastUpdateTicks = startTicks;
    std::uint64_t bytesRead = 0;
    std::uint64_t lastUpdateBytes = 0;
    int lastPercent = 0;

    char block[kBlockSize];
    for (;;) {
        DWORD count = 0;
        if (!::InternetReadFile(m_request.get(), block, kBlockSize, &count)) {
            EndWithError(IDS_TRANSFER_ERROR, 0);
            return false;
        }
        if (count == 0) {
            break;
        }
        // A block read after the user asked to stop is never written.
        if (!m_abort.load()) {
            try {
                m_file.Write(block, count);
            } catch (const CFileException& error) {
                EndWithError(IDS_TRANSFER_ERROR, static_cast<DWORD>(error.OsError()));
                return false;
            }
            bytesRead += count;
            UpdateProgressDisplay(m_frontEnd, ticks, startTicks, lastUpdateTicks, bytesRead, lastUpdateBytes,
                                  lastPercent, sizeKnown, fileSize);
        }
        if (m_abort.load()) {
            break;
        }
    }

    const bool aborted = m_abort.load();
    if (!aborted && sizeKnown && bytesRead < fileSize) {
        // The connection ended before the announced length: a part of a file is not a
        // download.
        EndWithError(IDS_TRANSFER_ERROR, ERROR_INTERNET_CONNECTION_ABORTED);
        return false;
    }
    m_file.Close();
    if (aborted) {
        ::DeleteFileA(m_destPath.c_str());
    }
    ReportEnd(false, std::string());
    return true;
}

void CALLBACK CTransferWorker::TransferStatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                                                      DWORD infoLength)
{
    auto* worker = reinterpret_cast<CTransferWorker*>(context);
    if (worker == nullptr) {
        return; // the session handle carries no context
    }
    try {
        worker->OnTransferStatus(handle, status, info, infoLength);
    } catch (...) {
        // Nothing may unwind into the internet client; a lost status text does no harm.
    }
}

void CTransferWorker::OnTransferStatus(HINTERNET /*handle*/, DWORD status, LPVOID info, DWORD infoLength)
{
    UINT messageId = 0;
    switch (status) {
    case INTERNET_STATUS_RESOLVING_NAME:
        messageId = IDS_RESOLVING_NAME;
        break;
    case INTERNET_STATUS_NAME_RESOLVED:
        messageId = IDS_RESOLVED_NAME;
        break;
    case INTERNET_STATUS_CONNECTING_TO_SERVER:
        messageId = IDS_CONNECTING_TO;
        break;
    case INTERNET_STATUS_CONNECTED_TO_SERVER:
        messageId = IDS_CONNECTED_TO;
        break;
    case INTERNET_STATUS_REDIRECT:
        messageId = IDS_REDIRECTING_TO;
        break;
    default:
        return;
    }
    // The text comes from the client (a redirection's URL from the server): read no
    // further than the length it gives.
    std::string text;
    if (info != nullptr) {
        const char* chars = static_cast<const char*>(info);
        text.assign(chars, ::strnlen(chars, infoLength));
    }
    ShowStatusMessage(messageId, text);
}

void CTransferWorker::EndWithError(UINT messageId, DWORD errorCode)
{
    if (errorCode == 0) {
        errorCode = ::GetLastError();
    }
    std::string text = FormatMessageText(LoadText(messageId), DecimalText(errorCode));
    m_file.Close();
    ::DeleteFileA(m_destPath.c_str());
    ReportEnd(true, text);
}

// The output file stays open, and on disk, until the worker goes.
void CTransferWorker::EndWithMessage(UINT messageId)
{
    ReportEnd(true, LoadText(messageId));
}

void CTransferWorker::ReportEnd(bool failed, const std::string& errorText)
{
    m_reported = true;
    m_frontEnd.TransferFinished(failed, errorText);
}

void CTransferWorker::ShowStatusMessage(UINT id)
{
    m_frontEnd.ShowStatusText(LoadText(id));
}

void CTransferWorker::ShowStatusMessage(UINT id, const std::string& argument)
{
    m_frontEnd.ShowStatusText(FormatMessageText(LoadText(id), argument));
}

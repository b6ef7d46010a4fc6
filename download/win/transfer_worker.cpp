// The transfer worker: one GET of the dialog's URL into its open output file, on a thread
// of its own. Every run ends with exactly one WM_TRANSFER_FINISHED, its last action on the
// dialog; the three internet handles stay open for the dialog to close after the thread
// has ended.
#include "http_download_dlg.h"

#include "header_number.h"
#include "progress_refresh.h"
#include "string_ids.h"
#include "system_tick_source.h"
#include "url_split.h"

#include <cstring>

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

} // namespace

unsigned __stdcall CHttpDownloadDlg::TransferThreadProc(void* parameter)
{
    auto* dialog = static_cast<CHttpDownloadDlg*>(parameter);
    try {
        dialog->RunTransfer();
    } catch (...) {
        // Only a lack of memory gets here, and always before the end report: the dialog
        // must still get one, or it would wait for ever.
        dialog->m_file.Close();
        ::DeleteFileA(dialog->m_destPath.c_str());
        dialog->PostTransferFinished(1);
    }
    return 0;
}

void CALLBACK CHttpDownloadDlg::TransferStatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status,
                                                       LPVOID info, DWORD infoLength)
{
    auto* dialog = reinterpret_cast<CHttpDownloadDlg*>(context);
    if (dialog == nullptr) {
        return; // the session handle carries no context
    }
    try {
        dialog->OnTransferStatus(handle, status, info, infoLength);
    } catch (...) {
        // Nothing may unwind into the internet client; a lost status text does no harm.
    }
}

void CHttpDownloadDlg::OnTransferStatus(HINTERNET /*handle*/, DWORD status, LPVOID info, DWORD infoLength)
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

// A raised m_abort ends the run quietly; the output file stays, empty, until the dialog
// object goes.
bool CHttpDownloadDlg::CheckAbort()
{
    if (!m_abort.load()) {
        return false;
    }
    PostTransferFinished(0);
    return true;
}

void CHttpDownloadDlg::RunTransfer()
{
    m_session.reset(::InternetOpenA(App().Title().c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!m_session) {
        EndWithError(IDS_DOWNLOAD_ERROR, 0);
        return;
    }
    if (CheckAbort()) {
        return;
    }
    if (::InternetSetStatusCallbackA(m_session.get(), TransferStatusCallback) == INTERNET_INVALID_STATUS_CALLBACK) {
        EndWithError(IDS_DOWNLOAD_ERROR, 0);
        return;
    }
    if (CheckAbort()) {
        return;
    }

    // An https URL is HTTP over TLS: the HTTP service, and a secure request. The client's
    // certificate checks stay on; no flag here ever ignores a certificate error.
    const bool secure = m_serviceType == kServiceHttps;
    const DWORD service = secure ? kServiceHttp : m_serviceType;
    const DWORD_PTR context = reinterpret_cast<DWORD_PTR>(this);

    // The connection never carries credentials; the credentials dialog supplies them.
    m_connection.reset(
        ::InternetConnectA(m_session.get(), m_server.c_str(), m_port, nullptr, nullptr, service, 0, context));
    if (!m_connection) {
        EndWithError(IDS_CONNECT_ERROR, 0);
        return;
    }
    if (CheckAbort()) {
        return;
    }
    PlayAnimation();

    const char* acceptTypes[] = {"*/*", nullptr};
    const DWORD requestFlags = secure ? kRequestFlags | INTERNET_FLAG_SECURE : kRequestFlags;
    m_request.reset(::HttpOpenRequestA(m_connection.get(), nullptr, m_object.c_str(), nullptr, nullptr, acceptTypes,
                                       requestFlags, context));
    if (!m_request) {
        EndWithError(IDS_CONNECT_ERROR, 0);
        return;
    }
    if (CheckAbort()) {
        return;
    }
    if (!::HttpSendRequestA(m_request.get(), nullptr, 0, nullptr, 0)) {
        EndWithError(IDS_CONNECT_ERROR, 0);
        return;
    }

    // Status and authentication: as long as the server or the proxy asks for credentials
    // and the user gives them, the request goes again.
    for (;;) {
        std::uint64_t statusNumber = 0;
        if (!QueryHeaderNumber(m_request.get(), HTTP_QUERY_STATUS_CODE, statusNumber)) {
            EndWithMessage(IDS_NO_VALID_RESPONSE);
            return;
        }
        const DWORD status = static_cast<DWORD>(statusNumber);
        if (status == HTTP_STATUS_OK) {
            break;
        }
        if (status != HTTP_STATUS_DENIED && status != HTTP_STATUS_PROXY_AUTH_REQ) {
            EndWithError(IDS_NO_VALID_HTTP_RESPONSE, status);
            return;
        }

        // The challenge's body is thrown away; a failed read yields 0 and ends this too.
        char drain[kDrainSize];
        DWORD drained = 0;
        do {
            drained = 0;
            ::InternetReadFile(m_request.get(), drain, kDrainSize, &drained);
        } while (drained != 0);

        DWORD answer = ::InternetErrorDlg(Window(), m_request.get(), ERROR_INTERNET_INCORRECT_PASSWORD,
                                          kCredentialsDialogFlags, nullptr);
        if (answer != ERROR_INTERNET_FORCE_RETRY) {
            // Declined, or nothing to ask: the server refused the file, which is a
            // failure like any other status but 200, not an empty download.
            EndWithError(IDS_NO_VALID_HTTP_RESPONSE, status);
            return;
        }
        if (!::HttpSendRequestA(m_request.get(), nullptr, 0, nullptr, 0)) {
            EndWithError(IDS_CONNECT_ERROR, 0);
            return;
        }
    }

    ShowStatusMessage(IDS_GETTING_FILE_INFO);
    // Byte counts are 64-bit, so bodies past 4 GiB are copied and shown whole.
    std::uint64_t fileSize = 0;
    const bool sizeKnown = QueryHeaderNumber(m_request.get(), HTTP_QUERY_CONTENT_LENGTH, fileSize);
    if (sizeKnown) {
        SetBarRange(fileSize);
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
            return;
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
                return;
            }
            bytesRead += count;
            UpdateProgressDisplay(*this, ticks, startTicks, lastUpdateTicks, bytesRead, lastUpdateBytes, lastPercent,
                                  sizeKnown, fileSize);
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
        return;
    }
    m_file.Close();
    if (aborted) {
        ::DeleteFileA(m_destPath.c_str());
    }
    PostTransferFinished(0);
}

#include "transfer_worker.h"

#include "critical_section.h"
#include "header_number.h"
#include "message_format.h"
#include "progress_refresh.h"
#include "response_framing.h"
#include "resume_request.h"
#include "string_ids.h"
#include "system_tick_source.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

const DWORD kBlockSize = 1024;
const DWORD kDrainSize = 50;
const DWORD kHeaderTextSize = 32;

// Fetched from the server every time and kept out of the cache, on a kept-alive
// connection: 0x84400000. Redirects are the worker's own, so that it can count them and
// check where they lead.
const DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION |
                            INTERNET_FLAG_NO_AUTO_REDIRECT;

// Let the credentials dialog look at the response itself and attach what the user types.
const DWORD kCredentialsDialogFlags =
    FLAGS_ERROR_UI_FILTER_FOR_ERRORS | FLAGS_ERROR_UI_FLAGS_CHANGE_OPTIONS | FLAGS_ERROR_UI_FLAGS_GENERATE_DATA;

// Winsock's time-out, which the client passes on for a silent body.
const DWORD kSocketTimedOut = 10060;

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

bool IsRedirect(DWORD status)
{
    return status == HTTP_STATUS_MOVED || status == HTTP_STATUS_REDIRECT || status == HTTP_STATUS_REDIRECT_METHOD ||
           status == HTTP_STATUS_REDIRECT_KEEP_VERB || status == 308;
}

} // namespace

// What the client's callbacks reach. The client calls back on threads of its own, also for
// a call that the worker has abandoned, so the worker detaches this object when it closes
// its handles: from then on nothing is forwarded to it. An object whose call was abandoned
// while pending is never freed (CloseHandles), as the client may still complete that call;
// it is a few dozen bytes and an event per abandoned download.
class CTransferWorker::CCallbackTarget {
public:
    explicit CCallbackTarget(CTransferWorker& worker)
        : m_worker(&worker), m_completed(::CreateEventA(nullptr, FALSE, FALSE, nullptr))
    {
        NoteSignOfLife();
    }

    bool Valid() const { return m_completed.valid(); }
    HANDLE Completed() const { return m_completed.get(); }

    void Detach()
    {
        CCriticalSectionLock lock(m_lock);
        m_worker = nullptr;
    }

    // Before a request is sent: no earlier completion may count for it.
    void ExpectCompletion()
    {
        ::ResetEvent(m_completed.get());
        m_requestSent.store(false);
    }

    void NoteSignOfLife() { m_lastSignOfLife.store(::GetTickCount()); }
    DWORD SilentFor() const { return ::GetTickCount() - m_lastSignOfLife.load(); }
    // The request has gone out: from here the client times the response head itself.
    bool RequestSent() const { return m_requestSent.load(); }
    // The outcome of the completed call; read after Completed() was signalled.
    bool Succeeded() const { return m_result != 0; }
    DWORD Error() const { return m_error; }

    void OnCallback(HINTERNET handle, DWORD status, LPVOID info, DWORD infoLength)
    {
        if (status == INTERNET_STATUS_REQUEST_COMPLETE) {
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
            return;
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
        CCriticalSectionLock lock(m_lock);
        if (m_worker != nullptr) {
            m_worker->OnTransferStatus(handle, status, info, infoLength);
        }
    }

private:
    CCriticalSection m_lock;
    CTransferWorker* m_worker;
    CKernelHandle m_completed;
    std::atomic<DWORD> m_lastSignOfLife{0};
    std::atomic<bool> m_requestSent{false};
    DWORD_PTR m_result = 0;
    DWORD m_error = 0;
};

CTransferWorker::CTransferWorker(CTransferFrontEnd& frontEnd, const CTextSource& texts, std::string agent,
                                 TransferOptions options)
    : m_frontEnd(frontEnd), m_texts(texts), m_agent(std::move(agent)), m_options(std::move(options)),
      m_silenceLimitMs(m_options.silenceLimitMs), m_retriesLeft(m_options.retries),
      m_abortEvent(::CreateEventA(nullptr, TRUE, FALSE, nullptr))
{
}

CTransferWorker::~CTransferWorker()
{
    WaitForEnd();
    CloseHandles();
}

void CTransferWorker::SetTarget(const std::string& url, const UrlParts& target)
{
    m_url = url;
    m_target = target;
    m_secureSoFar = target.serviceType == kServiceHttps;
}

bool CTransferWorker::CreateOutputFile(const std::wstring& destPath)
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

void CTransferWorker::Abort()
{
    m_abort.store(true);
    ::SetEvent(m_abortEvent.get());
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
    if (m_callbacks) {
        m_callbacks->Detach();
        if (m_callPending || m_callAbandoned) {
            // The client may still complete the abandoned call, on a thread of its own that
            // runs the client's code: the target stays, and so do the client and the module
            // that holds this code (the status callback), for the rest of the process. Else
            // a host that unloads this DLL (and with it the client), as NSIS does after
            // every plugin call, would have that thread run code that is gone.
            m_callbacks.release();
            HMODULE client = nullptr;
            ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN, "wininet.dll", &client);
            HMODULE self = nullptr;
            ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                 reinterpret_cast<LPCSTR>(&CloseInternetHandle), &self);
        } else {
            m_callbacks.reset();
        }
    }
}

void CTransferWorker::DiscardOutput()
{
    m_file.Close();
    ::DeleteFileW(m_destPath.c_str());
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
            worker->DiscardOutput();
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
    if (!OpenSession() || !OpenConnection(true) || !StartHash()) {
        return;
    }
    for (int retry = 1;; ++retry) {
        m_retryWanted = false;
        RunTry();
        if (!m_retryWanted || !WaitBeforeRetry(retry)) {
            return;
        }
    }
}

void CTransferWorker::RunTry()
{
    int redirects = 0;
    DWORD status = 0;
    for (;;) {
        if (!OpenRequest() || !SendRequest() || !AnswerChallenges(status)) {
            return;
        }
        if (status == HTTP_STATUS_OK || status == HTTP_STATUS_PARTIAL_CONTENT) {
            break;
        }
        // A redirect (anything else has ended the run already).
        if (!FollowRedirect(redirects)) {
            return;
        }
    }
    bool sizeKnown = false;
    std::uint64_t length = 0;
    if (CheckResponse(sizeKnown, length) && BeginBody(status, sizeKnown, length)) {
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

void CTransferWorker::EndAborted()
{
    DiscardOutput();
    ReportEnd(false, std::string());
}

bool CTransferWorker::OpenSession()
{
    // Asynchronous: a call that waits for the network is left pending, so that an abort or
    // the silence limit can end the wait (a synchronous call cannot be interrupted at all).
    m_session.reset(::InternetOpenA(m_agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr,
                                    INTERNET_FLAG_ASYNC));
    if (m_session) {
        m_callbacks.reset(new CCallbackTarget(*this));
        if (!m_callbacks->Valid()) {
            CloseInternetHandle(m_session);
        }
    }
    if (!Continue(m_session.valid(), IDS_DOWNLOAD_ERROR)) {
        return false;
    }
    const bool callbackSet =
        ::InternetSetStatusCallbackA(m_session.get(), TransferStatusCallback) != INTERNET_INVALID_STATUS_CALLBACK;
    return Continue(callbackSet, IDS_DOWNLOAD_ERROR);
}

bool CTransferWorker::OpenConnection(bool firstConnection)
{
    // An https URL is HTTP over TLS: the HTTP service, and a secure request.
    const DWORD service = m_target.serviceType == kServiceHttps ? kServiceHttp : m_target.serviceType;
    // The connection never carries credentials; the credentials dialog supplies them.
    m_connection.reset(::InternetConnectA(m_session.get(), m_target.server.c_str(), m_target.port, nullptr, nullptr,
                                          service, 0, reinterpret_cast<DWORD_PTR>(m_callbacks.get())));
    if (!Continue(m_connection.valid(), IDS_CONNECT_ERROR)) {
        return false;
    }
    if (firstConnection) {
        m_frontEnd.PlayAnimation();
    }
    return true;
}

bool CTransferWorker::StartHash()
{
    if (m_options.sha256.empty() || m_hash.Restart()) {
        return true;
    }
    EndWithError(IDS_DOWNLOAD_ERROR, ERROR_NOT_SUPPORTED);
    return false;
}

bool CTransferWorker::OpenRequest()
{
    // The client's certificate checks stay on: no flag here ever ignores a certificate error.
    const DWORD flags = m_target.serviceType == kServiceHttps ? kRequestFlags | INTERNET_FLAG_SECURE : kRequestFlags;
    const char* acceptTypes[] = {"*/*", nullptr};
    m_request.reset(::HttpOpenRequestA(m_connection.get(), nullptr, m_target.object.c_str(), nullptr, nullptr,
                                       acceptTypes, flags, reinterpret_cast<DWORD_PTR>(m_callbacks.get())));
    if (m_request) {
        // The client then ends a silent wait for the response head or the body by itself,
        // per socket wait, so a slow head that keeps coming is never cut.
        DWORD timeout = m_silenceLimitMs;
        ::InternetSetOptionA(m_request.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
    }
    if (m_request && m_resumeFrom != 0) {
        const std::string fields = RangeRequestFields(m_resumeFrom, m_validator);
        if (!::HttpAddRequestHeadersA(m_request.get(), fields.c_str(), static_cast<DWORD>(fields.size()),
                                      HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE)) {
            CloseInternetHandle(m_request);
        }
    }
    return Continue(m_request.valid(), IDS_CONNECT_ERROR);
}

bool CTransferWorker::SendRequest()
{
    m_callbacks->ExpectCompletion();
    m_callbacks->NoteSignOfLife();
    if (::HttpSendRequestA(m_request.get(), nullptr, 0, nullptr, 0)) {
        return true;
    }
    DWORD error = 0;
    switch (FinishCall(error)) {
    case CallEnd::Succeeded:
        return true;
    case CallEnd::Aborted:
        return false;
    case CallEnd::Failed:
        break;
    }
    const DWORD code = FailureCode(error);
    EndOrRetry(code == ERROR_INTERNET_TIMEOUT ? IDS_TRANSFER_ERROR : IDS_CONNECT_ERROR, code);
    return false;
}

// Status and authentication: as long as the server or the proxy asks for credentials and
// the user gives them, the request goes again. Answers with status 200 or a redirect.
bool CTransferWorker::AnswerChallenges(DWORD& status)
{
    for (;;) {
        std::uint64_t statusNumber = 0;
        if (!QueryHeaderNumber(m_request.get(), HTTP_QUERY_STATUS_CODE, statusNumber)) {
            EndWithMessage(IDS_NO_VALID_RESPONSE);
            return false;
        }
        status = static_cast<DWORD>(statusNumber);
        // A part of the file only when a part was asked for.
        if (status == HTTP_STATUS_OK || IsRedirect(status) ||
            (status == HTTP_STATUS_PARTIAL_CONTENT && m_resumeFrom != 0)) {
            return true;
        }
        if (status != HTTP_STATUS_DENIED && status != HTTP_STATUS_PROXY_AUTH_REQ) {
            EndWithError(IDS_NO_VALID_HTTP_RESPONSE, status);
            return false;
        }

        // The challenge's body is thrown away; a failed read ends this too.
        char drain[kDrainSize];
        DWORD drained = 0;
        do {
            if (!ReadBody(drain, kDrainSize, drained)) {
                return false;
            }
        } while (drained != 0);

        HWND owner = m_frontEnd.CredentialsOwner();
        const DWORD answer =
            owner != nullptr
                ? ::InternetErrorDlg(owner, m_request.get(), ERROR_INTERNET_INCORRECT_PASSWORD, kCredentialsDialogFlags,
                                     nullptr)
                : ERROR_CANCELLED;
        if (m_abort.load()) {
            EndAborted();
            return false;
        }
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

// The redirect in hand leads to the next request: at most kMaxRedirects of them, only to
// http and https, and never from https back to anything else.
bool CTransferWorker::FollowRedirect(int& redirects)
{
    std::string location;
    if (!QueryHeaderText(m_request.get(), HTTP_QUERY_LOCATION, location) || location.empty()) {
        std::uint64_t status = 0;
        QueryHeaderNumber(m_request.get(), HTTP_QUERY_STATUS_CODE, status);
        EndWithError(IDS_NO_VALID_HTTP_RESPONSE, static_cast<DWORD>(status));
        return false;
    }
    std::vector<char> combined(m_url.size() + location.size() + 64);
    DWORD length = static_cast<DWORD>(combined.size());
    if (!::InternetCombineUrlA(m_url.c_str(), location.c_str(), combined.data(), &length, ICU_BROWSER_MODE)) {
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            EndWithError(IDS_REDIRECT_FAILED, ERROR_HTTP_REDIRECT_FAILED);
            return false;
        }
        combined.resize(length + 1);
        length = static_cast<DWORD>(combined.size());
        if (!::InternetCombineUrlA(m_url.c_str(), location.c_str(), combined.data(), &length, ICU_BROWSER_MODE)) {
            EndWithError(IDS_REDIRECT_FAILED, ERROR_HTTP_REDIRECT_FAILED);
            return false;
        }
    }
    const std::string next(combined.data(), ::strnlen(combined.data(), combined.size()));
    ShowStatusMessage(IDS_REDIRECTING_TO, next);

    UrlParts target;
    if (++redirects > kMaxRedirects || !SplitUrl(next, target) ||
        (target.serviceType != kServiceHttp && target.serviceType != kServiceHttps)) {
        EndWithError(IDS_REDIRECT_FAILED, ERROR_HTTP_REDIRECT_FAILED);
        return false;
    }
    // A file asked for over https never comes over anything less.
    if (m_secureSoFar && target.serviceType != kServiceHttps) {
        EndWithError(IDS_INSECURE_REDIRECT, ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR);
        return false;
    }
    m_secureSoFar = m_secureSoFar || target.serviceType == kServiceHttps;

    const bool sameServer = target.server == m_target.server && target.port == m_target.port &&
                            target.serviceType == m_target.serviceType;
    CloseInternetHandle(m_request);
    m_url = next;
    m_target = target;
    if (!sameServer) {
        CloseInternetHandle(m_connection);
        return OpenConnection(false);
    }
    return !CheckAbort();
}

// Only a real HTTP/1.x response with a length that can be trusted is a download.
bool CTransferWorker::CheckResponse(bool& sizeKnown, std::uint64_t& length)
{
    std::string head;
    if (!QueryHeaderText(m_request.get(), HTTP_QUERY_RAW_HEADERS_CRLF, head) || !IsHttp1ResponseHead(head)) {
        DiscardOutput();
        EndWithMessage(IDS_NO_VALID_RESPONSE);
        return false;
    }
    std::vector<std::string> lengths;
    DWORD index = 0;
    std::string value;
    while (QueryHeaderText(m_request.get(), HTTP_QUERY_CONTENT_LENGTH, value, &index)) {
        lengths.push_back(value);
    }
    std::string coding;
    const BodyFraming framing =
        DecideBodyFraming(lengths, QueryHeaderText(m_request.get(), HTTP_QUERY_TRANSFER_ENCODING, coding));
    if (framing.kind == BodyFraming::Invalid) {
        DiscardOutput();
        EndWithMessage(IDS_NO_VALID_RESPONSE);
        return false;
    }
    sizeKnown = framing.kind == BodyFraming::Announced;
    length = framing.length;
    return true;
}

// Where the body goes: after the bytes on disk for a 206 that is their rest, from the start
// of the file for a 200 (the first one, or one that sends the whole file again).
bool CTransferWorker::BeginBody(DWORD status, bool sizeKnown, std::uint64_t length)
{
    if (status == HTTP_STATUS_PARTIAL_CONTENT) {
        std::string range;
        QueryHeaderText(m_request.get(), HTTP_QUERY_CONTENT_RANGE, range);
        if (!IsRestOfFile(range, m_resumeFrom, m_fullSize) || (sizeKnown && length != m_fullSize - m_resumeFrom)) {
            DiscardOutput();
            EndWithMessage(IDS_NO_VALID_RESPONSE);
            return false;
        }
        return true;
    }
    if (m_bytesWritten != 0) {
        if (!m_file.Restart()) {
            EndWithError(IDS_TRANSFER_ERROR, 0);
            return false;
        }
        m_bytesWritten = 0;
        if (!StartHash()) {
            return false;
        }
    }
    m_fullSizeKnown = sizeKnown;
    m_fullSize = length;
    std::string entityTag;
    std::string lastModified;
    std::string acceptRanges;
    QueryHeaderText(m_request.get(), HTTP_QUERY_ETAG, entityTag);
    QueryHeaderText(m_request.get(), HTTP_QUERY_LAST_MODIFIED, lastModified);
    QueryHeaderText(m_request.get(), HTTP_QUERY_ACCEPT_RANGES, acceptRanges);
    m_validator = ResumeValidator(entityTag, lastModified);
    m_rangesRefused = RangesRefused(acceptRanges);
    m_bodyBegun = true;
    return true;
}

bool CTransferWorker::CopyBody()
{
    ShowStatusMessage(IDS_GETTING_FILE_INFO);
    // Byte counts are 64-bit, so bodies past 4 GiB are copied and shown whole. A resumed
    // try shows the whole file, continuing from the bytes already there.
    if (m_fullSizeKnown) {
        m_frontEnd.SetBarRange(m_fullSize);
    }
    ShowStatusMessage(IDS_RETRIEVING_FILE);

    CSystemTickSource ticks;
    const std::uint32_t startTicks = ticks.ReadTickCount();
    std::uint32_t lastUpdateTicks = startTicks;
    const std::uint64_t startBytes = m_bytesWritten;
    std::uint64_t lastUpdateBytes = startBytes;
    int lastPercent = 0;
    const bool hashing = !m_options.sha256.empty();

    char block[kBlockSize];
    for (;;) {
        DWORD count = 0;
        if (!ReadBody(block, kBlockSize, count)) {
            return false;
        }
        if (count == 0) {
            break;
        }
        // A block read after the user asked to stop is never written.
        if (m_abort.load()) {
            break;
        }
        try {
            m_file.Write(block, count);
        } catch (const CFileException& error) {
            EndWithError(IDS_TRANSFER_ERROR, static_cast<DWORD>(error.OsError()));
            return false;
        }
        // Hashed as written: the digest covers exactly the bytes on disk, over every try.
        if (hashing && !m_hash.Add(block, count)) {
            EndWithError(IDS_TRANSFER_ERROR, ERROR_NOT_SUPPORTED);
            return false;
        }
        m_bytesWritten += count;
        UpdateProgressDisplay(m_frontEnd, ticks, startTicks, lastUpdateTicks, m_bytesWritten, lastUpdateBytes,
                              lastPercent, m_fullSizeKnown, m_fullSize, startBytes);
    }

    if (m_abort.load()) {
        EndAborted();
        return false;
    }
    if (m_fullSizeKnown && m_bytesWritten < m_fullSize) {
        // The connection ended before the announced length: a part of a file is not a
        // download.
        EndOrRetry(IDS_TRANSFER_ERROR, ERROR_INTERNET_CONNECTION_ABORTED);
        return false;
    }
    if (!CheckHash()) {
        return false;
    }
    m_file.Close();
    ReportEnd(false, std::string());
    return true;
}

bool CTransferWorker::CheckHash()
{
    if (m_options.sha256.empty()) {
        return true;
    }
    const std::string actual = m_hash.FinishHex();
    if (actual == m_options.sha256) {
        return true;
    }
    const std::string text = FormatMessageText(LoadText(IDS_HASH_MISMATCH), m_options.sha256, actual);
    DiscardOutput();
    ReportEnd(true, text);
    return false;
}

bool CTransferWorker::WaitBeforeRetry(int retry)
{
    // A read abandoned on the request that goes now may still be completed by the client.
    m_callAbandoned = m_callAbandoned || m_callPending;
    CloseInternetHandle(m_request);
    const unsigned seconds = RetryDelaySeconds(retry);
    ShowStatusMessage(IDS_RETRYING, std::to_string(seconds));
    if (::WaitForSingleObject(m_abortEvent.get(), seconds * 1000) != WAIT_TIMEOUT) {
        EndAborted();
        return false;
    }
    // The rest of the file when the server can send it for the same version; else all of it.
    const bool resumable = m_bytesWritten != 0 && m_fullSizeKnown && m_bytesWritten < m_fullSize &&
                           !m_validator.empty() && !m_rangesRefused;
    m_resumeFrom = resumable ? m_bytesWritten : 0;
    return true;
}

bool CTransferWorker::ReadBody(char* buffer, DWORD size, DWORD& count)
{
    for (;;) {
        // IRF_NO_WAIT: the call hands over what has arrived, and when nothing has, it leaves a
        // wait pending that writes nothing of ours; the data comes with the next call. An
        // abandoned read can then never write into a buffer that is gone.
        INTERNET_BUFFERSA buffers = {};
        buffers.dwStructSize = sizeof buffers;
        buffers.lpvBuffer = buffer;
        buffers.dwBufferLength = size;
        // No ExpectCompletion here: a stale completion would only cost one more call, while a
        // reset for every block would cost a trip to the system for every block.
        if (::InternetReadFileExA(m_request.get(), &buffers, IRF_NO_WAIT,
                                  reinterpret_cast<DWORD_PTR>(m_callbacks.get()))) {
            count = buffers.dwBufferLength;
            if (count != 0) {
                m_callbacks->NoteSignOfLife();
            }
            return true;
        }
        DWORD error = 0;
        const CallEnd end = FinishCall(error);
        if (end == CallEnd::Succeeded) {
            continue;
        }
        if (end == CallEnd::Failed) {
            EndOrRetry(IDS_TRANSFER_ERROR, FailureCode(error));
        }
        return false;
    }
}

CTransferWorker::CallEnd CTransferWorker::FinishCall(DWORD& error)
{
    error = ::GetLastError();
    if (error != ERROR_IO_PENDING) {
        return CallEnd::Failed;
    }
    switch (AwaitCompletion()) {
    case WaitEnd::Completed:
        if (m_callbacks->Succeeded()) {
            return CallEnd::Succeeded;
        }
        error = m_callbacks->Error();
        return CallEnd::Failed;
    case WaitEnd::Aborted:
        EndAborted();
        return CallEnd::Aborted;
    case WaitEnd::Silent:
        break;
    }
    error = ERROR_INTERNET_TIMEOUT;
    return CallEnd::Failed;
}

CTransferWorker::WaitEnd CTransferWorker::AwaitCompletion()
{
    m_callPending = true;
    const HANDLE events[] = {m_callbacks->Completed(), m_abortEvent.get()};
    for (;;) {
        // While the request is out and its response head awaited, the client's receive
        // time-out ends a silent wait, and only it can tell a slow head from a dead one.
        const bool clientTimes = m_callbacks->RequestSent();
        const DWORD silent = m_callbacks->SilentFor();
        const DWORD wait = clientTimes ? m_silenceLimitMs : (silent >= m_silenceLimitMs ? 0 : m_silenceLimitMs - silent);
        const DWORD woken = ::WaitForMultipleObjects(2, events, FALSE, wait);
        if (woken == WAIT_OBJECT_0) {
            m_callPending = false;
            return WaitEnd::Completed;
        }
        if (woken == WAIT_OBJECT_0 + 1) {
            return WaitEnd::Aborted;
        }
        if (woken != WAIT_TIMEOUT) {
            return WaitEnd::Silent; // the wait itself failed: nothing would ever end it
        }
        if (!clientTimes && m_callbacks->SilentFor() >= m_silenceLimitMs) {
            return WaitEnd::Silent;
        }
    }
}

DWORD CTransferWorker::FailureCode(DWORD error) const
{
    if (error == kSocketTimedOut || error == ERROR_INTERNET_TIMEOUT) {
        return ERROR_INTERNET_TIMEOUT;
    }
    // The client reports its own receive time-out on a silent head as a broken connection.
    const DWORD slack = m_silenceLimitMs / 10 < 1000 ? m_silenceLimitMs / 10 : 1000;
    if ((error == ERROR_INTERNET_CONNECTION_ABORTED || error == ERROR_INTERNET_CONNECTION_RESET) &&
        m_callbacks->SilentFor() + slack >= m_silenceLimitMs) {
        return ERROR_INTERNET_TIMEOUT;
    }
    return error;
}

void CALLBACK CTransferWorker::TransferStatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                                                      DWORD infoLength)
{
    auto* target = reinterpret_cast<CCallbackTarget*>(context);
    if (target == nullptr) {
        return; // the session handle carries no context
    }
    try {
        target->OnCallback(handle, status, info, infoLength);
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
    default:
        return;
    }
    // The text comes from the client: read no further than the length it gives.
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
    DiscardOutput();
    ReportEnd(true, text);
}

void CTransferWorker::EndOrRetry(UINT messageId, DWORD errorCode)
{
    if (m_bodyBegun && m_retriesLeft > 0) {
        --m_retriesLeft;
        m_retryWanted = true;
        return;
    }
    EndWithError(messageId, errorCode);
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

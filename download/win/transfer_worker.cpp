// The worker's life (start, abort, end) and the order of its steps; the steps themselves
// are in transfer_steps.cpp (up to the response) and transfer_body.cpp (from it on).
#include "transfer_worker.h"

#include "decimal_number.h"
#include "message_format.h"
#include "redirect_target.h"
#include "resume_request.h"
#include "server_answer.h"
#include "string_ids.h"
#include "text_encoding.h"
#include "transfer_plan.h"
#include "url_text.h"
#include "winhttp_transport.h"
#include "wininet_transport.h"

#include <algorithm>
#include <utility>

CTransferWorker::CTransferWorker(CTransferFrontEnd& frontEnd, CTransferDisplay* display, const CTextSource& texts,
                                 std::string agent, TransferOptions options)
    : m_frontEnd(frontEnd), m_display(display), m_texts(texts), m_agent(std::move(agent)), m_options(std::move(options)),
      m_block(m_options.blockSize), m_file(m_options.sha256, m_options.besideDestination), m_retriesLeft(m_options.retries),
      m_abortEvent(::CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      m_transport(new CWinInetTransport(*this, m_abortEvent.get(), m_options.silenceLimitMs))
{
}

CTransferWorker::~CTransferWorker()
{
    WaitForEnd();
    CloseHandles();
}

LaunchEnd CTransferWorker::Launch(std::string url, const std::wstring& destPath, std::string& outcomeText,
                                  const std::function<void()>& beforeStart)
{
    const LaunchEnd prepared = Prepare(std::move(url), destPath, outcomeText);
    if (prepared != LaunchEnd::Started) {
        return prepared;
    }
    if (beforeStart) {
        beforeStart();
    }
    if (!Start()) {
        const DWORD error = ::GetLastError();
        outcomeText = FormatMessageText(LoadText(IDS_DOWNLOAD_ERROR), DecimalText(error));
        return LaunchEnd::NotStarted;
    }
    return LaunchEnd::Started;
}

// With no window there is nothing for the calling thread to do meanwhile, and a thread of
// its own would only cost time: a thread that has just been created moves data markedly
// slower under Wine for its first few hundred milliseconds.
LaunchEnd CTransferWorker::RunHere(std::string url, const std::wstring& destPath, std::string& outcomeText)
{
    const LaunchEnd prepared = Prepare(std::move(url), destPath, outcomeText);
    if (prepared == LaunchEnd::Started) {
        TransferThreadProc(this);
    }
    return prepared;
}

LaunchEnd CTransferWorker::Prepare(std::string url, const std::wstring& destPath, std::string& outcomeText)
{
    // No URL past the longest a redirect may lead to reaches the client library, which
    // fails or corrupts its heap on long ones.
    url = TrimmedUrl(url);
    const auto tooLong = [&url] { return url.size() > kMaxRedirectTargetLength; };
    UrlParts parts;
    const bool split = !tooLong() && SplitDownloadUrl(url, parts);
    if (tooLong()) {
        outcomeText = FormatMessageText(LoadText(IDS_URL_TOO_LONG),
                                        DecimalText(static_cast<std::int32_t>(kMaxRedirectTargetLength)));
        return LaunchEnd::BadUrl;
    }
    if (!split) {
        outcomeText = LoadText(IDS_BAD_URL);
        return LaunchEnd::BadUrl;
    }
    m_url = url;
    m_target = parts;
    m_givenTarget = parts;
    m_secureSoFar = parts.serviceType == kServiceHttps;
    m_urls.push_back(url);
    for (std::string mirror : m_options.mirrors) {
        // A mirror is spelled as the request carries it: printable ASCII only, and no
        // longer than the URL may be.
        mirror = TrimmedUrl(mirror);
        const bool ascii = std::all_of(mirror.begin(), mirror.end(), [](char c) { return c > ' ' && c < 0x7F; });
        const std::string given = mirror;
        if (!ascii || mirror.size() > kMaxRedirectTargetLength || !SplitDownloadUrl(mirror, parts) ||
            mirror.size() > kMaxRedirectTargetLength) {
            outcomeText = FormatMessageText(LoadText(IDS_BAD_MIRROR), given);
            return LaunchEnd::BadUrl;
        }
        m_urls.push_back(mirror);
    }
    if (!m_file.Create(destPath)) {
        const DWORD error = ::GetLastError();
        outcomeText = FormatMessageText(LoadText(IDS_FILE_OPEN_ERROR), DecimalText(error));
        return LaunchEnd::FileNotCreated;
    }
    return LaunchEnd::Started;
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
    m_transport->Close();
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
            worker->m_nextUrlAllowed = false;
            std::string text;
            try {
                text = FormatMessageText(worker->LoadText(IDS_DOWNLOAD_ERROR), DecimalText(ERROR_NOT_ENOUGH_MEMORY));
            } catch (...) {
            }
            worker->End(FileEnd::Discard, true, text);
        }
    }
    return 0;
}

void CTransferWorker::RunTransfer()
{
    if (!OpenSession() || !StartHash()) {
        return;
    }
    m_nextUrlAllowed = m_urls.size() > 1;
    while (RunUrl()) {
    }
}

bool CTransferWorker::RunUrl()
{
    m_nextUrlWanted = false;
    if (OpenConnection(m_urlIndex == 0)) {
        for (int retry = 1;; ++retry) {
            m_retryWanted = false;
            RunTry();
            if (!m_retryWanted || !WaitBeforeRetry(retry)) {
                break;
            }
        }
    }
    return m_nextUrlWanted && StartNextUrl();
}

// The next URL starts the file anew, with tries of its own: no byte of one URL is ever
// followed by bytes of another.
bool CTransferWorker::StartNextUrl()
{
    m_transport->CloseRequest();
    m_transport->CloseConnection();
    ++m_urlIndex;
    m_url = m_urls[m_urlIndex];
    // It split as the download began, and splits alike now.
    SplitDownloadUrl(m_url, m_target);
    m_givenTarget = m_target;
    m_secureSoFar = m_target.serviceType == kServiceHttps;
    m_bodyBegun = false;
    m_fullSizeKnown = false;
    m_fullSize = 0;
    m_validator.clear();
    m_rangesRefused = false;
    m_resumeFrom = 0;
    m_retriesLeft = m_options.retries;
    DWORD error = 0;
    if (!m_file.Restart(error)) {
        EndFailedHere(IDS_TRANSFER_ERROR, error);
        return false;
    }
    return StartHash() && !EndIfAborted();
}

void CTransferWorker::RunTry()
{
    int redirects = 0;
    unsigned status = 0;
    for (;;) {
        if (!OpenRequest() || !SendRequest() || !AnswerChallenges(status)) {
            return;
        }
        if (JudgeStatus(status, m_resumeFrom != 0) == StatusVerdict::File) {
            break;
        }
        // A redirect (anything else has ended the run already).
        if (!FollowRedirect(redirects)) {
            return;
        }
    }
    BodyFraming framing;
    if (CheckResponse(framing) && BeginBody(status, framing)) {
        CopyBody();
    }
}

bool CTransferWorker::SwitchTransport()
{
    m_room = TransportRoom::Second;
    m_transport->Close();
    m_transport = CreateWinHttpTransport(*this, m_abortEvent.get(), m_options.silenceLimitMs, ReadUserProxy());
    return OpenSession() && OpenConnection(false) && OpenRequest();
}

bool CTransferWorker::WaitBeforeRetry(int retry)
{
    // A read abandoned on the request that goes now may still be completed by the client.
    m_transport->CloseRequest();
    const unsigned seconds = RetryDelaySeconds(retry);
    ShowStatusMessage(IDS_RETRYING, std::to_string(seconds));
    if (::WaitForSingleObject(m_abortEvent.get(), seconds * 1000) != WAIT_TIMEOUT) {
        EndStoppedDiscardingFile();
        return false;
    }
    // The rest of the file when the server can send it for the same version; else all of it.
    FileOnDisk onDisk;
    onDisk.bytesWritten = m_file.BytesWritten();
    onDisk.fullSizeKnown = m_fullSizeKnown;
    onDisk.fullSize = m_fullSize;
    onDisk.validatorKnown = !m_validator.empty();
    onDisk.rangesRefused = m_rangesRefused;
    m_resumeFrom = ResumeOffset(onDisk);
    return true;
}

bool CTransferWorker::EndOnFailureOrAbort(DWORD error, UINT messageId)
{
    if (error != 0) {
        EndFailedDiscardingFile(messageId, error);
        return true;
    }
    return EndIfAborted();
}

bool CTransferWorker::EndIfAborted()
{
    if (!m_abort.load()) {
        return false;
    }
    EndStoppedKeepingFile();
    return true;
}

void CTransferWorker::EndFailedDiscardingFile(UINT messageId, DWORD error)
{
    End(FileEnd::Discard, true, FormatMessageText(LoadText(messageId), DecimalText(error)));
}

void CTransferWorker::EndFailedHere(UINT messageId, DWORD error)
{
    m_nextUrlAllowed = false;
    EndFailedDiscardingFile(messageId, error);
}

void CTransferWorker::EndFailedOnStatus(unsigned status)
{
    if (!m_options.namesServerAnswer) {
        EndFailedDiscardingFile(IDS_NO_VALID_HTTP_RESPONSE, status);
        return;
    }
    std::string reason;
    m_transport->QueryField(ResponseField::StatusText, reason);
    End(FileEnd::Discard, true, FormatMessageText(LoadText(IDS_SERVER_ANSWERED), ServerAnswerText(status, reason)));
}

void CTransferWorker::EndFailedKeepingFile(UINT messageId)
{
    End(FileEnd::LeaveOpen, true, LoadText(messageId));
}

void CTransferWorker::EndStoppedKeepingFile()
{
    End(FileEnd::LeaveOpen, false, std::string());
}

void CTransferWorker::EndStoppedDiscardingFile()
{
    End(FileEnd::Discard, false, std::string());
}

void CTransferWorker::EndFailedOrRetry(UINT messageId, DWORD error, bool closedUnanswered)
{
    if (IsRetried(m_bodyBegun, closedUnanswered, m_retriesLeft)) {
        --m_retriesLeft;
        m_retryWanted = true;
        return;
    }
    EndFailedDiscardingFile(messageId, error);
}

void CTransferWorker::End(FileEnd file, bool failed, const std::string& errorText)
{
    const bool listed = failed && m_nextUrlAllowed;
    if (listed) {
        m_urlFailures.push_back(
            FormatMessageText(LoadText(IDS_URL_FAILURE), Utf8FromAnsi(m_urls[m_urlIndex]), errorText));
        if (m_urlIndex + 1 < m_urls.size() && !m_abort.load()) {
            m_nextUrlWanted = true;
            return;
        }
    }
    m_file.End(file);
    m_reported = true;
    m_frontEnd.TransferFinished(failed, listed ? EveryUrlFailedText() : errorText);
}

std::string CTransferWorker::EveryUrlFailedText() const
{
    std::string list;
    for (const std::string& failure : m_urlFailures) {
        list += list.empty() ? failure : "; " + failure;
    }
    return FormatMessageText(LoadText(IDS_EVERY_URL_FAILED), list);
}

// The transport's texts are 8-bit, in the ANSI code page as the client's A calls give them.
void CTransferWorker::ShowConnectionStatus(UINT messageId, const std::string& text)
{
    ShowStatusMessage(messageId, Utf8FromAnsi(text));
}

void CTransferWorker::ShowStatusMessage(UINT id)
{
    if (m_display != nullptr) {
        m_display->ShowStatusText(LoadText(id));
    }
}

void CTransferWorker::ShowStatusMessage(UINT id, const std::string& argument)
{
    if (m_display != nullptr) {
        m_display->ShowStatusText(FormatMessageText(LoadText(id), argument));
    }
}

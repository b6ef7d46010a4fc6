// The worker's life (start, end), the order of its steps and where a failure leads; the
// steps themselves are in transfer_steps.cpp (up to the response) and transfer_body.cpp
// (from it on).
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
      m_file(m_options.sha256, m_options.besideDestination), m_block(m_options.blockSize),
      m_transport(new CWinInetTransport(*this, m_abort.Event(), m_options.silenceLimitMs))
{
    m_tries.retriesLeft = m_options.retries;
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
    m_thread = CWinThread::CreateSuspended(TransferThreadProc, this);
    if (!m_thread) {
        const DWORD error = ::GetLastError();
        outcomeText = FormatMessageText(LoadText(IDS_DOWNLOAD_ERROR), DecimalText(error));
        return LaunchEnd::NotStarted;
    }
    m_thread->Resume();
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
    UrlParts parts;
    if (url.size() > kMaxRedirectTargetLength) {
        outcomeText = FormatMessageText(LoadText(IDS_URL_TOO_LONG),
                                        DecimalText(static_cast<std::int32_t>(kMaxRedirectTargetLength)));
        return LaunchEnd::BadUrl;
    }
    if (!SplitDownloadUrl(url, parts)) {
        outcomeText = LoadText(IDS_BAD_URL);
        return LaunchEnd::BadUrl;
    }
    m_urls.Add(url);
    m_place = PlaceOf(url);
    if (AddMirrors(outcomeText) != LaunchEnd::Started) {
        return LaunchEnd::BadUrl;
    }
    if (!m_file.Create(destPath)) {
        const DWORD error = ::GetLastError();
        outcomeText = FormatMessageText(LoadText(IDS_FILE_OPEN_ERROR), DecimalText(error));
        return LaunchEnd::FileNotCreated;
    }
    return LaunchEnd::Started;
}

LaunchEnd CTransferWorker::AddMirrors(std::string& outcomeText)
{
    for (std::string mirror : m_options.mirrors) {
        // A mirror is spelled as the request carries it: printable ASCII only, and no
        // longer than the URL may be.
        mirror = TrimmedUrl(mirror);
        const bool ascii = std::all_of(mirror.begin(), mirror.end(), [](char c) { return c > ' ' && c < 0x7F; });
        const std::string given = mirror;
        UrlParts parts;
        if (!ascii || mirror.size() > kMaxRedirectTargetLength || !SplitDownloadUrl(mirror, parts) ||
            mirror.size() > kMaxRedirectTargetLength) {
            outcomeText = FormatMessageText(LoadText(IDS_BAD_MIRROR), given);
            return LaunchEnd::BadUrl;
        }
        m_urls.Add(mirror);
    }
    return LaunchEnd::Started;
}

CTransferWorker::RequestPlace CTransferWorker::PlaceOf(std::string url)
{
    RequestPlace place;
    SplitDownloadUrl(url, place.target);
    place.url = std::move(url);
    place.given = place.target;
    place.secureSoFar = place.target.serviceType == kServiceHttps;
    return place;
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

// The end report is the thread's last call on the front end, made once the steps have
// returned, whatever ended them.
unsigned __stdcall CTransferWorker::TransferThreadProc(void* parameter)
{
    auto* worker = static_cast<CTransferWorker*>(parameter);
    try {
        worker->RunSteps();
    } catch (...) {
        // Only a lack of memory gets here. The front end must still get its end report, or
        // it would wait for ever.
        std::string text;
        try {
            text = FormatMessageText(worker->LoadText(IDS_DOWNLOAD_ERROR), DecimalText(ERROR_NOT_ENOUGH_MEMORY));
        } catch (...) {
        }
        worker->m_end = RunEnd{FileEnd::Discard, true, std::move(text)};
    }
    worker->m_file.End(worker->m_end.file);
    try {
        worker->m_frontEnd.TransferFinished(worker->m_end.failed, worker->m_end.text);
    } catch (...) {
    }
    return 0;
}

void CTransferWorker::RunSteps()
{
    Step step = OpenSession();
    if (step == Step::Continue) {
        step = StartHash();
    }
    while (step == Step::Continue) {
        step = TryUrl();
        if (step == Step::NextUrl) {
            step = MoveToNextUrl();
        }
    }
}

Step CTransferWorker::TryUrl()
{
    // The clip starts with the first connection of the run.
    Step step = OpenConnection(m_urls.IsFirst());
    for (int retry = 1; step == Step::Continue; ++retry) {
        step = TryOnce();
        if (step == Step::RetryThisUrl) {
            step = WaitBeforeRetry(retry);
        }
    }
    return step;
}

// No byte of one URL is ever followed by bytes of another.
Step CTransferWorker::MoveToNextUrl()
{
    m_transport->CloseRequest();
    m_transport->CloseConnection();
    m_urls.MoveToNext();
    m_place = PlaceOf(m_urls.InHand());
    m_soFar = FileSoFar();
    m_tries = Tries();
    m_tries.retriesLeft = m_options.retries;
    DWORD error = 0;
    if (!m_file.Restart(error)) {
        return EndFailedHere(IDS_TRANSFER_ERROR, error);
    }
    const Step step = StartHash();
    return step == Step::Continue ? EndIfAborted() : step;
}

Step CTransferWorker::TryOnce()
{
    unsigned status = 0;
    BodyFraming framing;
    Step step = RequestFile(status);
    if (step == Step::Continue) {
        step = CheckResponse(framing);
    }
    if (step == Step::Continue) {
        step = PlaceBody(status, framing);
    }
    return step == Step::Continue ? CopyBody(framing.kind) : step;
}

Step CTransferWorker::RequestFile(unsigned& status)
{
    for (int redirects = 0;;) {
        Step step = OpenRequest();
        if (step == Step::Continue) {
            step = SendRequest();
        }
        if (step == Step::Continue) {
            step = AnswerChallenges(status);
        }
        if (step != Step::Continue || JudgeStatus(status, m_tries.resumeFrom != 0) == StatusVerdict::File) {
            return step;
        }
        // A redirect: every other answer has failed its step.
        step = FollowRedirect(++redirects);
        if (step != Step::Continue) {
            return step;
        }
    }
}

Step CTransferWorker::SwitchTransport()
{
    m_room = TransportRoom::Second;
    m_transport->Close();
    m_transport = CreateWinHttpTransport(*this, m_abort.Event(), m_options.silenceLimitMs, ReadUserProxy());
    Step step = OpenSession();
    if (step == Step::Continue) {
        step = OpenConnection(false);
    }
    return step == Step::Continue ? OpenRequest() : step;
}

Step CTransferWorker::WaitBeforeRetry(int retry)
{
    // A read abandoned on the request that goes now may still be completed by the client.
    m_transport->CloseRequest();
    const unsigned seconds = RetryDelaySeconds(retry);
    ShowStatusMessage(IDS_RETRYING, std::to_string(seconds));
    if (::WaitForSingleObject(m_abort.Event(), seconds * 1000) != WAIT_TIMEOUT) {
        return EndStoppedDiscardingFile();
    }
    // The rest of the file when the server can send it for the same version; else all of it.
    m_tries.resumeFrom = ResumeOffset(m_soFar, m_file.BytesWritten());
    return Step::Continue;
}

Step CTransferWorker::FailedOrAborted(DWORD error, UINT messageId)
{
    return error != 0 ? FailUrl(messageId, error) : EndIfAborted();
}

Step CTransferWorker::EndIfAborted()
{
    return m_abort.Raised() ? EndStoppedKeepingFile() : Step::Continue;
}

Step CTransferWorker::FailTry(UINT messageId, DWORD error, bool closedUnanswered)
{
    const bool retried = IsRetried(m_soFar.bodyBegun, closedUnanswered, m_tries.retriesLeft);
    if (StepAfterFailure(FailureReach::Try, retried, m_urls.NextLeft(), m_abort.Raised()) == Step::RetryThisUrl) {
        --m_tries.retriesLeft;
        return Step::RetryThisUrl;
    }
    return FailUrl(messageId, error);
}

Step CTransferWorker::FailUrl(UINT messageId, DWORD error)
{
    return FailUrl(FormatMessageText(LoadText(messageId), DecimalText(error)));
}

Step CTransferWorker::FailUrl(const std::string& text, FileEnd file)
{
    if (!m_urls.Several()) {
        return End(file, true, text);
    }
    m_urls.NoteFailure(FormatMessageText(LoadText(IDS_URL_FAILURE), Utf8FromAnsi(m_urls.InHand()), text));
    if (StepAfterFailure(FailureReach::Url, false, m_urls.NextLeft(), m_abort.Raised()) == Step::NextUrl) {
        return Step::NextUrl;
    }
    return End(file, true, FormatMessageText(LoadText(IDS_EVERY_URL_FAILED), m_urls.JoinedFailures()));
}

Step CTransferWorker::FailOnStatus(unsigned status)
{
    if (!m_options.namesServerAnswer) {
        return FailUrl(IDS_NO_VALID_HTTP_RESPONSE, status);
    }
    std::string reason;
    m_transport->QueryField(ResponseField::StatusText, reason);
    return FailUrl(FormatMessageText(LoadText(IDS_SERVER_ANSWERED), ServerAnswerText(status, reason)));
}

Step CTransferWorker::EndFailedHere(UINT messageId, DWORD error)
{
    return End(FileEnd::Discard, true, FormatMessageText(LoadText(messageId), DecimalText(error)));
}

Step CTransferWorker::EndStoppedKeepingFile()
{
    return End(FileEnd::LeaveOpen, false, std::string());
}

Step CTransferWorker::EndStoppedDiscardingFile()
{
    return End(FileEnd::Discard, false, std::string());
}

Step CTransferWorker::EndComplete()
{
    return End(FileEnd::Keep, false, std::string());
}

Step CTransferWorker::End(FileEnd file, bool failed, std::string text)
{
    m_end = RunEnd{file, failed, std::move(text)};
    return Step::Ended;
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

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
#include "transport_factory.h"
#include "url_text.h"

#include <algorithm>
#include <utility>

CTransferWorker::CTransferWorker(CTransferFrontEnd& frontEnd, CTransferDisplay* display, const CTextSource& texts,
                                 std::string agent, const DownloadOptions& options, const SharedSessions* sessions)
    : m_frontEnd(frontEnd), m_display(display), m_texts(texts), m_agent(std::move(agent)), m_options(options),
      m_sessions(sessions), m_signed(options.signature),
      m_file(options.sha256, options.extended, options.signature.Wanted() ? &m_signed : nullptr),
      m_block(BlockSize(options)),
      m_transport(CreateTransport(0, *this, m_abort.Event(), SilenceLimitMs(options), sessions))
{
    m_tries.retriesLeft = static_cast<int>(options.retries);
}

CTransferWorker::~CTransferWorker()
{
    WaitForEnd();
    CloseHandles();
}

Outcome CTransferWorker::Launch(std::string url, const std::wstring& destPath, std::string& outcomeText,
                                const std::function<void()>& beforeStart)
{
    const Outcome prepared = Prepare(std::move(url), destPath, outcomeText);
    if (prepared.ending != Ending::Completed) {
        return prepared;
    }
    if (beforeStart) {
        beforeStart();
    }
    m_thread = CWinThread::CreateSuspended(TransferThreadProc, this);
    if (!m_thread) {
        const Outcome notStarted = FailedOutcome(TransferFailure::NotStarted, ::GetLastError());
        outcomeText = FailureText(notStarted);
        return notStarted;
    }
    m_thread->Resume();
    return prepared;
}

// With no window there is nothing for the calling thread to do meanwhile, and a thread of
// its own would only cost time: a thread that has just been created moves data markedly
// slower under Wine for its first few hundred milliseconds.
Outcome CTransferWorker::RunHere(std::string url, const std::wstring& destPath, std::string& outcomeText)
{
    const Outcome prepared = Prepare(std::move(url), destPath, outcomeText);
    if (prepared.ending == Ending::Completed) {
        TransferThreadProc(this);
    }
    return prepared;
}

Outcome CTransferWorker::Prepare(std::string url, const std::wstring& destPath, std::string& outcomeText)
{
    // No URL past the longest a redirect may lead to reaches the client library, which
    // fails or corrupts its heap on long ones.
    url = TrimmedUrl(url);
    UrlParts parts;
    if (url.size() > kMaxRedirectTargetLength) {
        outcomeText = FormatMessageText(LoadText(IDS_URL_TOO_LONG),
                                        DecimalText(static_cast<std::int32_t>(kMaxRedirectTargetLength)));
        return FailedOutcome(TransferFailure::BadUrl);
    }
    if (!SplitDownloadUrl(url, parts)) {
        outcomeText = LoadText(IDS_BAD_URL);
        return FailedOutcome(TransferFailure::BadUrl);
    }
    m_urls.Add(url);
    PlaceRequestAt(url);
    Outcome prepared = AddMirrors(outcomeText);
    if (prepared.ending == Ending::Completed && m_options.signature.Wanted()) {
        prepared = PrepareSignature(url, outcomeText);
    }
    if (prepared.ending == Ending::Completed) {
        prepared = m_file.Create(destPath);
        if (prepared.ending != Ending::Completed) {
            outcomeText = FailureText(prepared);
        }
    }
    return prepared;
}

Outcome CTransferWorker::AddMirrors(std::string& outcomeText)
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
            return FailedOutcome(TransferFailure::BadUrl);
        }
        m_urls.Add(mirror);
    }
    return CompletedOutcome();
}

void CTransferWorker::PlaceRequestAt(const std::string& url)
{
    m_place.url = url;
    SplitDownloadUrl(m_place.url, m_place.target);
    m_place.given = m_place.target;
    m_place.secureSoFar = m_place.target.serviceType == kServiceHttps;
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
        const Outcome noMemory = FailedOutcome(TransferFailure::NotStarted, ERROR_NOT_ENOUGH_MEMORY);
        std::string text;
        try {
            text = worker->FailureText(noMemory);
        } catch (...) {
        }
        worker->m_end.file = FileEnd::Discard;
        worker->m_end.outcome = CallOutcome{noMemory, std::move(text), {}};
    }
    const RunEnd& end = worker->m_end;
    worker->m_file.End(end.file);
    try {
        worker->m_frontEnd.TransferFinished(end.outcome);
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
    // With a signature file to fetch, the destination is checked once it has come.
    if (step == Step::Continue && !m_options.signature.SignatureFileWanted()) {
        step = KeepCheckedDestination();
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
    PlaceRequestAt(m_urls.InHand());
    m_soFar = FileSoFar();
    m_tries = Tries();
    m_tries.retriesLeft = static_cast<int>(m_options.retries);
    const Outcome restarted = m_file.Restart();
    if (restarted.ending != Ending::Completed) {
        return EndFailedHere(restarted);
    }
    const Step step = StartHash();
    return step == Step::Continue ? EndIfAborted() : step;
}

Step CTransferWorker::TryOnce()
{
    unsigned status = 0;
    BodyFraming framing;
    Step step = FetchSignatureFile();
    if (step == Step::Continue) {
        step = RequestFile(status);
    }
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

Step CTransferWorker::SwitchTransport(std::size_t place)
{
    m_transportPlace = place;
    m_transport->Close();
    m_transport = CreateTransport(place, *this, m_abort.Event(), SilenceLimitMs(m_options), m_sessions);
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

Step CTransferWorker::TakeBroken(const Outcome& call)
{
    switch (call.ending) {
    case Ending::Completed:
        return Step::Continue;
    case Ending::Cancelled:
        return EndStoppedDiscardingFile();
    case Ending::Failed:
        break;
    }
    return FailTry(call);
}

Step CTransferWorker::TakeUrlCall(const Outcome& call)
{
    return call.ending == Ending::Failed ? FailUrl(call) : EndIfAborted();
}

Step CTransferWorker::EndIfAborted()
{
    return m_abort.Raised() ? EndStoppedKeepingFile() : Step::Continue;
}

Step CTransferWorker::FailTry(const Outcome& failed)
{
    const bool retried = IsRetried(m_soFar.bodyBegun, IsClosedUnanswered(failed.failure), m_tries.retriesLeft);
    if (StepAfterFailure(FailureReach::Try, retried, m_urls.NextLeft(), m_abort.Raised()) == Step::RetryThisUrl) {
        --m_tries.retriesLeft;
        return Step::RetryThisUrl;
    }
    return FailUrl(failed);
}

Step CTransferWorker::FailUrl(const Outcome& failed)
{
    return FailUrl(failed, FailureText(failed));
}

Step CTransferWorker::FailUrl(const Outcome& failed, const std::string& text, FileEnd file,
                              const std::string& boxText)
{
    if (!m_urls.Several()) {
        return End(file, failed, text, boxText);
    }
    const std::string url = Utf8FromAnsi(m_urls.InHand());
    const std::string entry = LoadText(IDS_URL_FAILURE);
    m_urls.NoteFailure(FormatMessageText(entry, url, text),
                       FormatMessageText(entry, url, boxText.empty() ? text : boxText));
    if (StepAfterFailure(FailureReach::Url, false, m_urls.NextLeft(), m_abort.Raised()) == Step::NextUrl) {
        return Step::NextUrl;
    }
    const std::string every = LoadText(IDS_EVERY_URL_FAILED);
    return End(file, failed, FormatMessageText(every, m_urls.JoinedFailures()),
               FormatMessageText(every, m_urls.JoinedFailures(true)));
}

Step CTransferWorker::FailOnStatus(unsigned status)
{
    // A signature file that is not there is a failed check of its own.
    if (!m_signatureRequest.empty() && status == 404) {
        return FailSignatureMissing(m_signatureRequest);
    }
    const Outcome failed = FailedOutcome(TransferFailure::HttpStatus, status);
    // The extended calls name the server's answer.
    if (!m_options.extended) {
        return FailUrl(failed);
    }
    std::string reason;
    m_transport->QueryField(ResponseField::StatusText, reason);
    return FailUrl(failed, FormatMessageText(LoadText(FailureTextId(failed.failure, true)), ServerAnswerText(status, reason)));
}

std::string CTransferWorker::FailureText(const Outcome& failed) const
{
    return FormatMessageText(LoadText(FailureTextId(failed.failure)), DecimalText(static_cast<std::int32_t>(failed.code)));
}

Step CTransferWorker::EndFailedHere(const Outcome& failed)
{
    return End(FileEnd::Discard, failed, FailureText(failed));
}

Step CTransferWorker::EndStopped(FileEnd file)
{
    return End(file, CancelledOutcome(), LoadText(IDS_CANCELLED));
}

Step CTransferWorker::EndComplete()
{
    return End(FileEnd::Keep, CompletedOutcome(), std::string());
}

Step CTransferWorker::End(FileEnd file, const Outcome& outcome, std::string text, std::string boxText)
{
    m_end.file = file;
    m_end.outcome = CallOutcome{outcome, std::move(text), std::move(boxText)};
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

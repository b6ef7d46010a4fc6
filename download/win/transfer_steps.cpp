// The steps of a transfer, in the order the worker runs them: session, connection, request,
// challenges, redirects, the response's checks, the body.
#include "transfer_worker.h"

#include "decimal_number.h"
#include "message_format.h"
#include "progress_bar.h"
#include "progress_refresh.h"
#include "redirect_target.h"
#include "response_framing.h"
#include "resume_request.h"
#include "string_ids.h"
#include "system_tick_source.h"
#include "transfer_plan.h"

#include <wininet.h>

#include <vector>

namespace {

const DWORD kDrainSize = 50;
// The most of a challenge's body that is read before the prompt. A real one is an error
// page of a few kilobytes; a body that goes on past this (or past the silence limit) is no
// challenge a person can answer, and the connection it holds cannot be used again.
const std::uint64_t kMostChallengeBytes = 64 * 1024;

RedirectScheme SchemeOf(DWORD serviceType)
{
    if (serviceType == kServiceHttps) {
        return RedirectScheme::Https;
    }
    return serviceType == kServiceHttp ? RedirectScheme::Http : RedirectScheme::Other;
}

// The fields of the 206 in hand that decide whether it is the rest asked for.
PartAnswer PartInHand(CTransport& transport, bool sizeKnown, std::uint64_t length)
{
    PartAnswer part;
    transport.QueryField(ResponseField::ContentRange, part.contentRange);
    transport.QueryField(ResponseField::ContentType, part.contentType);
    transport.QueryField(ResponseField::EntityTag, part.entityTag);
    transport.QueryField(ResponseField::LastModified, part.lastModified);
    part.lengthKnown = sizeKnown;
    part.length = length;
    return part;
}

// What a later range request for the file in hand can depend on (resume_request.h).
std::string ValidatorInHand(CTransport& transport)
{
    std::string entityTag;
    std::string lastModified;
    std::string date;
    transport.QueryField(ResponseField::EntityTag, entityTag);
    transport.QueryField(ResponseField::LastModified, lastModified);
    transport.QueryField(ResponseField::Date, date);
    return ResumeValidator(entityTag, lastModified, date);
}

} // namespace

TransportTarget CTransferWorker::TargetOfRequest() const
{
    TransportTarget target;
    target.serviceType = m_target.serviceType;
    target.secure = m_target.serviceType == kServiceHttps;
    target.server = m_target.server;
    target.port = m_target.port;
    target.object = m_target.object;
    return target;
}

bool CTransferWorker::OpenSession()
{
    return !EndOnFailureOrAbort(m_transport->OpenSession(m_agent), IDS_DOWNLOAD_ERROR);
}

bool CTransferWorker::OpenConnection(bool firstConnection)
{
    if (EndOnFailureOrAbort(m_transport->Connect(TargetOfRequest()), IDS_CONNECT_ERROR)) {
        return false;
    }
    if (firstConnection && m_display != nullptr) {
        m_display->PlayAnimation();
    }
    return true;
}

bool CTransferWorker::StartHash()
{
    if (m_file.StartHash()) {
        return true;
    }
    EndFailedHere(IDS_DOWNLOAD_ERROR, ERROR_NOT_SUPPORTED);
    return false;
}

bool CTransferWorker::OpenRequest()
{
    const std::string fields = m_resumeFrom != 0 ? RangeRequestFields(m_resumeFrom, m_validator) : std::string();
    return !EndOnFailureOrAbort(m_transport->OpenRequest(TargetOfRequest(), fields), IDS_CONNECT_ERROR);
}

bool CTransferWorker::SendRequest()
{
    DWORD error = 0;
    switch (m_transport->SendRequest(error)) {
    case CallOutcome::Completed:
        return true;
    case CallOutcome::Aborted:
        EndStoppedDiscardingFile();
        return false;
    case CallOutcome::Silent:
        error = ERROR_INTERNET_TIMEOUT;
        break;
    case CallOutcome::Failed:
        if (NextTransport(m_room, m_options.secondTransport, TargetOfRequest().secure, error) != m_room) {
            return SwitchTransport() && SendRequest();
        }
        break;
    }
    EndFailedOrRetry(SendFailureText(error), error);
    return false;
}

UINT CTransferWorker::SendFailureText(DWORD error) const
{
    if (error == ERROR_INTERNET_TIMEOUT) {
        return IDS_TRANSFER_ERROR;
    }
    return IsSecureConnectionImpossible(m_room, TargetOfRequest().secure, error) ? IDS_SECURE_CONNECTION_IMPOSSIBLE
                                                                               : IDS_CONNECT_ERROR;
}

// Status and authentication: as long as the server or the proxy asks for credentials and
// the user gives them, the request goes again. Answers with the file's status or a redirect.
bool CTransferWorker::AnswerChallenges(unsigned& status)
{
    for (;;) {
        if (!m_transport->QueryStatus(status)) {
            EndFailedKeepingFile(IDS_NO_VALID_RESPONSE);
            return false;
        }
        // A connection that closed before a single byte of a response is a broken one.
        std::string head;
        if (status == 0 && m_transport->QueryField(ResponseField::Head, head) && IsNoResponseAtAll(head)) {
            EndFailedOrRetry(IDS_NO_VALID_HTTP_RESPONSE, status);
            return false;
        }
        const StatusVerdict verdict = JudgeStatus(status, m_resumeFrom != 0);
        if (verdict == StatusVerdict::File || verdict == StatusVerdict::Redirect) {
            return true;
        }
        if (verdict == StatusVerdict::Refused) {
            EndFailedOnStatus(status);
            return false;
        }
        // Nobody to ask (no window): the answer is final, and its body is never read.
        HWND owner = m_frontEnd.CredentialsOwner();
        if (owner == nullptr) {
            EndFailedOnStatus(status);
            return false;
        }
        if (!DrainChallenge(status)) {
            return false;
        }
        const bool answered = m_transport->AskForCredentials(owner);
        if (m_abort.load()) {
            EndStoppedDiscardingFile();
            return false;
        }
        if (!answered) {
            // Declined, nothing to ask, or nobody to ask: the server refused the file, which
            // is a failure like any other status but 200, not an empty download.
            EndFailedOnStatus(status);
            return false;
        }
        if (!SendRequest()) {
            return false;
        }
    }
}

// The challenge's body is thrown away, so that the request can go again on its connection;
// a failed read ends this too. A body longer than a challenge's, or one that takes longer
// than the silence limit, is a refusal like any other status.
bool CTransferWorker::DrainChallenge(unsigned status)
{
    const DWORD started = ::GetTickCount();
    std::uint64_t total = 0;
    char drain[kDrainSize];
    DWORD drained = 0;
    do {
        if (total > kMostChallengeBytes || ::GetTickCount() - started >= m_options.silenceLimitMs) {
            EndFailedOnStatus(status);
            return false;
        }
        if (!ReadBody(drain, kDrainSize, drained)) {
            return false;
        }
        total += drained;
    } while (drained != 0);
    return true;
}

// The redirect in hand leads to the next request, as the transfer plan allows.
bool CTransferWorker::FollowRedirect(int& redirects)
{
    std::string location;
    if (!m_transport->QueryField(ResponseField::Location, location) || location.empty()) {
        unsigned status = 0;
        m_transport->QueryStatus(status);
        EndFailedOnStatus(status);
        return false;
    }
    // Built by our own code, every length checked first: the client library's own URL
    // combining fails or corrupts its heap on long URLs.
    std::string next;
    switch (ResolveRedirectTarget(m_url, location, next)) {
    case RedirectTargetResult::Ok:
        break;
    case RedirectTargetResult::TooLong:
        End(FileEnd::Discard, true,
            FormatMessageText(LoadText(IDS_REDIRECT_TOO_LONG), DecimalText(static_cast<std::int32_t>(kMaxRedirectTargetLength))));
        return false;
    case RedirectTargetResult::Unusable:
        EndFailedDiscardingFile(IDS_REDIRECT_FAILED, ERROR_HTTP_REDIRECT_FAILED);
        return false;
    }
    ShowStatusMessage(IDS_REDIRECTING_TO, next);

    UrlParts target;
    const bool split = SplitUrl(next, target);
    switch (JudgeRedirect(++redirects, split, SchemeOf(target.serviceType), m_secureSoFar)) {
    case RedirectVerdict::Failed:
        EndFailedDiscardingFile(IDS_REDIRECT_FAILED, ERROR_HTTP_REDIRECT_FAILED);
        return false;
    case RedirectVerdict::Insecure:
        EndFailedDiscardingFile(IDS_INSECURE_REDIRECT, ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR);
        return false;
    case RedirectVerdict::Follow:
        break;
    }
    m_secureSoFar = m_secureSoFar || target.serviceType == kServiceHttps;
    const bool sameServer = target.server == m_target.server && target.port == m_target.port &&
                            target.serviceType == m_target.serviceType;
    m_transport->CloseRequest();
    m_url = next;
    m_target = target;
    if (!sameServer) {
        m_transport->CloseConnection();
        return OpenConnection(false);
    }
    return !EndIfAborted();
}

// Only a real HTTP/1.x response with a length that can be trusted is a download.
bool CTransferWorker::CheckResponse(bool& sizeKnown, std::uint64_t& length)
{
    std::string head;
    if (!m_transport->QueryField(ResponseField::Head, head) || !IsHttp1ResponseHead(head)) {
        End(FileEnd::Discard, true, LoadText(IDS_NO_VALID_RESPONSE));
        return false;
    }
    const std::vector<std::string> lengths = m_transport->QueryFields(ResponseField::ContentLength);
    std::string coding;
    const BodyFraming framing =
        DecideBodyFraming(lengths, m_transport->QueryField(ResponseField::TransferEncoding, coding));
    if (framing.kind == BodyFraming::Invalid) {
        End(FileEnd::Discard, true, LoadText(IDS_NO_VALID_RESPONSE));
        return false;
    }
    sizeKnown = framing.kind == BodyFraming::Announced;
    length = framing.length;
    return true;
}

// Where the body goes: after the bytes on disk for a 206 that is their rest, from the start
// of the file for a 200 (the first one, or one that sends the whole file again).
bool CTransferWorker::BeginBody(unsigned status, bool sizeKnown, std::uint64_t length)
{
    if (status == 206) {
        PartAsked asked;
        asked.resumeFrom = m_resumeFrom;
        asked.fullSize = m_fullSize;
        asked.validator = m_validator;
        if (!IsAcceptablePart(asked, PartInHand(*m_transport, sizeKnown, length))) {
            End(FileEnd::Discard, true, LoadText(IDS_NO_VALID_RESPONSE));
            return false;
        }
        return true;
    }
    if (m_file.BytesWritten() != 0) {
        DWORD error = 0;
        if (!m_file.Restart(error)) {
            EndFailedHere(IDS_TRANSFER_ERROR, error);
            return false;
        }
        if (!StartHash()) {
            return false;
        }
    }
    m_fullSizeKnown = sizeKnown;
    m_fullSize = length;
    std::string acceptRanges;
    m_transport->QueryField(ResponseField::AcceptRanges, acceptRanges);
    m_validator = ValidatorInHand(*m_transport);
    m_rangesRefused = RangesRefused(acceptRanges);
    m_bodyBegun = true;
    return true;
}

bool CTransferWorker::CopyBody()
{
    ShowStatusMessage(IDS_GETTING_FILE_INFO);
    // Byte counts are 64-bit, so bodies past 4 GiB are copied and shown whole. A resumed
    // try shows the whole file, continuing from the bytes already there.
    if (m_fullSizeKnown && m_display != nullptr) {
        m_display->SetBarRange(ProgressBarTop(m_fullSize));
    }
    ShowStatusMessage(IDS_RETRIEVING_FILE);
    return CopyBlocks() && FinishBody();
}

// The display follows the blocks at most every displayIntervalMs; the last block of the
// body is always shown.
bool CTransferWorker::CopyBlocks()
{
    CSystemTickSource ticks;
    ProgressRefresh refresh =
        StartProgressRefresh(ticks.ReadTickCount(), m_fullSizeKnown, m_fullSize, m_file.BytesWritten());
    const DWORD interval = m_options.displayIntervalMs;
    std::uint32_t shownAt = refresh.startTicks - interval;
    bool behind = false;
    for (;;) {
        DWORD count = 0;
        if (!ReadBody(m_block.data(), m_options.blockSize, count)) {
            return false;
        }
        // A block read after the user asked to stop is never written.
        if (count == 0 || m_abort.load()) {
            if (behind && !m_abort.load()) {
                UpdateProgressDisplay(*m_display, ticks, refresh, m_file.BytesWritten());
            }
            return true;
        }
        DWORD error = 0;
        if (!m_file.Write(m_block.data(), count, error)) {
            EndFailedHere(IDS_TRANSFER_ERROR, error);
            return false;
        }
        if (m_display != nullptr) {
            const std::uint32_t now = ticks.ReadTickCount();
            behind = interval != 0 && now - shownAt < interval;
            if (!behind) {
                UpdateProgressDisplay(*m_display, ticks, refresh, m_file.BytesWritten());
                shownAt = now;
            }
        }
    }
}

bool CTransferWorker::FinishBody()
{
    if (m_abort.load()) {
        EndStoppedDiscardingFile();
        return false;
    }
    if (m_fullSizeKnown && m_file.BytesWritten() < m_fullSize) {
        // The connection ended before the announced length: a part of a file is not a
        // download.
        EndFailedOrRetry(IDS_TRANSFER_ERROR, ERROR_INTERNET_CONNECTION_ABORTED);
        return false;
    }
    std::string actual;
    if (!m_file.Verify(actual)) {
        End(FileEnd::Discard, true, FormatMessageText(LoadText(IDS_HASH_MISMATCH), m_file.ExpectedSha256(), actual));
        return false;
    }
    DWORD error = 0;
    if (!m_file.PutInPlace(error)) {
        EndFailedHere(IDS_FILE_OPEN_ERROR, error);
        return false;
    }
    End(FileEnd::Keep, false, std::string());
    return true;
}

bool CTransferWorker::ReadBody(char* buffer, DWORD size, DWORD& count)
{
    DWORD error = 0;
    switch (m_transport->ReadBody(buffer, size, count, error)) {
    case CallOutcome::Completed:
        return true;
    case CallOutcome::Aborted:
        EndStoppedDiscardingFile();
        return false;
    case CallOutcome::Silent:
        error = ERROR_INTERNET_TIMEOUT;
        break;
    case CallOutcome::Failed:
        break;
    }
    EndFailedOrRetry(IDS_TRANSFER_ERROR, error);
    return false;
}

// The steps of a transfer up to the response, in the order the worker runs them: session,
// connection, request, challenges, redirects. The response's checks and the body are in
// transfer_body.cpp.
#include "transfer_worker.h"

#include "decimal_number.h"
#include "message_format.h"
#include "redirect_target.h"
#include "request_header.h"
#include "response_framing.h"
#include "resume_request.h"
#include "string_ids.h"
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
    // The author's headers go only where the author sent the download (request_header.h).
    std::string fields;
    if (CarriesGivenHeaders({m_givenTarget.serviceType, m_givenTarget.server, m_givenTarget.port},
                            {m_target.serviceType, m_target.server, m_target.port})) {
        fields = m_options.headerLines;
    }
    if (m_resumeFrom != 0) {
        fields += RangeRequestFields(m_resumeFrom, m_validator);
    }
    return !EndOnFailureOrAbort(m_transport->OpenRequest(TargetOfRequest(), fields), IDS_CONNECT_ERROR);
}

CTransferWorker::CallEnd CTransferWorker::TakeOutcome(CallOutcome outcome, DWORD& error)
{
    switch (outcome) {
    case CallOutcome::Completed:
        return CallEnd::Completed;
    case CallOutcome::Aborted:
        EndStoppedDiscardingFile();
        return CallEnd::Stopped;
    case CallOutcome::Silent:
        error = ERROR_INTERNET_TIMEOUT;
        break;
    case CallOutcome::Failed:
        break;
    }
    return CallEnd::Failed;
}

// A request the first transport cannot negotiate goes on through the second (a time-out
// never switches).
bool CTransferWorker::SendRequest()
{
    DWORD error = 0;
    const CallEnd end = TakeOutcome(m_transport->SendRequest(error), error);
    if (end != CallEnd::Failed) {
        return end == CallEnd::Completed;
    }
    if (NextTransport(m_room, m_options.secondTransport, TargetOfRequest().secure, error) != m_room) {
        return SwitchTransport() && SendRequest();
    }
    EndFailedOrRetry(SendFailureText(error), error, IsClosedBeforeAnswer(error));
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
        if (!ReadAnswerStatus(status)) {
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

bool CTransferWorker::ReadAnswerStatus(unsigned& status)
{
    if (!m_transport->QueryStatus(status)) {
        EndFailedKeepingFile(IDS_NO_VALID_RESPONSE);
        return false;
    }
    // A connection that closed before a single byte of a response is a broken one.
    std::string head;
    const bool headRead = m_transport->QueryField(ResponseField::Head, head);
    if (status == 0 && headRead && IsNoResponseAtAll(head)) {
        EndFailedOrRetry(IDS_NO_VALID_HTTP_RESPONSE, status, true);
        return false;
    }
    // The status is the server's three digits, as its status line has them; a first line
    // with anything else is no HTTP answer, whatever number the client made of it.
    status = StatusLineCode(head);
    if (status == 0) {
        End(FileEnd::Discard, true, LoadText(IDS_NO_VALID_RESPONSE));
        return false;
    }
    return true;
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

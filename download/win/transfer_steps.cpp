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
    const UrlParts& parts = m_place.target;
    target.serviceType = parts.serviceType;
    target.secure = parts.serviceType == kServiceHttps;
    target.server = parts.server;
    target.port = parts.port;
    target.object = parts.object;
    return target;
}

Step CTransferWorker::OpenSession()
{
    const DWORD error = m_transport->OpenSession(m_agent);
    return error != 0 ? EndFailedHere(IDS_DOWNLOAD_ERROR, error) : EndIfAborted();
}

Step CTransferWorker::OpenConnection(bool startsClip)
{
    const Step step = FailedOrAborted(m_transport->Connect(TargetOfRequest()), IDS_CONNECT_ERROR);
    if (step == Step::Continue && startsClip && m_display != nullptr) {
        m_display->PlayAnimation();
    }
    return step;
}

Step CTransferWorker::StartHash()
{
    return m_file.StartHash() ? Step::Continue : EndFailedHere(IDS_DOWNLOAD_ERROR, ERROR_NOT_SUPPORTED);
}

Step CTransferWorker::OpenRequest()
{
    // The author's headers go only where the author sent the download (request_header.h).
    const UrlParts& given = m_place.given;
    const UrlParts& target = m_place.target;
    std::string fields;
    if (CarriesGivenHeaders({given.serviceType, given.server, given.port},
                            {target.serviceType, target.server, target.port})) {
        fields = m_options.headerLines;
    }
    if (m_tries.resumeFrom != 0) {
        fields += RangeRequestFields(m_tries.resumeFrom, m_soFar.validator);
    }
    return FailedOrAborted(m_transport->OpenRequest(TargetOfRequest(), fields), IDS_CONNECT_ERROR);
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
Step CTransferWorker::SendRequest()
{
    DWORD error = 0;
    const CallEnd end = TakeOutcome(m_transport->SendRequest(error), error);
    if (end != CallEnd::Failed) {
        return end == CallEnd::Completed ? Step::Continue : Step::Ended;
    }
    if (NextTransport(m_room, m_options.secondTransport, TargetOfRequest().secure, error) != m_room) {
        const Step step = SwitchTransport();
        return step == Step::Continue ? SendRequest() : step;
    }
    return FailTry(SendFailureText(error), error, IsClosedBeforeAnswer(error));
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
// the user gives them, the request goes again. Continue with the file's status or a redirect.
Step CTransferWorker::AnswerChallenges(unsigned& status)
{
    for (;;) {
        Step step = ReadAnswerStatus(status);
        if (step != Step::Continue) {
            return step;
        }
        const StatusVerdict verdict = JudgeStatus(status, m_tries.resumeFrom != 0);
        if (verdict == StatusVerdict::File || verdict == StatusVerdict::Redirect) {
            return Step::Continue;
        }
        // Refused, or nobody to ask (no window): the answer is final, and its body is never read.
        HWND owner = verdict == StatusVerdict::Challenge ? m_frontEnd.CredentialsOwner() : nullptr;
        if (owner == nullptr) {
            return FailOnStatus(status);
        }
        step = DrainChallenge(status);
        if (step != Step::Continue) {
            return step;
        }
        const bool answered = m_transport->AskForCredentials(owner);
        if (m_abort.Raised()) {
            return EndStoppedDiscardingFile();
        }
        if (!answered) {
            // Declined, nothing to ask, or nobody to ask: the server refused the file, which
            // is a failure like any other status but 200, not an empty download.
            return FailOnStatus(status);
        }
        step = SendRequest();
        if (step != Step::Continue) {
            return step;
        }
    }
}

Step CTransferWorker::ReadAnswerStatus(unsigned& status)
{
    if (!m_transport->QueryStatus(status)) {
        return FailUrl(LoadText(IDS_NO_VALID_RESPONSE), FileEnd::LeaveOpen);
    }
    // A connection that closed before a single byte of a response is a broken one.
    std::string head;
    const bool headRead = m_transport->QueryField(ResponseField::Head, head);
    if (status == 0 && headRead && IsNoResponseAtAll(head)) {
        return FailTry(IDS_NO_VALID_HTTP_RESPONSE, status, true);
    }
    // The status is the server's three digits, as its status line has them; a first line
    // with anything else is no HTTP answer, whatever number the client made of it.
    status = StatusLineCode(head);
    return status != 0 ? Step::Continue : FailUrl(LoadText(IDS_NO_VALID_RESPONSE));
}

// The challenge's body is thrown away, so that the request can go again on its connection;
// a failed read ends this too. A body longer than a challenge's, or one that takes longer
// than the silence limit, is a refusal like any other status.
Step CTransferWorker::DrainChallenge(unsigned status)
{
    const DWORD started = ::GetTickCount();
    std::uint64_t total = 0;
    char drain[kDrainSize];
    DWORD drained = 0;
    do {
        if (total > kMostChallengeBytes || ::GetTickCount() - started >= m_options.silenceLimitMs) {
            return FailOnStatus(status);
        }
        const Step step = ReadBody(drain, kDrainSize, drained);
        if (step != Step::Continue) {
            return step;
        }
        total += drained;
    } while (drained != 0);
    return Step::Continue;
}

// The redirect in hand leads to the next request, as the transfer plan allows.
Step CTransferWorker::FollowRedirect(int redirectNumber)
{
    std::string location;
    if (!m_transport->QueryField(ResponseField::Location, location) || location.empty()) {
        unsigned status = 0;
        m_transport->QueryStatus(status);
        return FailOnStatus(status);
    }
    // Built by our own code, every length checked first: the client library's own URL
    // combining fails or corrupts its heap on long URLs.
    std::string next;
    switch (ResolveRedirectTarget(m_place.url, location, next)) {
    case RedirectTargetResult::Ok:
        break;
    case RedirectTargetResult::TooLong:
        return FailUrl(FormatMessageText(LoadText(IDS_REDIRECT_TOO_LONG),
                                         DecimalText(static_cast<std::int32_t>(kMaxRedirectTargetLength))));
    case RedirectTargetResult::Unusable:
        return FailUrl(IDS_REDIRECT_FAILED, ERROR_HTTP_REDIRECT_FAILED);
    }
    ShowStatusMessage(IDS_REDIRECTING_TO, next);

    UrlParts target;
    const bool split = SplitUrl(next, target);
    switch (JudgeRedirect(redirectNumber, split, SchemeOf(target.serviceType), m_place.secureSoFar)) {
    case RedirectVerdict::Failed:
        return FailUrl(IDS_REDIRECT_FAILED, ERROR_HTTP_REDIRECT_FAILED);
    case RedirectVerdict::Insecure:
        return FailUrl(IDS_INSECURE_REDIRECT, ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR);
    case RedirectVerdict::Follow:
        break;
    }
    return MoveRequestTo(std::move(next), target);
}

// The next request of the try goes to the redirect's target, over the connection in hand
// when it is to the same server.
Step CTransferWorker::MoveRequestTo(std::string url, const UrlParts& target)
{
    const UrlParts& current = m_place.target;
    const bool sameServer =
        target.server == current.server && target.port == current.port && target.serviceType == current.serviceType;
    m_place.secureSoFar = m_place.secureSoFar || target.serviceType == kServiceHttps;
    m_transport->CloseRequest();
    m_place.url = std::move(url);
    m_place.target = target;
    if (!sameServer) {
        m_transport->CloseConnection();
        return OpenConnection(false);
    }
    return EndIfAborted();
}

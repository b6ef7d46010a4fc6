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
#include "transport_factory.h"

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
    const Outcome opened = m_transport->OpenSession(m_agent);
    return opened.ending == Ending::Failed ? EndFailedHere(opened) : EndIfAborted();
}

Step CTransferWorker::OpenConnection(bool startsClip)
{
    const Step step = TakeUrlCall(m_transport->Connect(TargetOfRequest()));
    if (step == Step::Continue && startsClip && m_display != nullptr) {
        m_display->PlayAnimation();
    }
    return step;
}

Step CTransferWorker::StartHash()
{
    const Outcome started = m_file.StartHash();
    return started.ending == Ending::Completed ? Step::Continue : EndFailedHere(started);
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
    return TakeUrlCall(m_transport->OpenRequest(TargetOfRequest(), fields));
}

// A request the transport in hand cannot negotiate goes on through the next one, as the
// transfer plan allows (a time-out never switches).
Step CTransferWorker::SendRequest()
{
    Outcome sent = m_transport->SendRequest();
    if (sent.ending != Ending::Failed) {
        return TakeBroken(sent);
    }
    const bool secure = TargetOfRequest().secure;
    const std::size_t next =
        NextTransport(m_transportPlace, TransportCount(), m_options.extended, secure, sent.failure);
    if (next != m_transportPlace) {
        const Step step = SwitchTransport(next);
        return step == Step::Continue ? SendRequest() : step;
    }
    if (IsSecureConnectionImpossible(m_transportPlace, secure, sent.failure)) {
        sent.failure = TransferFailure::NoSecureConnection;
    }
    return FailTry(sent);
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
        const Outcome failed = FailedOutcome(TransferFailure::NoValidResponse);
        return FailUrl(failed, FailureText(failed), FileEnd::LeaveOpen);
    }
    // A connection that closed before a single byte of a response is a broken one.
    std::string head;
    const bool headRead = m_transport->QueryField(ResponseField::Head, head);
    if (status == 0 && headRead && IsNoResponseAtAll(head)) {
        return FailTry(FailedOutcome(TransferFailure::EmptyAnswer, status));
    }
    // The status is the server's three digits, as its status line has them; a first line
    // with anything else is no HTTP answer, whatever number the client made of it.
    status = StatusLineCode(head);
    return status != 0 ? Step::Continue : FailUrl(FailedOutcome(TransferFailure::NoValidResponse));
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
        if (total > kMostChallengeBytes || ::GetTickCount() - started >= SilenceLimitMs(m_options)) {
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
    case RedirectTargetResult::TooLong: {
        const Outcome failed = FailedOutcome(TransferFailure::RedirectTooLong);
        return FailUrl(failed, FormatMessageText(LoadText(FailureTextId(failed.failure)),
                                                 DecimalText(static_cast<std::int32_t>(kMaxRedirectTargetLength))));
    }
    case RedirectTargetResult::Unusable:
        return FailUrl(FailedOutcome(TransferFailure::RedirectFailed, kRedirectFailedCode));
    }
    ShowStatusMessage(IDS_REDIRECTING_TO, next);

    UrlParts target;
    const bool split = SplitUrl(next, target);
    switch (JudgeRedirect(redirectNumber, split, SchemeOf(target.serviceType), m_place.secureSoFar)) {
    case RedirectVerdict::Failed:
        return FailUrl(FailedOutcome(TransferFailure::RedirectFailed, kRedirectFailedCode));
    case RedirectVerdict::Insecure:
        return FailUrl(FailedOutcome(TransferFailure::InsecureRedirect, kInsecureRedirectCode));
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

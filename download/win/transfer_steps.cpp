// The steps of a transfer, in the order the worker runs them: session, connection, request,
// challenges, redirects, the response's checks, the body.
#include "transfer_worker.h"

#include "message_format.h"
#include "progress_bar.h"
#include "progress_refresh.h"
#include "response_framing.h"
#include "resume_request.h"
#include "string_ids.h"
#include "system_tick_source.h"
#include "transfer_plan.h"

#include <wininet.h>

#include <cstring>
#include <vector>

namespace {

const DWORD kBlockSize = 1024;
const DWORD kDrainSize = 50;

// The redirect's Location resolved against the URL it answered; false when it cannot be.
bool CombineUrl(const std::string& base, const std::string& location, std::string& next)
{
    std::vector<char> combined(base.size() + location.size() + 64);
    DWORD length = static_cast<DWORD>(combined.size());
    if (!::InternetCombineUrlA(base.c_str(), location.c_str(), combined.data(), &length, ICU_BROWSER_MODE)) {
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            return false;
        }
        combined.resize(length + 1);
        length = static_cast<DWORD>(combined.size());
        if (!::InternetCombineUrlA(base.c_str(), location.c_str(), combined.data(), &length, ICU_BROWSER_MODE)) {
            return false;
        }
    }
    next.assign(combined.data(), ::strnlen(combined.data(), combined.size()));
    return true;
}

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
    EndFailedDiscardingFile(IDS_DOWNLOAD_ERROR, ERROR_NOT_SUPPORTED);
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
        const StatusVerdict verdict = JudgeStatus(status, m_resumeFrom != 0);
        if (verdict == StatusVerdict::File || verdict == StatusVerdict::Redirect) {
            return true;
        }
        if (verdict == StatusVerdict::Refused) {
            EndFailedDiscardingFile(IDS_NO_VALID_HTTP_RESPONSE, status);
            return false;
        }
        if (!DrainChallenge()) {
            return false;
        }
        HWND owner = m_frontEnd.CredentialsOwner();
        if (owner == nullptr && m_room == TransportRoom::Second) {
            End(FileEnd::Discard, true, LoadText(IDS_CREDENTIALS_NOT_ASKED));
            return false;
        }
        const bool answered = owner != nullptr && m_transport->AskForCredentials(owner);
        if (m_abort.load()) {
            EndStoppedDiscardingFile();
            return false;
        }
        if (!answered) {
            // Declined, nothing to ask, or nobody to ask: the server refused the file, which
            // is a failure like any other status but 200, not an empty download.
            EndFailedDiscardingFile(IDS_NO_VALID_HTTP_RESPONSE, status);
            return false;
        }
        if (!SendRequest()) {
            return false;
        }
    }
}

// The challenge's body is thrown away; a failed read ends this too.
bool CTransferWorker::DrainChallenge()
{
    char drain[kDrainSize];
    DWORD drained = 0;
    do {
        if (!ReadBody(drain, kDrainSize, drained)) {
            return false;
        }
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
        EndFailedDiscardingFile(IDS_NO_VALID_HTTP_RESPONSE, status);
        return false;
    }
    std::string next;
    if (!CombineUrl(m_url, location, next)) {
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
        std::string range;
        m_transport->QueryField(ResponseField::ContentRange, range);
        if (!IsAcceptablePart(range, m_resumeFrom, m_fullSize, sizeKnown, length)) {
            End(FileEnd::Discard, true, LoadText(IDS_NO_VALID_RESPONSE));
            return false;
        }
        return true;
    }
    if (m_file.BytesWritten() != 0) {
        DWORD error = 0;
        if (!m_file.Restart(error)) {
            EndFailedDiscardingFile(IDS_TRANSFER_ERROR, error);
            return false;
        }
        if (!StartHash()) {
            return false;
        }
    }
    m_fullSizeKnown = sizeKnown;
    m_fullSize = length;
    std::string entityTag;
    std::string lastModified;
    std::string acceptRanges;
    m_transport->QueryField(ResponseField::EntityTag, entityTag);
    m_transport->QueryField(ResponseField::LastModified, lastModified);
    m_transport->QueryField(ResponseField::AcceptRanges, acceptRanges);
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
    if (m_fullSizeKnown && m_display != nullptr) {
        m_display->SetBarRange(ProgressBarTop(m_fullSize));
    }
    ShowStatusMessage(IDS_RETRIEVING_FILE);
    return CopyBlocks() && FinishBody();
}

bool CTransferWorker::CopyBlocks()
{
    CSystemTickSource ticks;
    ProgressRefresh refresh =
        StartProgressRefresh(ticks.ReadTickCount(), m_fullSizeKnown, m_fullSize, m_file.BytesWritten());
    char block[kBlockSize];
    for (;;) {
        DWORD count = 0;
        if (!ReadBody(block, kBlockSize, count)) {
            return false;
        }
        // A block read after the user asked to stop is never written.
        if (count == 0 || m_abort.load()) {
            return true;
        }
        DWORD error = 0;
        if (!m_file.Write(block, count, error)) {
            EndFailedDiscardingFile(IDS_TRANSFER_ERROR, error);
            return false;
        }
        if (m_display != nullptr) {
            UpdateProgressDisplay(*m_display, ticks, refresh, m_file.BytesWritten());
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

#include "queue_sizing.h"

#include "redirect_target.h"
#include "request_header.h"
#include "transfer_plan.h"
#include "url_split.h"

#include <utility>

namespace {

RedirectScheme SchemeOf(DWORD serviceType)
{
    if (serviceType == kServiceHttps) {
        return RedirectScheme::Https;
    }
    return serviceType == kServiceHttp ? RedirectScheme::Http : RedirectScheme::Other;
}

TransportTarget TargetOf(const UrlParts& parts, const char* verb)
{
    TransportTarget target;
    target.serviceType = parts.serviceType;
    target.secure = parts.serviceType == kServiceHttps;
    target.server = parts.server;
    target.port = parts.port;
    target.object = parts.object;
    target.verb = verb;
    return target;
}

// One question about the file's size, after the redirects the download would follow.
class CSizeQuestion {
public:
    CSizeQuestion(CTransport& transport, std::string url, const std::string& headerLines)
        : m_transport(transport), m_url(std::move(url)), m_headerLines(headerLines)
    {
    }

    // The answer's head; status 0 for none. rangeField: the GET of the first byte, else HEAD.
    SizeAnswer Ask(const std::string& rangeField);

private:
    bool SendOnce(const char* verb, const std::string& fields);
    // The next place after a redirect; false when the download would not follow it.
    bool FollowRedirect(int redirectNumber);
    SizeAnswer ReadAnswer(unsigned status);

    CTransport& m_transport;
    std::string m_url;
    const std::string& m_headerLines;
    UrlParts m_given;
    UrlParts m_target;
    bool m_secureSoFar = false;
};

SizeAnswer CSizeQuestion::Ask(const std::string& rangeField)
{
    std::string url = m_url;
    if (!SplitDownloadUrl(url, m_given)) {
        return SizeAnswer();
    }
    m_url = url;
    m_target = m_given;
    m_secureSoFar = m_given.serviceType == kServiceHttps;
    const char* verb = rangeField.empty() ? "HEAD" : "GET";
    SizeAnswer answer;
    for (int redirects = 0;;) {
        unsigned status = 0;
        if (!SendOnce(verb, rangeField) || !m_transport.QueryStatus(status)) {
            break;
        }
        if (!IsRedirectStatus(status)) {
            answer = ReadAnswer(status);
            break;
        }
        if (!FollowRedirect(++redirects)) {
            answer.status = status; // a redirect not followed: no size from it
            break;
        }
    }
    m_transport.CloseRequest();
    m_transport.CloseConnection();
    return answer;
}

bool CSizeQuestion::SendOnce(const char* verb, const std::string& fields)
{
    m_transport.CloseRequest();
    const TransportTarget target = TargetOf(m_target, verb);
    std::string extra;
    if (CarriesGivenHeaders({m_given.serviceType, m_given.server, m_given.port},
                            {m_target.serviceType, m_target.server, m_target.port})) {
        extra = m_headerLines;
    }
    extra += fields;
    return m_transport.Connect(target).ending == Ending::Completed &&
           m_transport.OpenRequest(target, extra).ending == Ending::Completed &&
           m_transport.SendRequest().ending == Ending::Completed;
}

bool CSizeQuestion::FollowRedirect(int redirectNumber)
{
    std::string location;
    std::string next;
    if (!m_transport.QueryField(ResponseField::Location, location) ||
        ResolveRedirectTarget(m_url, location, next) != RedirectTargetResult::Ok) {
        return false;
    }
    UrlParts target;
    const bool split = SplitUrl(next, target);
    if (JudgeRedirect(redirectNumber, split, SchemeOf(target.serviceType), m_secureSoFar) != RedirectVerdict::Follow) {
        return false;
    }
    m_secureSoFar = m_secureSoFar || target.serviceType == kServiceHttps;
    m_transport.CloseRequest();
    m_transport.CloseConnection();
    m_url = next;
    m_target = target;
    return true;
}

SizeAnswer CSizeQuestion::ReadAnswer(unsigned status)
{
    SizeAnswer answer;
    answer.status = status;
    answer.contentLengths = m_transport.QueryFields(ResponseField::ContentLength);
    answer.transferCodings = m_transport.QueryFields(ResponseField::TransferEncoding);
    m_transport.QueryField(ResponseField::ContentRange, answer.contentRange);
    if (status == 206) {
        // The one byte is read, so that the connection goes back to the session's pool.
        char byte[16];
        DWORD count = 0;
        for (int reads = 0; reads < 4; ++reads) {
            if (m_transport.ReadBody(byte, sizeof byte, count).ending != Ending::Completed || count == 0) {
                break;
            }
        }
    }
    return answer;
}

} // namespace

SizeVerdict SizeQueueFile(CTransport& transport, const std::string& url, const std::string& headerLines)
{
    const SizeVerdict head = JudgeHeadAnswer(CSizeQuestion(transport, url, headerLines).Ask(std::string()));
    if (head.kind != SizeVerdict::AskRange) {
        return head;
    }
    return JudgeRangeAnswer(CSizeQuestion(transport, url, headerLines).Ask(SizeRangeField()));
}

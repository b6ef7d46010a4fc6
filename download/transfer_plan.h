// The transfer's rules, apart from the client that carries it out: which answers of the
// server the download takes, where a redirect may lead, when a broken try is tried again
// and whether it continues the part on disk.
#ifndef INSTALLHELPER_TRANSFER_PLAN_H
#define INSTALLHELPER_TRANSFER_PLAN_H

#include "transfer_failure.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Redirects followed for one download; the next one fails.
constexpr int kMaxRedirects = 10;

// What an HTTP status means for the download.
enum class StatusVerdict {
    File,       // 200, or 206 when a range was asked for: the body is the file
    Redirect,   // 301, 302, 303, 307, 308: the Location names the next request
    Challenge,  // 401, 407: the server or the proxy asks for credentials
    Refused     // anything else: the download fails with the status
};

bool IsRedirectStatus(unsigned status);
StatusVerdict JudgeStatus(unsigned status, bool rangeAsked);

// The schemes a redirect may name.
enum class RedirectScheme { Http, Https, Other };

enum class RedirectVerdict {
    Follow,
    Failed,     // one redirect too many, an unsplittable URL, or a scheme other than http(s)
    Insecure    // from https (at any point of the download) to anything less
};

// The redirect number `redirectNumber` (1 for the first) to a URL that split (or not) with
// `scheme`, for a download that has gone over https before when secureSoFar.
RedirectVerdict JudgeRedirect(int redirectNumber, bool urlSplit, RedirectScheme scheme, bool secureSoFar);

// What a try that continues the file asked for.
struct PartAsked {
    std::uint64_t resumeFrom = 0; // the Range's first byte
    std::uint64_t fullSize = 0;   // the whole file's length, from the first answer
    std::string validator;        // what its If-Range sent (resume_request.h)
};

// The fields of a 206 that decide whether it is that rest.
struct PartAnswer {
    std::string contentRange;
    std::string contentType;
    std::string entityTag;
    std::string lastModified;
    bool lengthKnown = false;     // a Content-Length frames the body
    std::uint64_t length = 0;
};

// Whether a 206 is the rest the try asked for, so that the file on disk and the part are
// byte for byte one version: its Content-Range names the bytes from resumeFrom to the end
// of a file of fullSize bytes; a Content-Length frames exactly that many (a body framed by
// chunks or by the close could run past the file's end, and is refused rather than cut);
// it carries the validator the request sent; and it is one part, not multipart/byteranges.
bool IsAcceptablePart(const PartAsked& asked, const PartAnswer& part);

// What a step of the transfer leads to. The worker runs its steps in order while each
// answers Continue; every other answer says where the run goes on.
enum class Step {
    Continue,     // the next step
    RetryThisUrl, // the try broke in a way another try may mend: wait, then try the URL again
    NextUrl,      // the URL in hand failed and another is left: the file starts anew from it
    Ended         // the run has ended: what becomes of the file and the end report are decided
};

// How far a failure reaches.
enum class FailureReach {
    Try,  // a broken connection: another try of the URL may mend it (IsRetried)
    Url,  // the server's answer or the way to it: another URL may mend it
    Here  // this computer (the file, the system): nothing else is tried
};

// What a failure leads to: another try of the URL when a Try failure is retried, else the
// next URL for a failure of the URL (or a try) while another URL is left and nobody asked the
// run to stop, else the end.
Step StepAfterFailure(FailureReach reach, bool retried, bool urlLeft, bool stopAsked);

// What the download has learnt of the file from the URL in hand, over its tries; a next URL
// starts it anew.
struct FileSoFar {
    bool bodyBegun = false;     // the server answered with the file: a broken try may be retried
    bool fullSizeKnown = false;
    std::uint64_t fullSize = 0;
    std::string validator;      // what a range request depends on; empty: none can be made
    bool rangesRefused = false;
};

// The first byte the next try asks for, with bytesWritten on disk: the rest of the file when
// the server can send it for the same version (a known size not yet reached, a validator,
// ranges not refused), else 0 (all of it again).
std::uint64_t ResumeOffset(const FileSoFar& soFar, std::uint64_t bytesWritten);

// Whether a try that broke is tried again, while tries are left: a cut, a body short of
// its length or silence once the server has answered with the file (bodyBegun); and at any
// point a connection that closed before a single byte of an answer (closedUnanswered), the
// commonest break of all (a server that drops a kept-alive connection, a busy proxy).
bool IsRetried(bool bodyBegun, bool closedUnanswered, int retriesLeft);

// Whether a failure is a connection that closed before a single byte of an answer (the
// closedUnanswered of IsRetried): a send that met a closed or reset connection, or no answer
// at all, like an empty answer (response_framing.h).
inline bool IsClosedUnanswered(TransferFailure failure)
{
    return failure == TransferFailure::ClosedBeforeAnswer || failure == TransferFailure::EmptyAnswer;
}

// The transports a download may go through, in their order, each named by its place in it
// and made by the transport factory (win/transport_factory.h): the first, the system's
// usual internet client, for every download; each later one for https that the ones before
// it could not negotiate (a system whose TLS 1.2 is off by default for its usual client),
// asked for TLS 1.2 (and 1.3) explicitly, for the rest of the call.
//
// The place the call goes on from after a request through the transport at `current` (of
// `count`) failed with `failure`: the next one only when the call allows going on, the
// request is https, no TLS could be negotiated, and there is a next one.
std::size_t NextTransport(std::size_t current, std::size_t count, bool goOnAllowed, bool secure,
                          TransferFailure failure);

// Whether a failed request means that no secure connection could be made through any of the
// transports the call went through: its text then says so rather than showing the number
// alone (NoSecureConnection).
bool IsSecureConnectionImpossible(std::size_t current, bool secure, TransferFailure failure);

#endif

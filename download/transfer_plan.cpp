#include "transfer_plan.h"

#include "ascii_text.h"
#include "resume_request.h"

#include <string_view>

namespace {

// The media type of a Content-Type, without its parameters and blanks.
std::string_view MediaType(const std::string& contentType)
{
    // Without a semicolon, find gives npos and the whole value is taken. The result is a view,
    // valid only as long as contentType.
    return TrimSpaceAndTab(std::string_view(contentType).substr(0, contentType.find(';')));
}

} // namespace

bool IsRedirectStatus(unsigned status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

StatusVerdict JudgeStatus(unsigned status, bool rangeAsked)
{
    // A part of the file only when a part was asked for.
    if (status == 200 || (status == 206 && rangeAsked)) {
        return StatusVerdict::File;
    }
    if (IsRedirectStatus(status)) {
        return StatusVerdict::Redirect;
    }
    if (status == 401 || status == 407) {
        return StatusVerdict::Challenge;
    }
    return StatusVerdict::Refused;
}

RedirectVerdict JudgeRedirect(int redirectNumber, bool urlSplit, RedirectScheme scheme, bool secureSoFar)
{
    // Redirect 10 is followed and 11 fails. These tests come first, so another scheme after https
    // is Failed, not Insecure.
    if (redirectNumber > kMaxRedirects || !urlSplit || scheme == RedirectScheme::Other) {
        return RedirectVerdict::Failed;
    }
    // A file asked for over https never comes over anything less.
    if (secureSoFar && scheme != RedirectScheme::Https) {
        return RedirectVerdict::Insecure;
    }
    return RedirectVerdict::Follow;
}

bool IsAcceptablePart(const PartAsked& asked, const PartAnswer& part)
{
    // IsRestOfFile must stay first: it proves resumeFrom lies below fullSize, so the subtraction
    // can't wrap. Resuming 1000 bytes at 400 needs a length of 600.
    return IsRestOfFile(part.contentRange, asked.resumeFrom, asked.fullSize) && part.lengthKnown &&
           part.length == asked.fullSize - asked.resumeFrom &&
           !EqualsIgnoringAsciiCase(MediaType(part.contentType), "multipart/byteranges") &&
           IsSameVersion(asked.validator, part.entityTag, part.lastModified);
}

Step StepAfterFailure(FailureReach reach, bool retried, bool urlLeft, bool stopAsked)
{
    if (reach == FailureReach::Try && retried) {
        return Step::RetryThisUrl;
    }
    // A failure on this computer would fail again from any other URL.
    if (reach != FailureReach::Here && urlLeft && !stopAsked) {
        return Step::NextUrl;
    }
    return Step::Ended;
}

std::uint64_t ResumeOffset(const FileSoFar& soFar, std::uint64_t bytesWritten)
{
    const bool resumable = bytesWritten != 0 && soFar.fullSizeKnown && bytesWritten < soFar.fullSize &&
                           !soFar.validator.empty() && !soFar.rangesRefused;
    return resumable ? bytesWritten : 0;
}

bool IsRetried(bool bodyBegun, bool closedUnanswered, int retriesLeft)
{
    return (bodyBegun || closedUnanswered) && retriesLeft > 0;
}

std::size_t NextTransport(std::size_t current, std::size_t count, bool goOnAllowed, bool secure,
                          TransferFailure failure)
{
    if (goOnAllowed && secure && failure == TransferFailure::SecureChannel && current + 1 < count) {
        return current + 1;
    }
    return current;
}

bool IsSecureConnectionImpossible(std::size_t current, bool secure, TransferFailure failure)
{
    return current != 0 && secure && failure == TransferFailure::SecureChannel;
}

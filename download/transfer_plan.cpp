#include "transfer_plan.h"

#include "ascii_text.h"
#include "resume_request.h"

#include <string_view>

namespace {

// The media type of a Content-Type, without its parameters and blanks.
std::string_view MediaType(const std::string& contentType)
{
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
    if (redirectNumber > kMaxRedirects || !urlSplit || scheme == RedirectScheme::Other) {
        return RedirectVerdict::Failed;
    }
    // A file asked for over https never comes over anything less.
    if (secureSoFar && scheme != RedirectScheme::Https) {
        return RedirectVerdict::Insecure;
    }
    return RedirectVerdict::Follow;
}

std::uint64_t ResumeOffset(const FileOnDisk& file)
{
    const bool resumable = file.bytesWritten != 0 && file.fullSizeKnown && file.bytesWritten < file.fullSize &&
                           file.validatorKnown && !file.rangesRefused;
    return resumable ? file.bytesWritten : 0;
}

bool IsAcceptablePart(const PartAsked& asked, const PartAnswer& part)
{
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
    FileOnDisk onDisk;
    onDisk.bytesWritten = bytesWritten;
    onDisk.fullSizeKnown = soFar.fullSizeKnown;
    onDisk.fullSize = soFar.fullSize;
    onDisk.validatorKnown = !soFar.validator.empty();
    onDisk.rangesRefused = soFar.rangesRefused;
    return ResumeOffset(onDisk);
}

bool IsRetried(bool bodyBegun, bool closedUnanswered, int retriesLeft)
{
    return (bodyBegun || closedUnanswered) && retriesLeft > 0;
}

bool IsClosedBeforeAnswer(unsigned long sendError)
{
    // 12030 connection aborted, 12031 reset, 12152 no valid answer; both clients use the
    // same numbers.
    return sendError == 12030 || sendError == 12031 || sendError == 12152;
}

TransportRoom NextTransport(TransportRoom current, bool secondAllowed, bool secure, unsigned long error)
{
    if (current == TransportRoom::First && secondAllowed && secure && error == kSecureChannelError) {
        return TransportRoom::Second;
    }
    return current;
}

bool IsSecureConnectionImpossible(TransportRoom current, bool secure, unsigned long error)
{
    return current == TransportRoom::Second && secure && error == kSecureChannelError;
}

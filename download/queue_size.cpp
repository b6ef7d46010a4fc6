#include "queue_size.h"

#include "response_framing.h"
#include "resume_request.h"
#include "transfer_plan.h"

namespace {

const unsigned kOk = 200;
const unsigned kPartialContent = 206;
const unsigned kRangeNotSatisfiable = 416;

SizeVerdict Known(std::uint64_t size)
{
    SizeVerdict verdict;
    verdict.kind = SizeVerdict::Known;
    verdict.size = size;
    return verdict;
}

SizeVerdict Verdict(SizeVerdict::Kind kind)
{
    SizeVerdict verdict;
    verdict.kind = kind;
    return verdict;
}

// The length a Content-Length frames, as the download reads it; false without one.
bool FramedLength(const SizeAnswer& answer, std::uint64_t& length)
{
    const BodyFraming framing = DecideBodyFraming(answer.contentLengths, answer.transferCodings);
    length = framing.length;
    return framing.kind == BodyFraming::Announced;
}

} // namespace

SizingStart StartSizing(bool thereWithItsHash, bool sizeGiven)
{
    if (thereWithItsHash) {
        return SizingStart::AlreadyThere;
    }
    return sizeGiven ? SizingStart::Given : SizingStart::AskHead;
}

SizeVerdict JudgeHeadAnswer(const SizeAnswer& answer)
{
    const unsigned status = answer.status;
    if (status == 0 || JudgeStatus(status, false) == StatusVerdict::Challenge || IsRedirectStatus(status)) {
        return Verdict(SizeVerdict::Unknown);
    }
    std::uint64_t length = 0;
    if (status == kOk && FramedLength(answer, length) && length != 0) {
        return Known(length);
    }
    return Verdict(SizeVerdict::AskRange);
}

std::string SizeRangeField()
{
    return "Range: bytes=0-0\r\n";
}

SizeVerdict JudgeRangeAnswer(const SizeAnswer& answer)
{
    ContentRange range;
    const bool rangeRead = ReadContentRange(answer.contentRange, range);
    std::uint64_t length = 0;
    switch (answer.status) {
    case kPartialContent:
        if (rangeRead && range.satisfied && range.first == 0 && range.totalKnown) {
            return Known(range.total);
        }
        break;
    case kOk:
        if (FramedLength(answer, length)) {
            return Known(length);
        }
        break;
    case kRangeNotSatisfiable:
        if (rangeRead && !range.satisfied && range.total == 0) {
            return Known(0);
        }
        break;
    default:
        break;
    }
    return Verdict(SizeVerdict::Unknown);
}

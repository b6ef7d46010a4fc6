/*
 * Turns a transfer's numbers into the dialog's texts. Each formatter chooses a unit or precision
 * where it has a choice, loads the matching pattern by id and lets FormatMessageText insert the
 * numbers; the time-left line is composed from the size and duration texts. No state is kept
 * between calls, so the wording depends only on the text source passed in.
 */
#include "progress_text.h"

#include "decimal_number.h"
#include "message_format.h"
#include "string_ids.h"

// The header's extern declaration gives this const array external linkage; without it the name
// would be local to this file.
const char kCaptionProductName[] = "Corvane Components";

namespace {

const std::uint64_t kBytesPerKB = 1024;
const std::uint64_t kBytesPerMB = 1048576;

} // namespace

std::string FormatSizeText(const CTextSource& texts, std::uint64_t bytes)
{
    if (bytes < kBytesPerKB) {
        return FormatMessageText(texts.LoadText(IDS_SIZE_BYTES),
                                 DecimalText(static_cast<int>(bytes)));
    }
    // The unit is chosen before rounding, so 1048575 bytes read as 1024.0 in the KB pattern.
    if (bytes < kBytesPerMB) {
        // The factor is a power of two, so scaling adds no rounding error: 1536 bytes give exactly
        // 1.5.
        const double kilobytes = static_cast<double>(bytes) * (1.0 / 1024.0);
        return FormatMessageText(texts.LoadText(IDS_SIZE_KB), FixedPointText(kilobytes, 1));
    }
    const double megabytes = static_cast<double>(bytes) * (1.0 / 1048576.0);
    return FormatMessageText(texts.LoadText(IDS_SIZE_MB), FixedPointText(megabytes, 2));
}

std::string FormatDurationText(const CTextSource& texts, std::uint32_t seconds)
{
    if (seconds < 60) {
        return FormatMessageText(texts.LoadText(IDS_SECONDS),
                                 DecimalText(static_cast<int>(seconds)));
    }
    // At most 71582788 minutes: both numbers fit an int.
    const std::uint32_t minutes = seconds / 60;
    const std::uint32_t rest = seconds % 60;
    // Whole minutes have their own pattern, so 120 seconds show no zero seconds part.
    if (rest == 0) {
        return FormatMessageText(texts.LoadText(IDS_MINUTES),
                                 DecimalText(static_cast<int>(minutes)));
    }
    return FormatMessageText(texts.LoadText(IDS_MINUTES_SECONDS),
                             DecimalText(static_cast<int>(minutes)),
                             DecimalText(static_cast<int>(rest)));
}

std::string FormatRateText(const CTextSource& texts, double rate)
{
    // The rate's number is shown directly as KB per second; below 1 it is scaled by 1024, so 0.5
    // becomes 512 in the bytes pattern.
    if (rate < 1.0) {
        return FormatMessageText(texts.LoadText(IDS_RATE_BYTES),
                                 FixedPointText(rate * 1024.0, 0));
    }
    if (rate < 10.0) {
        return FormatMessageText(texts.LoadText(IDS_RATE_KB), FixedPointText(rate, 2));
    }
    return FormatMessageText(texts.LoadText(IDS_RATE_KB), FixedPointText(rate, 0));
}

std::string FormatTimeLeftText(const CTextSource& texts, std::uint32_t secondsLeft,
                               std::uint64_t bytesRead, std::uint64_t fileSize)
{
    // Each size picks its own unit: 300000 of 1200000 bytes gives 293.0 KB and 1.14 MB. The
    // finished text then goes in as the second argument of the outer pattern.
    const std::string copied = FormatMessageText(texts.LoadText(IDS_COPIED_OF),
                                                 FormatSizeText(texts, bytesRead),
                                                 FormatSizeText(texts, fileSize));
    return FormatMessageText(texts.LoadText(IDS_TIME_LEFT),
                             FormatDurationText(texts, secondsLeft), copied);
}

std::string FormatPercentCaption(const CTextSource& texts, int percent)
{
    // The third argument selects the overload below, so this does not call itself.
    return FormatPercentCaption(texts, percent, kCaptionProductName);
}

std::string FormatPercentCaption(const CTextSource& texts, int percent, const std::string& product)
{
    return FormatMessageText(texts.LoadText(IDS_PERCENT_CAPTION), DecimalText(percent), product);
}

#include "resume_request.h"

#include "ascii_text.h"
#include "decimal_number.h"

#include <cstddef>

namespace {

const unsigned kLongestRetryDelaySeconds = 30;

// A request field's value may hold no line break and no other control character.
bool FitsRequestField(const std::string& value)
{
    // The cast matters where char is signed: a byte of 0x80 or above would be negative and pass
    // for a control character.
    for (const char c : value) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            return false;
        }
    }
    return !value.empty();
}

bool ReadChar(const std::string& text, std::size_t& position, char expected)
{
    if (position < text.size() && text[position] == expected) {
        ++position;
        return true;
    }
    return false;
}

std::string Trimmed(const std::string& text)
{
    return std::string(TrimSpaceAndTab(text));
}

bool IsStrongEntityTag(const std::string& tag)
{
    // The size test keeps a lone quote from serving as both ends. A weak tag such as W/"a" fails
    // because it starts with W.
    return tag.size() >= 2 && tag.front() == '"' && tag.back() == '"' && FitsRequestField(tag);
}

// Two decimal digits at `position`.
bool ReadTwoDigits(const std::string& text, std::size_t position, int& value)
{
    const auto digit = [&](std::size_t at) { return text[at] >= '0' && text[at] <= '9'; };
    // The bounds test must come first, because the lambda indexes without checking.
    if (position + 2 > text.size() || !digit(position) || !digit(position + 1)) {
        return false;
    }
    value = (text[position] - '0') * 10 + (text[position + 1] - '0');
    return true;
}

// Days from 1970-01-01 to the date (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t year, int month, int day)
{
    // Counts years from March, so a leap day falls at the end of its year. For 1970-01-01 the year
    // becomes 1969: era 4, year of era 369, day of year 306, day of era 135080. 4 * 146097 +
    // 135080 is 719468, and taking that off gives day 0.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// An IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT") as seconds since 1970; false for
// anything else.
bool ReadHttpDate(const std::string& value, std::int64_t& seconds)
{
    static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const std::string text = Trimmed(value);
    // The length is tested first, so the fixed positions here and below lie inside the text.
    if (text.size() != 29 || text.compare(3, 2, ", ") != 0 || text[7] != ' ' || text[11] != ' ' ||
        text[16] != ' ' || text[19] != ':' || text[22] != ':' || text.compare(25, 4, " GMT") != 0) {
        return false;
    }
    int day = 0, century = 0, yearInCentury = 0, hour = 0, minute = 0, second = 0;
    const std::string month = text.substr(8, 3);
    // The offset must be a multiple of 3, or a straddling match such as "anF" at 1 would pass.
    // "Nov" is at 30, which makes month 11.
    const std::size_t monthAt = std::string(kMonths).find(month);
    if (monthAt == std::string::npos || monthAt % 3 != 0 || !ReadTwoDigits(text, 5, day) ||
        !ReadTwoDigits(text, 12, century) || !ReadTwoDigits(text, 14, yearInCentury) ||
        !ReadTwoDigits(text, 17, hour) || !ReadTwoDigits(text, 20, minute) || !ReadTwoDigits(text, 23, second) ||
        day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return false;
    }
    const std::int64_t days = DaysFromCivil(century * 100 + yearInCentury, static_cast<int>(monthAt / 3) + 1, day);
    seconds = ((days * 24 + hour) * 60 + minute) * 60 + second;
    return true;
}

} // namespace

unsigned RetryDelaySeconds(int retry)
{
    if (retry < 1) {
        return 1;
    }
    // Returning here keeps the shift below small whatever the retry number; retry 5 gives 1 << 4,
    // 16 seconds.
    if (retry > 5) {
        return kLongestRetryDelaySeconds;
    }
    const unsigned seconds = 1u << (retry - 1);
    return seconds < kLongestRetryDelaySeconds ? seconds : kLongestRetryDelaySeconds;
}

std::string ResumeValidator(const std::string& entityTag, const std::string& lastModified, const std::string& date)
{
    // The tag is preferred, and the date is looked at only when the tag is missing, weak or unfit
    // for a request field.
    const std::string tag = Trimmed(entityTag);
    if (IsStrongEntityTag(tag)) {
        return tag;
    }
    const std::string modified = Trimmed(lastModified);
    return FitsRequestField(modified) && IsStrongDate(modified, date) ? modified : std::string();
}

bool IsStrongDate(const std::string& lastModified, const std::string& date)
{
    const std::int64_t kMinimumAgeSeconds = 60;
    std::int64_t modified = 0;
    std::int64_t answered = 0;
    // Modified at 08:49:37 and answered at 08:50:36 is 59 seconds and weak; one second later it is
    // strong. A missing or unreadable date on either side gives false.
    return ReadHttpDate(lastModified, modified) && ReadHttpDate(date, answered) &&
           answered - modified >= kMinimumAgeSeconds;
}

bool IsSameVersion(const std::string& validator, const std::string& partEntityTag, const std::string& partLastModified)
{
    if (validator.empty()) {
        return false;
    }
    // A leading quote marks an entity tag; anything else is compared as a date. Both comparisons
    // are exact, so a date written differently doesn't match even if it means the same second.
    if (validator.front() == '"') {
        return Trimmed(partEntityTag) == validator;
    }
    return Trimmed(partLastModified) == validator;
}

bool RangesRefused(const std::string& acceptRanges)
{
    return EqualsIgnoringAsciiCase(Trimmed(acceptRanges), "none");
}

std::string RangeRequestFields(std::uint64_t offset, const std::string& validator)
{
    // The validator goes in unchecked, so it must be a non-empty result of ResumeValidator, which
    // holds no line break. Offset 500 asks for "bytes=500-", open to the end of the file.
    return "Range: bytes=" + std::to_string(offset) + "-\r\nIf-Range: " + validator + "\r\n";
}

bool ReadContentRange(const std::string& value, ContentRange& range)
{
    const std::string text = Trimmed(value);
    if (text.size() < 6 || !EqualsIgnoringAsciiCase(text.substr(0, 6), "bytes ")) {
        return false;
    }
    ContentRange read;
    std::size_t position = 6;
    if (!ReadChar(text, position, '*')) {
        read.satisfied = ReadDecimal(text, position, read.first) && ReadChar(text, position, '-') &&
                         ReadDecimal(text, position, read.last) && read.first <= read.last;
        if (!read.satisfied) {
            return false;
        }
    }
    if (!ReadChar(text, position, '/')) {
        return false;
    }
    read.totalKnown = !ReadChar(text, position, '*');
    if (read.totalKnown && !ReadDecimal(text, position, read.total)) {
        return false;
    }
    // "bytes */*" says nothing; a range that ends past the total is none of that file.
    const bool sensible = read.satisfied ? !read.totalKnown || read.last < read.total : read.totalKnown;
    if (position != text.size() || !sensible) {
        return false;
    }
    range = read;
    return true;
}

bool IsRestOfFile(const std::string& contentRange, std::uint64_t offset, std::uint64_t total)
{
    ContentRange range;
    return ReadContentRange(contentRange, range) && range.satisfied && range.totalKnown && range.first == offset &&
           range.total == total && range.last == total - 1;
}

#include "resume_request.h"

#include "ascii_text.h"
#include "decimal_number.h"

#include <cstddef>

namespace {

const unsigned kLongestRetryDelaySeconds = 30;

// A request field's value may hold no line break and no other control character.
bool FitsRequestField(const std::string& value)
{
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

} // namespace

unsigned RetryDelaySeconds(int retry)
{
    if (retry < 1) {
        return 1;
    }
    if (retry > 5) {
        return kLongestRetryDelaySeconds;
    }
    const unsigned seconds = 1u << (retry - 1);
    return seconds < kLongestRetryDelaySeconds ? seconds : kLongestRetryDelaySeconds;
}

std::string ResumeValidator(const std::string& entityTag, const std::string& lastModified)
{
    const std::string tag = Trimmed(entityTag);
    if (tag.size() >= 2 && tag.front() == '"' && tag.back() == '"' && FitsRequestField(tag)) {
        return tag;
    }
    const std::string date = Trimmed(lastModified);
    return FitsRequestField(date) ? date : std::string();
}

bool RangesRefused(const std::string& acceptRanges)
{
    return EqualsIgnoringAsciiCase(Trimmed(acceptRanges), "none");
}

std::string RangeRequestFields(std::uint64_t offset, const std::string& validator)
{
    return "Range: bytes=" + std::to_string(offset) + "-\r\nIf-Range: " + validator + "\r\n";
}

bool IsRestOfFile(const std::string& contentRange, std::uint64_t offset, std::uint64_t total)
{
    const std::string text = Trimmed(contentRange);
    if (text.size() < 6 || !EqualsIgnoringAsciiCase(text.substr(0, 6), "bytes ")) {
        return false;
    }
    std::size_t position = 6;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::uint64_t size = 0;
    if (!ReadDecimal(text, position, first) || !ReadChar(text, position, '-') || !ReadDecimal(text, position, last) ||
        !ReadChar(text, position, '/') || !ReadDecimal(text, position, size) || position != text.size()) {
        return false;
    }
    return first == offset && size == total && total != 0 && last == total - 1 && first <= last;
}

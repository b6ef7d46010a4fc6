#include "response_framing.h"

#include <cstddef>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// One list element: optional blanks, 1*DIGIT, optional blanks. False for anything else or a
// value past 2^64 - 1.
bool ParseLength(const std::string& text, std::size_t begin, std::size_t end, std::uint64_t& value)
{
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    if (begin == end) {
        return false;
    }
    value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return false;
        }
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) {
            return false;
        }
        value = value * 10 + digit;
    }
    return true;
}

} // namespace

bool IsHttp1ResponseHead(const std::string& head)
{
    // "HTTP/1.n ddd" and then a blank or the end of the line.
    const std::string prefix = "HTTP/1.";
    if (head.compare(0, prefix.size(), prefix) != 0 || head.size() < prefix.size() + 5) {
        return false;
    }
    std::size_t i = prefix.size();
    if (head[i] < '0' || head[i] > '9' || head[i + 1] != ' ') {
        return false;
    }
    const char minor = head[i];
    i += 2;
    for (std::size_t end = i + 3; i < end; ++i) {
        if (i >= head.size() || head[i] < '0' || head[i] > '9') {
            return false;
        }
    }
    if (i < head.size() && head[i] != ' ' && head[i] != '\r') {
        return false;
    }
    if (minor != '0') {
        return true;
    }
    const std::size_t lineEnd = head.find("\r\n");
    return lineEnd != std::string::npos && lineEnd + 2 < head.size() && head.compare(lineEnd + 2, 2, "\r\n") != 0;
}

BodyFraming DecideBodyFraming(const std::vector<std::string>& contentLengths, bool hasTransferEncoding)
{
    BodyFraming framing;
    if (hasTransferEncoding) {
        return framing; // the transfer coding frames the body; a Content-Length beside it means nothing
    }
    bool seen = false;
    for (const std::string& field : contentLengths) {
        std::size_t begin = 0;
        for (;;) {
            std::size_t comma = field.find(',', begin);
            const std::size_t end = comma == std::string::npos ? field.size() : comma;
            std::uint64_t value = 0;
            if (!ParseLength(field, begin, end, value) || (seen && value != framing.length)) {
                return BodyFraming{BodyFraming::Invalid, 0};
            }
            seen = true;
            framing.length = value;
            if (comma == std::string::npos) {
                break;
            }
            begin = comma + 1;
        }
    }
    if (seen) {
        framing.kind = BodyFraming::Announced;
    }
    return framing;
}

/*
 * Decides from a response's raw head and its Content-Length values whether the answer is usable
 * and how its body ends. The functions share no state and don't call one another, so the caller
 * chooses the order. Lengths are checked element by element, and one bad or differing element
 * makes the whole framing Invalid.
 */
#include "response_framing.h"

#include "ascii_text.h"
#include "decimal_number.h"

#include <cstddef>
#include <string_view>

namespace {

// One list element: optional blanks, 1*DIGIT, optional blanks. False for anything else or a
// value past 2^64 - 1.
bool ParseLength(std::string_view element, std::uint64_t& value)
{
    const std::string_view digits = TrimSpaceAndTab(element);
    std::size_t position = 0;
    // The whole element must be used up: in "12x" the digits end at 2 of 3 characters, so it is no
    // length.
    return ReadDecimal(digits, position, value) && position == digits.size();
}

} // namespace

bool IsHttp1ResponseHead(const std::string& head)
{
    // "HTTP/1.n ddd" and then a blank or the end of the line.
    const std::string prefix = "HTTP/1.";
    // At least 12 characters, as in "HTTP/1.1 200", which keeps the two indexed reads below in
    // range.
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
    // HTTP/1.0 needs something after the status line other than the blank line that ends the head.
    return lineEnd != std::string::npos && lineEnd + 2 < head.size() && head.compare(lineEnd + 2, 2, "\r\n") != 0;
}

bool IsNoResponseAtAll(const std::string& head)
{
    // An empty head also gives npos, so it counts as no response.
    return head.find_first_not_of("\r\n") == std::string::npos;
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
            // "5, 5" gives 5, while "5, 6" is Invalid because the second value differs from the
            // stored one.
            if (!ParseLength(std::string_view(field).substr(begin, end - begin), value) || (seen && value != framing.length)) {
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

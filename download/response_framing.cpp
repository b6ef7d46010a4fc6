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
    return ParseDecimal(TrimSpaceAndTab(element), value);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The last coding a Transfer-Encoding list names (the one applied last), without blanks.
std::string_view LastCoding(const std::vector<std::string>& transferCodings)
{
    if (transferCodings.empty()) {
        return std::string_view();
    }
    const std::string_view field = transferCodings.back();
    const std::size_t comma = field.rfind(',');
    return TrimSpaceAndTab(comma == std::string_view::npos ? field : field.substr(comma + 1));
}

} // namespace

unsigned StatusLineCode(const std::string& head)
{
    // "HTTP/1.n ddd" and then a blank or the end of the line.
    const std::string prefix = "HTTP/1.";
    const std::size_t at = prefix.size();
    if (head.compare(0, prefix.size(), prefix) != 0 || head.size() < at + 5 || !IsDigit(head[at]) ||
        head[at + 1] != ' ') {
        return 0;
    }
    unsigned status = 0;
    std::size_t i = at + 2;
    for (const std::size_t end = i + 3; i < end; ++i) {
        if (!IsDigit(head[i])) {
            return 0;
        }
        status = status * 10 + static_cast<unsigned>(head[i] - '0');
    }
    if (i < head.size() && head[i] != ' ' && head[i] != '\r') {
        return 0;
    }
    return status >= 100 && status <= 599 ? status : 0;
}

bool IsHttp1ResponseHead(const std::string& head)
{
    if (StatusLineCode(head) == 0) {
        return false;
    }
    if (head[7] != '0') {
        return true;
    }
    const std::size_t lineEnd = head.find("\r\n");
    return lineEnd != std::string::npos && lineEnd + 2 < head.size() && head.compare(lineEnd + 2, 2, "\r\n") != 0;
}

bool IsNoResponseAtAll(const std::string& head)
{
    // An empty head also gives npos, so it counts as no response.
    return head.find_first_not_of("\r\n") == std::string::npos;
}

BodyFraming DecideBodyFraming(const std::vector<std::string>& contentLengths,
                              const std::vector<std::string>& transferCodings)
{
    BodyFraming framing;
    if (!transferCodings.empty()) {
        // The transfer coding frames the body; a Content-Length beside it means nothing.
        framing.kind = EqualsIgnoringAsciiCase(LastCoding(transferCodings), "chunked") ? BodyFraming::Chunked
                                                                                       : BodyFraming::UntilEnd;
        return framing;
    }
    bool seen = false;
    for (const std::string& field : contentLengths) {
        std::size_t begin = 0;
        for (;;) {
            std::size_t comma = field.find(',', begin);
            const std::size_t end = comma == std::string::npos ? field.size() : comma;
            std::uint64_t value = 0;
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

ChunkedEnd ChunkedEndFromConnection(bool persistent, bool closeComplete, bool closed)
{
    // A connection that was to close anyway says nothing by closing.
    if (!persistent) {
        return ChunkedEnd::Unknown;
    }
    if (closed) {
        return ChunkedEnd::ConnectionEnd;
    }
    return closeComplete ? ChunkedEnd::LastChunk : ChunkedEnd::Unknown;
}

bool IsWholeBody(const BodyEnd& end)
{
    switch (end.framing) {
    case BodyFraming::Announced:
        return end.received >= end.announced;
    case BodyFraming::Chunked:
        return end.chunked != ChunkedEnd::ConnectionEnd;
    case BodyFraming::UntilEnd:
        return true;
    case BodyFraming::Invalid:
        break;
    }
    return false;
}

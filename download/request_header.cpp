#include "request_header.h"

#include "ascii_text.h"

#include <cstring>

namespace {

// The fields the download writes itself, or that frame the request and its connection: one
// given twice, or against the client's own, would split the request, send the file's bytes
// from elsewhere or break a resumed download. The User-Agent is the /useragent option's.
const char* const kOwnedNames[] = {"host",  "range", "if-range", "content-length", "transfer-encoding", "connection",
                                   "user-agent"};

// A token character of a field name (RFC 9110): letters, digits and !#$%&'*+-.^_`|~.
bool IsTokenCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
}

// The length of the token name that a colon ends at the start of `text`; 0 when there is none.
std::size_t NameLength(std::string_view text)
{
    std::size_t length = 0;
    while (length < text.size() && IsTokenCharacter(text[length])) {
        ++length;
    }
    return length < text.size() && text[length] == ':' ? length : 0;
}

HeaderVerdict ReadOne(std::string_view header, std::size_t& nameLength)
{
    // A line break would end the header and start another one the author never wrote; a
    // byte beyond ASCII means one thing in one code page and another on the wire.
    for (const char c : header) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) {
            return HeaderVerdict::NotPrintable;
        }
    }
    nameLength = NameLength(header);
    if (nameLength == 0 || TrimSpaceAndTab(header.substr(nameLength + 1)).empty()) {
        return HeaderVerdict::NotNameValue;
    }
    for (const char* owned : kOwnedNames) {
        if (EqualsIgnoringAsciiCase(header.substr(0, nameLength), owned)) {
            return HeaderVerdict::OwnedByDownload;
        }
    }
    return HeaderVerdict::Taken;
}

} // namespace

HeaderVerdict ReadRequestHeaders(const std::vector<std::string>& given, std::string& lines, std::string& refusedName)
{
    lines.clear();
    refusedName.clear();
    for (std::size_t i = 0; i < given.size(); ++i) {
        const std::string& header = given[i];
        std::size_t length = 0;
        HeaderVerdict verdict = ReadOne(header, length);
        // The clients treat a name given twice differently (one replaces, the other adds):
        // each name once, so that both send the same request.
        for (std::size_t earlier = 0; earlier < i && verdict == HeaderVerdict::Taken; ++earlier) {
            const std::string& other = given[earlier];
            const std::string_view otherName(other.data(), length);
            if (other.size() > length && other[length] == ':' &&
                EqualsIgnoringAsciiCase(otherName, std::string_view(header.data(), length))) {
                verdict = HeaderVerdict::GivenTwice;
            }
        }
        if (verdict != HeaderVerdict::Taken) {
            lines.clear();
            if (verdict == HeaderVerdict::OwnedByDownload || verdict == HeaderVerdict::GivenTwice) {
                refusedName.assign(header, 0, length);
            }
            return verdict;
        }
        lines += header;
        lines += "\r\n";
    }
    return HeaderVerdict::Taken;
}

bool CarriesGivenHeaders(const RequestOrigin& given, const RequestOrigin& target)
{
    return given.service == target.service && given.port == target.port &&
           EqualsIgnoringAsciiCase(given.host, target.host);
}

bool IsHeaderOptionWord(std::string_view word)
{
    return EqualsIgnoringAsciiCase(word.substr(0, word.find('=')), "/header");
}

std::string ShownOptionWord(const std::string& word)
{
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos || !IsHeaderOptionWord(word)) {
        return word;
    }
    // The value may be quoted (an extended call's text): the name follows the quote, which
    // stays, as the word was written.
    const std::size_t start = equals + (word.size() > equals + 1 && word[equals + 1] == '"' ? 2 : 1);
    const std::size_t length = NameLength(std::string_view(word.data() + start, word.size() - start));
    return word.substr(0, start + length) + (length != 0 ? ": ..." : "...");
}

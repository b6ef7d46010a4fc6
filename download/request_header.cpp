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

// The name before the colon, when it is a token; else empty.
std::string_view NameOf(std::string_view header)
{
    const std::size_t colon = header.find(':');
    if (colon == 0 || colon == std::string_view::npos) {
        return std::string_view();
    }
    for (std::size_t i = 0; i < colon; ++i) {
        if (!IsTokenCharacter(header[i])) {
            return std::string_view();
        }
    }
    return header.substr(0, colon);
}

HeaderVerdict ReadOne(std::string_view header, std::string_view& name)
{
    for (const char c : header) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // A line break would end the header and start another one the author never wrote.
        if (byte < 0x20 || byte == 0x7F) {
            return HeaderVerdict::ControlCharacter;
        }
        // Bytes beyond ASCII mean one thing in one code page and another on the wire.
        if (byte >= 0x80) {
            return HeaderVerdict::NotAscii;
        }
    }
    name = NameOf(header);
    if (name.empty() || TrimSpaceAndTab(header.substr(name.size() + 1)).empty()) {
        return HeaderVerdict::NotNameValue;
    }
    for (const char* owned : kOwnedNames) {
        if (EqualsIgnoringAsciiCase(name, owned)) {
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
        std::string_view name;
        HeaderVerdict verdict = ReadOne(given[i], name);
        // The clients treat a name given twice differently (one replaces, the other adds):
        // each name once, so that both send the same request.
        for (std::size_t earlier = 0; earlier < i && verdict == HeaderVerdict::Taken; ++earlier) {
            if (EqualsIgnoringAsciiCase(NameOf(given[earlier]), name)) {
                verdict = HeaderVerdict::GivenTwice;
            }
        }
        if (verdict != HeaderVerdict::Taken) {
            lines.clear();
            if (verdict == HeaderVerdict::OwnedByDownload || verdict == HeaderVerdict::GivenTwice) {
                refusedName.assign(name);
            }
            return verdict;
        }
        lines += given[i] + "\r\n";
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
    if (!IsHeaderOptionWord(word) || equals == std::string::npos) {
        return word;
    }
    // The value may be quoted (an extended call's text): the name follows the quote.
    std::string_view value = std::string_view(word).substr(equals + 1);
    if (!value.empty() && value[0] == '"') {
        value.remove_prefix(1);
    }
    const std::string_view name = NameOf(value);
    std::string shown = word.substr(0, equals + 1);
    return name.empty() ? shown + "..." : shown.append(name).append(": ...");
}

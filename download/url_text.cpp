#include "url_text.h"

#include "ascii_text.h"

#include <cstddef>

namespace {

bool IsAscii(const std::string& text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

void AppendPercentEncoded(std::string& out, const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            out += '%';
            // High four bits first: byte 0xC3 becomes %C3.
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
}

} // namespace

bool UrlToAscii(const std::string& utf8Url, HostToAscii hostToAscii, std::string& asciiUrl)
{
    // The authority follows "scheme://", or starts the text when there is no scheme (the
    // download then tries it as an http URL).
    const std::size_t schemeEnd = utf8Url.find("://");
    const std::size_t authorityStart = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    std::size_t authorityEnd = utf8Url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos) {
        authorityEnd = utf8Url.size();
    }
    // user:password@host:port, or [v6 address]:port.
    std::size_t hostStart = utf8Url.rfind('@', authorityEnd);
    // An '@' before the authority does not count. In "u:p@host:80/x" the host starts at 4 and the
    // colon at 8 ends it.
    hostStart = hostStart == std::string::npos || hostStart < authorityStart ? authorityStart : hostStart + 1;
    std::size_t hostEnd = authorityEnd;
    // A bracketed address has colons of its own, so it stays whole, port included.
    if (hostStart < authorityEnd && utf8Url[hostStart] != '[') {
        const std::size_t colon = utf8Url.find(':', hostStart);
        if (colon != std::string::npos && colon < authorityEnd) {
            hostEnd = colon;
        }
    }

    const std::string host = utf8Url.substr(hostStart, hostEnd - hostStart);
    std::string asciiHost = host;
    if (!IsAscii(host) && (hostToAscii == nullptr || !hostToAscii(host, asciiHost) || !IsAscii(asciiHost))) {
        return false;
    }
    // Cleared only after the host has passed, so a failure leaves the caller's string as it was.
    asciiUrl.clear();
    AppendPercentEncoded(asciiUrl, utf8Url.substr(0, hostStart));
    asciiUrl += asciiHost;
    AppendPercentEncoded(asciiUrl, utf8Url.substr(hostEnd));
    return true;
}

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsSchemeCharacter(char c)
{
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '+' || c == '-' || c == '.';
}

// The digits (perhaps none) of a port from `start` to the end or the next "/", "?" or "#".
bool IsPortText(const std::string& url, std::size_t start)
{
    std::size_t end = url.find_first_of("/?#", start);
    if (end == std::string::npos) {
        end = url.size();
    }
    for (std::size_t i = start; i < end; ++i) {
        if (!IsAsciiDigit(url[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string TrimmedUrl(const std::string& url)
{
    std::size_t start = 0;
    std::size_t end = url.size();
    while (start < end && IsBlankOrLineBreak(url[start])) {
        ++start;
    }
    while (end > start && IsBlankOrLineBreak(url[end - 1])) {
        --end;
    }
    return url.substr(start, end - start);
}

UrlScheme SchemeOfUrl(const std::string& url)
{
    std::size_t colon = 0;
    while (colon < url.size() && IsSchemeCharacter(url[colon])) {
        ++colon;
    }
    if (colon == 0 || colon == url.size() || url[colon] != ':' || !IsAsciiLetter(url[0])) {
        return UrlScheme::None;
    }
    const std::string name = url.substr(0, colon);
    if (EqualsIgnoringAsciiCase(name, "http")) {
        return UrlScheme::Http;
    }
    if (EqualsIgnoringAsciiCase(name, "https")) {
        return UrlScheme::Https;
    }
    const bool authorityFollows = url.compare(colon + 1, 2, "//") == 0;
    return !authorityFollows && IsPortText(url, colon + 1) ? UrlScheme::None : UrlScheme::Other;
}

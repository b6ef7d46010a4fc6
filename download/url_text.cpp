/*
 * Cuts a URL into the text before the host, the host and the text after it, converts only the
 * host, and joins the three again. ASCII characters pass unchanged, an existing percent sign
 * included, so an all-ASCII URL comes out as it went in.
 */
#include "url_text.h"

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

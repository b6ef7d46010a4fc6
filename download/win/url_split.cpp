#include "url_split.h"

#include "url_text.h"

#include <wininet.h>

#include <cstring>
#include <vector>

namespace {

struct SchemeService {
    const char* scheme;
    DWORD service;
};

const SchemeService kSchemeServices[] = {
    {"ftp", kServiceFtp},   {"gopher", kServiceGopher}, {"http", kServiceHttp},     {"https", kServiceHttps},
    {"file", kServiceFile}, {"news", kServiceNews},     {"mailto", kServiceMailto},
};

// Compares without regard to case; a scheme outside the table gives kServiceUnknown, which does
// not make the split fail.
DWORD ServiceOfScheme(const std::string& scheme)
{
    for (const SchemeService& entry : kSchemeServices) {
        if (::lstrcmpiA(scheme.c_str(), entry.scheme) == 0) {
            return entry.service;
        }
    }
    return kServiceUnknown;
}

bool Canonicalize(const std::string& url, std::string& canonical)
{
    // Room for every byte to become a three-character escape, plus 64: a URL of 100 bytes gets
    // 364.
    std::vector<char> buffer(url.size() * 3 + 64);
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD length = static_cast<DWORD>(buffer.size());
        if (::InternetCanonicalizeUrlA(url.c_str(), buffer.data(), &length, ICU_BROWSER_MODE)) {
            canonical.assign(buffer.data(), std::strlen(buffer.data()));
            return true;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            return false;
        }
        // On this error the call has put the size it needs in length, so a second attempt is
        // enough.
        buffer.resize(length + 1);
    }
    return false;
}

// The port written after the host, if any: a decimal number from 1 to 65535. The cracker
// would silently wrap a larger number into another port.
bool PortTextIsValid(const char* afterHost)
{
    if (*afterHost != ':') {
        return true;
    }
    unsigned long port = 0;
    const char* digit = afterHost + 1;
    for (; *digit >= '0' && *digit <= '9'; ++digit) {
        port = port * 10 + static_cast<unsigned long>(*digit - '0');
        // Tested after each digit, so the number cannot overflow however long the text: 70000
        // stops at its fifth digit.
        if (port > 65535) {
            return false;
        }
    }
    // "host:/a" passes with its port left empty; "host:0" and "host:80a" do not.
    bool portEnds = *digit == '\0' || *digit == '/' || *digit == '?' || *digit == '#';
    bool noPortText = digit == afterHost + 1;
    return portEnds && (noPortText || port != 0);
}

} // namespace

// Only http and https are downloaded: any other scheme is refused before the client sees
// it (an ftp URL would wait for a server that never speaks HTTP). The scheme is read from
// the text, not from the cracker, which takes "localhost:8080/f" for the scheme
// "localhost"; and a text with a scheme of its own never gets "http://" in front, which
// would make "ftp://host/f" a request to a host named "ftp".
bool SplitDownloadUrl(std::string& url, UrlParts& parts)
{
    parts.serviceType = kServiceUnknown;
    url = TrimmedUrl(url);
    const UrlScheme scheme = SchemeOfUrl(url);
    if (scheme == UrlScheme::Other) {
        return false;
    }
    if (scheme == UrlScheme::None) {
        url = "http://" + url;
    }
    return SplitUrl(url, parts) && (parts.serviceType == kServiceHttp || parts.serviceType == kServiceHttps);
}

bool SplitUrl(const std::string& url, UrlParts& parts)
{
    parts.serviceType = kServiceUnknown;

    std::string canonical;
    if (!Canonicalize(url, canonical)) {
        return false;
    }

    // Null buffers with nonzero lengths: the cracker answers pointers into `canonical`.
    URL_COMPONENTSA components = {};
    components.dwStructSize = sizeof components;
    components.dwSchemeLength = 1;
    components.dwHostNameLength = 1;
    components.dwUrlPathLength = 1;
    components.dwExtraInfoLength = 1;
    if (!::InternetCrackUrlA(canonical.c_str(), 0, 0, &components)) {
        return false;
    }

    auto text = [](const char* start, DWORD length) {
        return start != nullptr ? std::string(start, length) : std::string();
    };
    std::string scheme = text(components.lpszScheme, components.dwSchemeLength);
    std::string host = text(components.lpszHostName, components.dwHostNameLength);
    // The empty test comes first because the host pointer may be null.
    if (host.empty() || !PortTextIsValid(components.lpszHostName + components.dwHostNameLength)) {
        return false;
    }

    std::string object = text(components.lpszUrlPath, components.dwUrlPathLength) +
                         text(components.lpszExtraInfo, components.dwExtraInfoLength);
    // The extra part holds both query and fragment: "/a?x=1#top" becomes "/a?x=1".
    std::string::size_type fragment = object.find('#');
    if (fragment != std::string::npos) {
        object.erase(fragment);
    }

    parts.serviceType = ServiceOfScheme(scheme);
    parts.server = host;
    parts.object = object;
    parts.port = components.nPort;
    return true;
}

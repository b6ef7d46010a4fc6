#include "wide_url.h"

#include "text_encoding.h"
#include "url_text.h"

#include <windows.h>

namespace {

bool IsLetterOrDigit(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

// The standard rules for host names (STD3, RFC 3490 4.1 step 3) on the converted name:
// every label letters, digits and hyphens only, with no hyphen at either end; a final dot
// (the root) may follow. So no character of another meaning (an "@", a ":", a "/") comes
// out of the conversion, as the full-width "@" and ":" do once normalized. The rules are
// checked here rather than asked of IdnToAscii with IDN_USE_STD3_ASCII_RULES: Wine 8 then
// refuses every name beyond ASCII ("b\u00FCcher.example" gives ERROR_INVALID_NAME).
bool FollowsHostNameRules(const std::wstring& host)
{
    std::size_t start = 0;
    while (start < host.size()) {
        std::size_t end = host.find(L'.', start);
        if (end == std::wstring::npos) {
            end = host.size();
        }
        if (end == start || host[start] == L'-' || host[end - 1] == L'-') {
            return false;
        }
        for (std::size_t i = start; i < end; ++i) {
            if (!IsLetterOrDigit(host[i]) && host[i] != L'-') {
                return false;
            }
        }
        start = end + 1;
    }
    return !host.empty();
}

bool SystemHostToAscii(const std::string& utf8Host, std::string& asciiHost)
{
    const std::wstring host = WideFromText(utf8Host, CP_UTF8);
    if (host.empty()) {
        return false;
    }
    wchar_t ascii[256];
    const int length = ::IdnToAscii(0, host.data(), static_cast<int>(host.size()), ascii, 256);
    if (length <= 0) {
        return false;
    }
    const std::wstring converted(ascii, static_cast<std::size_t>(length));
    if (!FollowsHostNameRules(converted)) {
        return false;
    }
    asciiHost = TextFromWide(converted, CP_UTF8);
    return true;
}

} // namespace

bool WideUrlToAscii(const std::wstring& url, std::string& asciiUrl)
{
    // An unpaired surrogate names no character: converting it would send another URL.
    if (!IsWellFormedWide(url)) {
        return false;
    }
    return UrlToAscii(TrimmedUrl(TextFromWide(url, CP_UTF8)), SystemHostToAscii, asciiUrl);
}

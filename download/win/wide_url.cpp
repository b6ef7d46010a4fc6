#include "wide_url.h"

#include "text_encoding.h"
#include "url_text.h"

#include <windows.h>

namespace {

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
    asciiHost = TextFromWide(std::wstring(ascii, static_cast<std::size_t>(length)), CP_UTF8);
    return true;
}

} // namespace

bool WideUrlToAscii(const std::wstring& url, std::string& asciiUrl)
{
    return UrlToAscii(TextFromWide(url, CP_UTF8), SystemHostToAscii, asciiUrl);
}

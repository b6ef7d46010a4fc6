#include "wide_text.h"

#include <windows.h>

std::wstring WideFromAnsi(const std::string& text)
{
    // The API rejects a length of 0, so empty text is answered here.
    if (text.empty()) {
        return std::wstring();
    }
    // With an explicit length the count includes no terminator, and embedded nulls survive.
    std::wstring wide(static_cast<std::size_t>(::MultiByteToWideChar(
                          CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0)),
                      L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                          static_cast<int>(wide.size()));
    return wide;
}

std::string Utf8FromWide(const std::wstring& text)
{
    if (text.empty()) {
        return std::string();
    }
    std::string utf8(static_cast<std::size_t>(::WideCharToMultiByte(
                         CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr)),
                     '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0],
                          static_cast<int>(utf8.size()), nullptr, nullptr);
    return utf8;
}

std::string AnsiFromWide(const std::wstring& text)
{
    std::string ansi;
    for (wchar_t c : text) {
        char bytes[8] = {};
        BOOL lossy = FALSE;
        const int length =
            ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &c, 1, bytes, sizeof bytes, nullptr, &lossy);
        // The lossy flag covers a whole call, so converting single units gives one '?' for each
        // unit that does not fit.
        ansi += lossy || length <= 0 ? std::string("?") : std::string(bytes, static_cast<std::size_t>(length));
    }
    return ansi;
}

bool OutsideAnsiCodePage(wchar_t c)
{
    char bytes[8] = {};
    BOOL lossy = FALSE;
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &c, 1, bytes, sizeof bytes, nullptr, &lossy);
    return lossy != FALSE;
}

std::wstring WideFromUtf8(const std::string& text)
{
    if (text.empty()) {
        return std::wstring();
    }
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    }
    return wide;
}

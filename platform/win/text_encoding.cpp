#include "text_encoding.h"

#include "utf_text.h"

UINT FileApiCodePage()
{
    return ::AreFileApisANSI() ? CP_ACP : CP_OEMCP;
}

std::wstring WideFromText(const std::string& text, UINT codePage)
{
    if (text.empty()) {
        return std::wstring();
    }
    const int length = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (length <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
    return wide;
}

std::string TextFromWide(const std::wstring& text, UINT codePage, bool* lossy)
{
    if (lossy != nullptr) {
        *lossy = false;
    }
    if (text.empty()) {
        return std::string();
    }
    // The system would write U+FFFD for a lone surrogate: a path or URL would then name
    // another file or host than the one given. (In a code page it becomes '?', and lossy
    // says so.)
    if (codePage == CP_UTF8 && !IsWellFormedWide(text)) {
        if (lossy != nullptr) {
            *lossy = true;
        }
        return std::string();
    }
    // UTF-8 holds every character, and the system takes neither flags nor a default for it.
    const bool utf8 = codePage == CP_UTF8;
    const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* fallback = utf8 ? nullptr : "?";
    BOOL usedFallback = FALSE;
    BOOL* usedFallbackOut = utf8 ? nullptr : &usedFallback;
    const int size = static_cast<int>(text.size());
    const int length = ::WideCharToMultiByte(codePage, flags, text.data(), size, nullptr, 0, fallback, usedFallbackOut);
    if (length <= 0) {
        if (lossy != nullptr) {
            *lossy = true;
        }
        return std::string();
    }
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, flags, text.data(), size, &narrow[0], length, fallback, usedFallbackOut);
    if (lossy != nullptr) {
        *lossy = usedFallback != FALSE;
    }
    return narrow;
}

bool IsWellFormedWide(const std::wstring& text)
{
    return IsWellFormedUtf16(text.data(), text.size());
}

std::string Utf8FromAnsi(const std::string& text)
{
    return Utf8FromWide(WideFromText(text, CP_ACP));
}

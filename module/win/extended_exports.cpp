// The extended calls, for unattended installs and for scripts that log what went wrong:
// the download and the unpack with options, and the error text of the calling thread's
// last extended call. Wide ones for Unicode hosts, 8-bit twins for hosts that pass 8-bit
// strings only; cdecl like the rest. A failure is never a crash or an exception across
// the boundary: it is the failure result and an error text.
#include "extended_call.h"
#include "install_helper_app.h"
#include "string_ids.h"
#include "text_encoding.h"
#include "wide_url.h"

#include <windows.h>

#include <utility>

namespace {

bool ArgumentsPresent(std::initializer_list<std::pair<const void*, const wchar_t*>> arguments)
{
    for (const auto& argument : arguments) {
        if (argument.first == nullptr) {
            TheInstallHelperApp().SetLastErrorText(
                ModuleMessageText(TheInstallHelperApp(), IDS_ARGUMENT_MISSING, argument.second));
            return false;
        }
    }
    return true;
}

// url: already in the 8-bit form the request carries; nullptr when it has none.
int DownloadEx(const std::string* url, const std::wstring& destPath, const std::wstring& options)
{
    ExtendedDownload request;
    request.url = url;
    request.destPath = destPath;
    request.options = options;
    std::wstring errorText;
    const int result = RunExtendedDownload(TheInstallHelperApp(), request, errorText);
    TheInstallHelperApp().SetLastErrorText(errorText);
    return result;
}

// Paths in pathCodePage; otherPrefix null: Unpack's lines, one prefix.
int UnpackEx(const std::string& packPath, const std::string& firstPrefix, const std::string* otherPrefix,
             UINT pathCodePage, const std::wstring& options)
{
    ExtendedUnpack request;
    request.packPath = packPath;
    request.firstPrefix = firstPrefix;
    request.otherPrefix = otherPrefix;
    request.pathCodePage = pathCodePage;
    request.options = options;
    std::wstring errorText;
    const int result = RunExtendedUnpack(TheInstallHelperApp(), request, errorText);
    TheInstallHelperApp().SetLastErrorText(errorText);
    return result;
}

std::wstring WideOrEmpty(const wchar_t* text)
{
    return text != nullptr ? std::wstring(text) : std::wstring();
}

std::wstring AnsiOrEmpty(const char* text)
{
    return text != nullptr ? WideFromText(text, CP_ACP) : std::wstring();
}

// Copies `text` NUL-terminated into buffer, cut to fit size; answers its full length.
template <typename Char>
int CopyText(const std::basic_string<Char>& text, Char* buffer, int size)
{
    if (buffer != nullptr && size > 0) {
        const std::size_t room = static_cast<std::size_t>(size) - 1;
        const std::size_t length = text.size() < room ? text.size() : room;
        text.copy(buffer, length);
        buffer[length] = Char();
    }
    return static_cast<int>(text.size());
}

} // namespace

extern "C" {

// 0 when the file was downloaded completely, 1 for every other end.
int __cdecl GetFileFromURLExW(const wchar_t* url, const wchar_t* destPath, const wchar_t* options)
{
    try {
        if (!ArgumentsPresent({{url, L"url"}, {destPath, L"destPath"}})) {
            return 1;
        }
        std::string ascii;
        const bool converted = WideUrlToAscii(url, ascii);
        return DownloadEx(converted ? &ascii : nullptr, destPath, WideOrEmpty(options));
    } catch (...) {
        return 1;
    }
}

int __cdecl GetFileFromURLExA(const char* url, const char* destPath, const char* options)
{
    try {
        if (!ArgumentsPresent({{url, L"url"}, {destPath, L"destPath"}})) {
            return 1;
        }
        const std::string text(url);
        return DownloadEx(&text, WideFromText(destPath, FileApiCodePage()), AnsiOrEmpty(options));
    } catch (...) {
        return 1;
    }
}

// Strict: 1 only when the pack was opened and every member was written whole.
int __cdecl UnpackExW(const wchar_t* packPath, const wchar_t* firstPrefix, const wchar_t* otherPrefix,
                      const wchar_t* options)
{
    try {
        if (!ArgumentsPresent({{packPath, L"packPath"}, {firstPrefix, L"firstPrefix"}})) {
            return 0;
        }
        const std::string other = otherPrefix != nullptr ? TextFromWide(otherPrefix, CP_UTF8) : std::string();
        return UnpackEx(TextFromWide(packPath, CP_UTF8), TextFromWide(firstPrefix, CP_UTF8),
                        otherPrefix != nullptr ? &other : nullptr, CP_UTF8, WideOrEmpty(options));
    } catch (...) {
        return 0;
    }
}

int __cdecl UnpackExA(const char* packPath, const char* firstPrefix, const char* otherPrefix, const char* options)
{
    try {
        if (!ArgumentsPresent({{packPath, L"packPath"}, {firstPrefix, L"firstPrefix"}})) {
            return 0;
        }
        const std::string other = otherPrefix != nullptr ? otherPrefix : "";
        return UnpackEx(packPath, firstPrefix, otherPrefix != nullptr ? &other : nullptr, FileApiCodePage(),
                        AnsiOrEmpty(options));
    } catch (...) {
        return 0;
    }
}

// The calling thread's error text, NUL-terminated and cut to fit size; answers its full
// length in characters, so a null buffer and size 0 ask for the size.
int __cdecl GetLastErrorTextW(wchar_t* buffer, int size)
{
    try {
        return CopyText(TheInstallHelperApp().LastErrorText(), buffer, size);
    } catch (...) {
        return CopyText(std::wstring(), buffer, size);
    }
}

int __cdecl GetLastErrorTextA(char* buffer, int size)
{
    try {
        return CopyText(TextFromWide(TheInstallHelperApp().LastErrorText(), CP_ACP), buffer, size);
    } catch (...) {
        return CopyText(std::string(), buffer, size);
    }
}

} // extern "C"

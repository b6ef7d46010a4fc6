// The extended calls, for unattended installs and for scripts that log what went wrong:
// the download and the unpack with options, and the error text of the calling thread's
// last extended call. Wide ones for Unicode hosts, 8-bit twins for hosts that pass 8-bit
// strings only; cdecl like the rest. A failure is never a crash or an exception across
// the boundary: it is the failure result and an error text.
#include "extended_call.h"
#include "install_helper_app.h"
#include "installhelper.h"
#include "queue_call.h"
#include "string_ids.h"
#include "text_encoding.h"
#include "unpack_call.h"
#include "utf_text.h"
#include "wide_url.h"

#include <windows.h>

#include <utility>

namespace {

bool ArgumentsPresent(std::initializer_list<std::pair<const void*, const char*>> arguments)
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
    request.options.text = options;
    const CallOutcome outcome = RunExtendedDownload(TheInstallHelperApp(), request);
    const bool completed = outcome.ending == Ending::Completed;
    TheInstallHelperApp().SetLastErrorText(completed ? std::string() : outcome.text);
    return completed ? 0 : 1;
}

// The call's paths and form filled in; the options decide the rest.
int UnpackEx(UnpackCall call, const std::wstring& options)
{
    ExtendedUnpack request;
    request.call = std::move(call);
    request.options.text = options;
    const UnpackOutcome outcome = RunExtendedUnpack(TheInstallHelperApp(), std::move(request));
    TheInstallHelperApp().SetLastErrorText(outcome.text);
    return outcome.complete ? 1 : 0;
}

// False, with the error text set, when a wide argument is no well-formed UTF-16.
bool ArgumentsWellFormed(std::initializer_list<std::pair<const wchar_t*, const char*>> arguments)
{
    for (const auto& argument : arguments) {
        if (argument.first != nullptr && !IsWellFormedWide(argument.first)) {
            TheInstallHelperApp().SetLastErrorText(
                ModuleMessageText(TheInstallHelperApp(), IDS_UNPAIRED_SURROGATE, argument.second));
            return false;
        }
    }
    return true;
}

std::wstring WideOrEmpty(const wchar_t* text)
{
    return text != nullptr ? std::wstring(text) : std::wstring();
}

std::wstring AnsiOrEmpty(const char* text)
{
    return text != nullptr ? WideFromText(text, CP_ACP) : std::wstring();
}

// Copies the first `length` units of `text` NUL-terminated into buffer (of size > 0).
template <typename Char>
void CopyStart(const std::basic_string<Char>& text, std::size_t length, Char* buffer)
{
    text.copy(buffer, length);
    buffer[length] = Char();
}

// How much of `text` (in the ANSI code page) fits `room` bytes without splitting a
// character of two bytes: the lead bytes are walked from the start, as only they tell.
std::size_t AnsiCutLength(const std::string& text, std::size_t room)
{
    std::size_t length = 0;
    while (length < text.size()) {
        const std::size_t step = ::IsDBCSLeadByte(static_cast<BYTE>(text[length])) && length + 1 < text.size() ? 2 : 1;
        if (length + step > room) {
            break;
        }
        length += step;
    }
    return length;
}

// The error text NUL-terminated in buffer, cut to fit size at a character boundary (never
// in a surrogate pair, never behind a lead byte); answers its full length.
int CopyErrorText(const std::wstring& text, wchar_t* buffer, int size)
{
    if (buffer != nullptr && size > 0) {
        CopyStart(text, Utf16CutLength(text.data(), text.size(), static_cast<std::size_t>(size) - 1), buffer);
    }
    return static_cast<int>(text.size());
}

int CopyErrorText(const std::string& text, char* buffer, int size)
{
    if (buffer != nullptr && size > 0) {
        CopyStart(text, AnsiCutLength(text, static_cast<std::size_t>(size) - 1), buffer);
    }
    return static_cast<int>(text.size());
}

} // namespace

extern "C" {

// 0 when the file was downloaded completely, 1 for every other end.
int __cdecl GetFileFromURLExW(const wchar_t* url, const wchar_t* destPath, const wchar_t* options)
{
    try {
        if (!ArgumentsPresent({{url, "url"}, {destPath, "destPath"}}) ||
            !ArgumentsWellFormed({{url, "url"}, {destPath, "destPath"}})) {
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
        if (!ArgumentsPresent({{url, "url"}, {destPath, "destPath"}})) {
            return 1;
        }
        const std::string text(url);
        return DownloadEx(&text, WideFromText(destPath, FileApiCodePage()), AnsiOrEmpty(options));
    } catch (...) {
        return 1;
    }
}

// 0 when every file of the list came completely, 1 for every other end.
int __cdecl GetFilesFromURLsExW(const wchar_t* list, const wchar_t* options)
{
    try {
        if (!ArgumentsPresent({{list, "list"}}) || !ArgumentsWellFormed({{list, "list"}, {options, "options"}})) {
            return 1;
        }
        std::string errorText;
        const int result = RunQueueCall(TheInstallHelperApp(), list, WideOrEmpty(options), errorText);
        TheInstallHelperApp().SetLastErrorText(errorText);
        return result;
    } catch (...) {
        return 1;
    }
}

// Strict: 1 only when the pack was opened and every member was written whole.
int __cdecl UnpackExW(const wchar_t* packPath, const wchar_t* firstPrefix, const wchar_t* otherPrefix,
                      const wchar_t* options)
{
    try {
        if (!ArgumentsPresent({{packPath, "packPath"}, {firstPrefix, "firstPrefix"}}) ||
            !ArgumentsWellFormed({{packPath, "packPath"}, {firstPrefix, "firstPrefix"}, {otherPrefix, "otherPrefix"}})) {
            return 0;
        }
        UnpackCall call;
        call.packPath = packPath;
        call.firstPrefix = firstPrefix;
        call.otherPrefix = otherPrefix != nullptr ? otherPrefix : firstPrefix;
        call.multipaths = otherPrefix != nullptr;
        return UnpackEx(call, WideOrEmpty(options));
    } catch (...) {
        return 0;
    }
}

int __cdecl UnpackExA(const char* packPath, const char* firstPrefix, const char* otherPrefix, const char* options)
{
    try {
        if (!ArgumentsPresent({{packPath, "packPath"}, {firstPrefix, "firstPrefix"}})) {
            return 0;
        }
        return UnpackEx(AnsiUnpackCall(packPath, firstPrefix, otherPrefix), AnsiOrEmpty(options));
    } catch (...) {
        return 0;
    }
}

// The calling thread's error text, NUL-terminated and cut to fit size between two
// characters; answers its full length in characters, so a null buffer and size 0 ask for
// the size.
int __cdecl GetLastErrorTextW(wchar_t* buffer, int size)
{
    try {
        return CopyErrorText(WideFromUtf8(TheInstallHelperApp().LastErrorText()), buffer, size);
    } catch (...) {
        return CopyErrorText(std::wstring(), buffer, size);
    }
}

int __cdecl GetLastErrorTextA(char* buffer, int size)
{
    try {
        return CopyErrorText(TextFromWide(WideFromUtf8(TheInstallHelperApp().LastErrorText()), CP_ACP), buffer, size);
    } catch (...) {
        return CopyErrorText(std::string(), buffer, size);
    }
}

} // extern "C"

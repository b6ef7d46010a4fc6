// The extended calls, for unattended installs and for scripts that log what went wrong:
// the download and the unpack with options, and the error text of the calling thread's
// last extended call. Wide ones for Unicode hosts, 8-bit twins for hosts that pass 8-bit
// strings only; cdecl like the rest. A failure is never a crash or an exception across
// the boundary: it is the failure result and an error text.
#include "decimal_number.h"
#include "download_call.h"
#include "download_options.h"
#include "install_helper_app.h"
#include "message_format.h"
#include "string_ids.h"
#include "text_encoding.h"
#include "unpack_call.h"
#include "unpack_options.h"
#include "wide_url.h"

#include <windows.h>


namespace {

// A string-table text with its placeholders filled, as UTF-16.
std::wstring MessageText(UINT id, const std::wstring& first, const std::wstring& second = std::wstring())
{
    const std::string pattern = LoadResourceString(TheInstallHelperApp().ResourceInstance(), id);
    return WideFromText(
        FormatMessageText(pattern, TextFromWide(first, CP_UTF8), TextFromWide(second, CP_UTF8)), CP_UTF8);
}

// The first blank-separated word of `text` that the ANSI code page cannot hold.
std::wstring WordBeyondAnsi(const std::wstring& text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of(L" \t", start);
        const std::wstring word = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        bool lossy = false;
        TextFromWide(word, CP_ACP, &lossy);
        if (lossy) {
            return word;
        }
        if (end == std::wstring::npos) {
            break;
        }
        start = end + 1;
    }
    return text;
}

// The options of one call: false, with the error text set, when they stop it.
template <typename Options>
bool ReadOptions(const std::wstring& text, OptionProblem (*read)(const char*, Options&), Options& options)
{
    bool lossy = false;
    const std::string ascii = TextFromWide(text, CP_ACP, &lossy);
    const OptionProblem problem = read(ascii.c_str(), options);
    if (problem.kind == OptionProblem::None && !lossy) {
        return true;
    }
    // A word with characters beyond the ANSI code page is no option of any call; the text
    // names that word.
    UINT id = IDS_OPTION_UNKNOWN;
    if (problem.kind == OptionProblem::Twice) {
        id = IDS_OPTION_TWICE;
    } else if (problem.kind == OptionProblem::BadValue) {
        id = IDS_OPTION_BAD_VALUE;
    }
    TheInstallHelperApp().SetLastErrorText(MessageText(id, lossy ? WordBeyondAnsi(text) : WideFromText(problem.word, CP_ACP)));
    return false;
}

bool ArgumentsPresent(std::initializer_list<std::pair<const void*, const wchar_t*>> arguments)
{
    for (const auto& argument : arguments) {
        if (argument.first == nullptr) {
            TheInstallHelperApp().SetLastErrorText(MessageText(IDS_ARGUMENT_MISSING, argument.second));
            return false;
        }
    }
    return true;
}

// url: already in the 8-bit form the request carries; nullptr when it has none.
int DownloadEx(const std::string* url, const std::wstring& destPath, const std::wstring& options)
{
    DownloadOptions chosen;
    if (!ReadOptions(options, ReadDownloadOptions, chosen)) {
        return 1;
    }
    if (url == nullptr) {
        TheInstallHelperApp().SetLastErrorText(MessageText(IDS_BAD_URL, std::wstring()));
        return 1;
    }
    DownloadCall call;
    call.url = *url;
    call.destPath = destPath;
    call.silent = chosen.silent;
    if (chosen.timeoutSeconds != 0) {
        call.transfer.silenceLimitMs = static_cast<DWORD>(chosen.timeoutSeconds) * 1000;
    }
    call.transfer.retries = static_cast<int>(chosen.retries);
    call.transfer.sha256 = chosen.sha256;
    call.textsPath = WideFromText(chosen.textsPath, CP_ACP);
    call.title = chosen.title;
    call.source = chosen.source;
    call.agent = chosen.userAgent;
    std::string outcome;
    const int result = RunDownloadCall(call, outcome);
    TheInstallHelperApp().SetLastErrorText(result == 0 ? std::wstring() : WideFromText(outcome, CP_ACP));
    return result;
}

// Paths in pathCodePage; otherPrefix null: Unpack's lines, one prefix.
int UnpackEx(const std::string& packPath, const std::string& firstPrefix, const std::string* otherPrefix,
             UINT pathCodePage, const std::wstring& options)
{
    UnpackOptions chosen;
    if (!ReadOptions(options, ReadUnpackOptions, chosen)) {
        return 0;
    }
    UnpackCall call;
    call.packPath = packPath;
    call.firstPrefix = firstPrefix;
    call.otherPrefix = otherPrefix != nullptr ? *otherPrefix : firstPrefix;
    call.pathCodePage = pathCodePage;
    call.multipaths = otherPrefix != nullptr;
    call.silent = chosen.silent;
    call.createFolders = chosen.createFolders;
    call.textsPath = WideFromText(chosen.textsPath, CP_ACP);
    call.title = chosen.title;
    std::string stopText;
    const UnpackReport report = RunUnpackCall(call, stopText);

    std::wstring text;
    if (!stopText.empty()) {
        text = WideFromText(stopText, CP_ACP);
    } else if (!report.opened) {
        text = MessageText(IDS_PACK_NOT_OPENED, WideFromText(packPath, pathCodePage));
    } else if (!report.complete) {
        const std::wstring count = WideFromText(DecimalText(report.failedMembers), CP_ACP);
        text = report.firstFailed.empty()
                   ? MessageText(IDS_PACK_DAMAGED, WideFromText(packPath, pathCodePage), count)
                   : MessageText(IDS_MEMBERS_NOT_WRITTEN, WideFromText(report.firstFailed, pathCodePage), count);
    }
    TheInstallHelperApp().SetLastErrorText(text);
    return report.complete ? 1 : 0;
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

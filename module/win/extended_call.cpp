#include "extended_call.h"

#include "call_options.h"
#include "decimal_number.h"
#include "download_call.h"
#include "download_options.h"
#include "message_format.h"
#include "string_ids.h"
#include "text_encoding.h"
#include "unpack_options.h"
#include "wide_url.h"

namespace {

// The option whose values are URLs: the only one whose value may hold characters beyond
// the ANSI code page, since the request carries it in its own ASCII form (wide_url.h).
const wchar_t kUrlOptionWord[] = L"/mirror=";

bool IsUrlOptionWord(const std::wstring& word)
{
    const std::size_t length = sizeof kUrlOptionWord / sizeof kUrlOptionWord[0] - 1;
    return word.size() >= length && ::CompareStringOrdinal(word.c_str(), static_cast<int>(length), kUrlOptionWord,
                                                           static_cast<int>(length), TRUE) == CSTR_EQUAL;
}

// The first blank-separated word of `text` that the ANSI code page cannot hold, leaving
// out the words of the URL option when urlsAllowed (a URL holds no blank); empty for none.
std::wstring WordBeyondAnsi(const std::wstring& text, bool urlsAllowed)
{
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of(L" \t\r\n", start);
        const std::wstring word = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        bool lossy = false;
        TextFromWide(word, CP_ACP, &lossy);
        if (lossy && !(urlsAllowed && IsUrlOptionWord(word))) {
            return word;
        }
        if (end == std::wstring::npos) {
            break;
        }
        start = end + 1;
    }
    return std::wstring();
}

// The options of one call: false, with the error text set, when they stop it. urlsAllowed:
// the call's URL option may hold any character (the download's /mirror), which the caller
// reads again from the text (ReadMirrors).
template <typename Options>
bool ReadOptions(const CWinApp& app, const std::wstring& text, OptionProblem (*read)(const char*, Options&),
                 Options& options, std::wstring& errorText, bool urlsAllowed = false)
{
    bool lossy = false;
    const std::string ascii = TextFromWide(text, CP_ACP, &lossy);
    const OptionProblem problem = read(ascii.c_str(), options);
    // Text with an unpaired surrogate has no UTF-8 form to read a URL from.
    const std::wstring beyondAnsi =
        lossy ? WordBeyondAnsi(text, urlsAllowed && IsWellFormedWide(text)) : std::wstring();
    if (problem.kind == OptionProblem::None && beyondAnsi.empty()) {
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
    errorText = ModuleMessageText(app, id, !beyondAnsi.empty() ? beyondAnsi : WideFromText(problem.word, CP_ACP));
    return false;
}

// The download's mirrors as the requests carry them, converted as the wide calls' URL is,
// from the option text that ReadOptions took (their values there are in the ANSI code
// page, with "?" for what it cannot hold). False, with the error text naming the mirror,
// for one that has no such form.
bool ReadMirrors(const CWinApp& app, const std::wstring& text, std::vector<std::string>& mirrors,
                 std::wstring& errorText)
{
    mirrors.clear();
    for (const std::string& given : OptionTexts(TextFromWide(text, CP_UTF8).c_str(), "mirror")) {
        const std::wstring mirror = WideFromText(given, CP_UTF8);
        std::string ascii;
        if (!WideUrlToAscii(mirror, ascii)) {
            errorText = ModuleMessageText(app, IDS_BAD_MIRROR, mirror);
            return false;
        }
        mirrors.push_back(ascii);
    }
    return true;
}

// The name of the first path of the unpack that holds an unpaired surrogate; null for none.
const wchar_t* PathThatIsNoText(const UnpackCall& call)
{
    if (!IsWellFormedWide(call.packPath)) {
        return L"packPath";
    }
    if (!IsWellFormedWide(call.firstPrefix)) {
        return L"firstPrefix";
    }
    return IsWellFormedWide(call.otherPrefix) ? nullptr : L"otherPrefix";
}

} // namespace

std::wstring ModuleMessageText(const CWinApp& app, UINT id, const std::wstring& first, const std::wstring& second)
{
    const std::string pattern = LoadResourceString(app.ResourceInstance(), id);
    return WideFromText(
        FormatMessageText(pattern, TextFromWide(first, CP_UTF8), TextFromWide(second, CP_UTF8)), CP_UTF8);
}

int RunExtendedDownload(const CWinApp& app, const ExtendedDownload& request, std::wstring& errorText)
{
    errorText.clear();
    DownloadOptions chosen;
    if (!ReadOptions(app, request.options, ReadDownloadOptions, chosen, errorText, true) ||
        !ReadMirrors(app, request.options, chosen.mirrors, errorText)) {
        return 1;
    }
    if (request.url == nullptr) {
        errorText = ModuleMessageText(app, IDS_BAD_URL, std::wstring());
        return 1;
    }
    // Checked here too for the callers that do not check their arguments (the plugin).
    if (!IsWellFormedWide(request.destPath)) {
        errorText = ModuleMessageText(app, IDS_UNPAIRED_SURROGATE, L"destPath");
        return 1;
    }
    DownloadCall call;
    call.url = *request.url;
    call.destPath = request.destPath;
    call.silent = request.silent || chosen.silent;
    call.owner = request.owner;
    if (chosen.timeoutSeconds != 0) {
        call.transfer.silenceLimitMs = static_cast<DWORD>(chosen.timeoutSeconds) * 1000;
    }
    call.transfer.retries = static_cast<int>(chosen.retries);
    call.transfer.sha256 = chosen.sha256;
    call.transfer.mirrors = chosen.mirrors;
    call.transfer.besideDestination = true;
    call.transfer.blockSize = kLineSpeedBlockSize;
    call.transfer.displayIntervalMs = kLineSpeedDisplayIntervalMs;
    call.transfer.namesServerAnswer = true;
    call.transfer.secondTransport = true;
    call.textsPath = WideFromText(chosen.textsPath, CP_ACP);
    call.title = chosen.title;
    call.source = chosen.source;
    call.agent = chosen.userAgent;
    std::string outcome;
    const int result = RunDownloadCall(app, call, outcome);
    if (result != 0) {
        errorText = WideFromText(outcome, CP_ACP);
    }
    return result;
}

int RunExtendedUnpack(const CWinApp& app, ExtendedUnpack request, std::wstring& errorText)
{
    errorText.clear();
    UnpackOptions chosen;
    if (!ReadOptions(app, request.options, ReadUnpackOptions, chosen, errorText)) {
        return 0;
    }
    UnpackCall& call = request.call;
    // Checked here too for the callers that do not check their arguments (the plugin): a
    // path that is no text names no file, and nothing is opened.
    if (const wchar_t* name = PathThatIsNoText(call)) {
        errorText = ModuleMessageText(app, IDS_UNPAIRED_SURROGATE, name);
        return 0;
    }
    call.silent = request.silent || chosen.silent;
    call.createFolders = chosen.createFolders;
    call.extended = true;
    call.textsPath = WideFromText(chosen.textsPath, CP_ACP);
    call.title = chosen.title;
    std::string stopText;
    const UnpackReport report = RunUnpackCall(app, call, stopText);

    if (!stopText.empty()) {
        errorText = WideFromText(stopText, CP_ACP);
    } else if (!report.opened) {
        errorText = ModuleMessageText(app, IDS_PACK_NOT_READABLE, call.packPath);
    } else if (!report.complete) {
        const std::wstring count = WideFromText(DecimalText(report.failedMembers), CP_ACP);
        errorText = report.firstFailed.empty()
                        ? ModuleMessageText(app, IDS_PACK_DAMAGED, call.packPath, count)
                        : ModuleMessageText(app, IDS_MEMBERS_NOT_WRITTEN, report.firstFailed, count);
    }
    return report.complete ? 1 : 0;
}

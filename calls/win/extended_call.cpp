#include "extended_call.h"

#include "call_options.h"
#include "decimal_number.h"
#include "download_call.h"
#include "download_options.h"
#include "message_format.h"
#include "path_text.h"
#include "request_header.h"
#include "string_ids.h"
#include "text_encoding.h"
#include "unpack_lines.h"
#include "unpack_options.h"
#include "wide_url.h"

#ifndef IH_VERSION
#error "IH_VERSION must give the project's version"
#endif

const char kAuthorsUserAgent[] = "installhelper/" IH_VERSION;

namespace {

// A call's option words in UTF-8, as the option tables read them: the text's, split at its
// blanks, then the listed ones. So a title, a name, a path or a mirror beyond the ANSI code
// page stays whole. False when a word holds an unpaired surrogate, which is no text.
bool Utf8WordsOf(const CallOptionWords& given, std::vector<std::string>& words)
{
    bool notText = false;
    words = SplitOptionText(TextFromWide(given.text, CP_UTF8, &notText).c_str());
    for (const std::wstring& word : given.words) {
        bool wordNotText = false;
        words.push_back(TextFromWide(word, CP_UTF8, &wordNotText));
        notText = notText || wordNotText;
    }
    return !notText;
}

// The options of one call: false, with the error text set, when they stop it.
template <typename Options>
bool ReadOptions(const CWinApp& app, const CallOptionWords& given,
                 OptionProblem (*read)(const std::vector<std::string>&, Options&), Options& options,
                 std::wstring& errorText)
{
    std::vector<std::string> words;
    if (!Utf8WordsOf(given, words)) {
        errorText = ModuleMessageText(app, IDS_UNPAIRED_SURROGATE, L"options");
        return false;
    }
    const OptionProblem problem = read(words, options);
    if (problem.kind == OptionProblem::None) {
        return true;
    }
    errorText = OptionProblemText(app, problem);
    return false;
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

std::wstring OptionProblemText(const CWinApp& app, const OptionProblem& problem)
{
    UINT id = IDS_OPTION_UNKNOWN;
    if (problem.kind == OptionProblem::Twice) {
        id = IDS_OPTION_TWICE;
    } else if (problem.kind == OptionProblem::BadValue) {
        id = IDS_OPTION_BAD_VALUE;
    } else if (problem.kind == OptionProblem::Refused) {
        id = problem.textId;
    }
    return ModuleMessageText(app, id, WideFromUtf8(problem.word));
}

bool ConvertMirrors(const CWinApp& app, std::vector<std::string>& mirrors, std::wstring& errorText)
{
    for (std::string& mirror : mirrors) {
        const std::wstring wide = WideFromUtf8(mirror);
        if (!WideUrlToAscii(wide, mirror)) {
            errorText = ModuleMessageText(app, IDS_BAD_MIRROR, wide);
            return false;
        }
    }
    return true;
}

std::wstring ModuleMessageText(const CWinApp& app, UINT id, const std::wstring& first, const std::wstring& second)
{
    const std::string pattern = LoadResourceString(app.ResourceInstance(), id);
    return WideFromUtf8(FormatMessageText(pattern, Utf8FromWide(first), Utf8FromWide(second)));
}

int RunExtendedDownload(const CWinApp& app, const ExtendedDownload& request, std::wstring& errorText)
{
    errorText.clear();
    DownloadOptions chosen;
    if (!ReadOptions(app, request.options, ReadDownloadOptions, chosen, errorText) ||
        !ConvertMirrors(app, chosen.mirrors, errorText)) {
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
    call.transfer.headerLines = chosen.headerLines;
    call.authorsDefaults = true;
    call.textsPath = WideFromUtf8(chosen.textsPath);
    call.title = chosen.title;
    call.source = chosen.source;
    call.agent = chosen.userAgent.empty() ? kAuthorsUserAgent : chosen.userAgent;
    call.errorBox = !chosen.noBox;
    std::string outcome;
    const int result = RunDownloadCall(app, call, outcome);
    if (result != 0) {
        errorText = WideFromUtf8(outcome);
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
    // The unpack has no window but its box, so no box is what /silent gives it too.
    call.silent = request.silent || chosen.silent || chosen.noBox;
    call.createFolders = chosen.createFolders;
    call.extended = true;
    call.textsPath = WideFromUtf8(chosen.textsPath);
    call.title = chosen.title;
    std::string stopText;
    const UnpackReport report = RunUnpackCall(app, call, stopText);

    // The paths as the lines show them.
    const bool backslashes = UnpackLineFormOf(call.multipaths, call.extended).backslashes;
    const std::wstring packPath = ShownPath(call.packPath, backslashes);
    if (!stopText.empty()) {
        errorText = WideFromUtf8(stopText);
    } else if (!report.opened) {
        errorText = ModuleMessageText(app, IDS_PACK_NOT_READABLE, packPath);
    } else if (!report.complete) {
        const std::wstring count = WideFromUtf8(DecimalText(report.failedMembers));
        errorText = report.firstFailed.empty()
                        ? ModuleMessageText(app, IDS_PACK_DAMAGED, packPath, count)
                        : ModuleMessageText(app, IDS_MEMBERS_NOT_WRITTEN, ShownPath(report.firstFailed, backslashes),
                                            count);
    }
    return report.complete ? 1 : 0;
}

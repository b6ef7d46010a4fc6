#include "extended_call.h"

#include "call_options.h"
#include "decimal_number.h"
#include "download_call.h"
#include "download_options.h"
#include "message_format.h"
#include "path_text.h"
#include "string_ids.h"
#include "text_encoding.h"
#include "unpack_lines.h"
#include "unpack_options.h"

namespace {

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

// A call's option words in the ANSI code page, as the option tables read them, and the
// first word that the code page cannot hold (empty when there is none).
struct AnsiOptionWords {
    std::vector<std::string> words;
    std::wstring beyondAnsi;
};

AnsiOptionWords AnsiWordsOf(const CallOptionWords& given)
{
    AnsiOptionWords ansi;
    bool lossy = false;
    ansi.words = SplitOptionText(TextFromWide(given.text, CP_ACP, &lossy).c_str());
    if (lossy) {
        ansi.beyondAnsi = WordBeyondAnsi(given.text);
    }
    for (const std::wstring& word : given.words) {
        bool wordLossy = false;
        ansi.words.push_back(TextFromWide(word, CP_ACP, &wordLossy));
        if (wordLossy && ansi.beyondAnsi.empty()) {
            ansi.beyondAnsi = word;
        }
    }
    return ansi;
}

// The error text of options that stop a call. A word with characters beyond the ANSI code
// page is no option of any call; the text names that word.
std::wstring OptionProblemText(const CWinApp& app, const OptionProblem& problem, const std::wstring& beyondAnsi)
{
    if (!beyondAnsi.empty()) {
        return ModuleMessageText(app, IDS_OPTION_UNKNOWN, beyondAnsi);
    }
    UINT id = IDS_OPTION_UNKNOWN;
    if (problem.kind == OptionProblem::Twice) {
        id = IDS_OPTION_TWICE;
    } else if (problem.kind == OptionProblem::BadValue) {
        id = IDS_OPTION_BAD_VALUE;
    }
    return ModuleMessageText(app, id, WideFromText(problem.word, CP_ACP));
}

// The options of one call: false, with the error text set, when they stop it.
template <typename Options>
bool ReadOptions(const CWinApp& app, const CallOptionWords& given,
                 OptionProblem (*read)(const std::vector<std::string>&, Options&), Options& options,
                 std::wstring& errorText)
{
    const AnsiOptionWords ansi = AnsiWordsOf(given);
    const OptionProblem problem = read(ansi.words, options);
    if (problem.kind == OptionProblem::None && ansi.beyondAnsi.empty()) {
        return true;
    }
    errorText = OptionProblemText(app, problem, ansi.beyondAnsi);
    return false;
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
    if (!ReadOptions(app, request.options, ReadDownloadOptions, chosen, errorText)) {
        return 1;
    }
    if (request.url == nullptr) {
        errorText = ModuleMessageText(app, IDS_BAD_URL, std::wstring());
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
    call.silent = request.silent || chosen.silent;
    call.createFolders = chosen.createFolders;
    call.extended = true;
    call.textsPath = WideFromText(chosen.textsPath, CP_ACP);
    call.title = chosen.title;
    std::string stopText;
    const UnpackReport report = RunUnpackCall(app, call, stopText);

    // The paths as the lines show them.
    const bool backslashes = UnpackLineFormOf(call.multipaths, call.extended).backslashes;
    const std::wstring packPath = ShownPath(call.packPath, backslashes);
    if (!stopText.empty()) {
        errorText = WideFromText(stopText, CP_ACP);
    } else if (!report.opened) {
        errorText = ModuleMessageText(app, IDS_PACK_NOT_READABLE, packPath);
    } else if (!report.complete) {
        const std::wstring count = WideFromText(DecimalText(report.failedMembers), CP_ACP);
        errorText = report.firstFailed.empty()
                        ? ModuleMessageText(app, IDS_PACK_DAMAGED, packPath, count)
                        : ModuleMessageText(app, IDS_MEMBERS_NOT_WRITTEN, ShownPath(report.firstFailed, backslashes),
                                            count);
    }
    return report.complete ? 1 : 0;
}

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

// Whether a word the ANSI code page cannot hold stops the call: every word but one of the
// URL option when urlsAllowed (and then only one that is text, with no unpaired surrogate).
bool StopsTheCall(const std::wstring& word, bool urlsAllowed)
{
    bool lossy = false;
    TextFromWide(word, CP_ACP, &lossy);
    return lossy && !(urlsAllowed && IsUrlOptionWord(word) && IsWellFormedWide(word));
}

// The first word of `text` that stops the call (StopsTheCall), split as the call splits
// it: a quoted value's blanks stay in its word, so the word named is the option as written
// (and a /header's can be shown without its value). `text` is UTF-16 (ReadOptions checks).
std::wstring WordBeyondAnsi(const std::wstring& text, bool urlsAllowed)
{
    for (const std::string& word : SplitOptionText(TextFromWide(text, CP_UTF8).c_str())) {
        const std::wstring wide = WideFromText(word, CP_UTF8);
        if (StopsTheCall(wide, urlsAllowed)) {
            return wide;
        }
    }
    return std::wstring();
}

// A call's option words in one code page, as the option tables read them: the words of the
// text, then the words given one by one.
std::vector<std::string> OptionWordsIn(const CallOptionWords& given, UINT codePage)
{
    std::vector<std::string> words = SplitOptionText(TextFromWide(given.text, codePage).c_str());
    for (const std::wstring& word : given.words) {
        words.push_back(TextFromWide(word, codePage));
    }
    return words;
}

// The first word of the call's options that the ANSI code page cannot hold and that stops
// the call; empty when there is none.
std::wstring FirstWordBeyondAnsi(const CallOptionWords& given, bool urlsAllowed)
{
    std::wstring beyondAnsi = WordBeyondAnsi(given.text, urlsAllowed);
    for (std::size_t i = 0; i < given.words.size() && beyondAnsi.empty(); ++i) {
        if (StopsTheCall(given.words[i], urlsAllowed)) {
            beyondAnsi = given.words[i];
        }
    }
    return beyondAnsi;
}

// Whether the options are UTF-16 text: options with an unpaired surrogate name nothing
// that can be shown.
bool AreText(const CallOptionWords& given)
{
    bool text = IsWellFormedWide(given.text);
    for (const std::wstring& word : given.words) {
        text = text && IsWellFormedWide(word);
    }
    return text;
}

// The error text of options that stop a call. A word with characters beyond the ANSI code
// page is no option of any call; the text names that word.
std::wstring OptionProblemText(const CWinApp& app, const OptionProblem& problem, const std::wstring& beyondAnsi)
{
    if (!beyondAnsi.empty()) {
        // A header's value is a secret, whatever its characters.
        const std::string shown = ShownOptionWord(TextFromWide(beyondAnsi, CP_UTF8));
        return ModuleMessageText(app, IDS_OPTION_UNKNOWN, WideFromText(shown, CP_UTF8));
    }
    UINT id = IDS_OPTION_UNKNOWN;
    if (problem.kind == OptionProblem::Twice) {
        id = IDS_OPTION_TWICE;
    } else if (problem.kind == OptionProblem::BadValue) {
        id = IDS_OPTION_BAD_VALUE;
    } else if (problem.kind == OptionProblem::Refused) {
        id = problem.textId;
    }
    return ModuleMessageText(app, id, WideFromText(problem.word, CP_ACP));
}

// The options of one call: false, with the error text set, when they stop it. urlsAllowed:
// the call's URL option may hold any character (the download's /mirror), which the caller
// reads again from the words (ReadMirrors).
template <typename Options>
bool ReadOptions(const CWinApp& app, const CallOptionWords& given,
                 OptionProblem (*read)(const std::vector<std::string>&, Options&), Options& options,
                 std::wstring& errorText, bool urlsAllowed = false)
{
    if (!AreText(given)) {
        errorText = ModuleMessageText(app, IDS_UNPAIRED_SURROGATE, L"options");
        return false;
    }
    const OptionProblem problem = read(OptionWordsIn(given, CP_ACP), options);
    const std::wstring beyondAnsi = FirstWordBeyondAnsi(given, urlsAllowed);
    if (problem.kind == OptionProblem::None && beyondAnsi.empty()) {
        return true;
    }
    errorText = OptionProblemText(app, problem, beyondAnsi);
    return false;
}

// The download's mirrors as the requests carry them, converted as the wide calls' URL is,
// from the words that ReadOptions took (their values there are in the ANSI code page, with
// "?" for what it cannot hold). False, with the error text naming the mirror, for one that
// has no such form.
bool ReadMirrors(const CWinApp& app, const CallOptionWords& given, std::vector<std::string>& mirrors,
                 std::wstring& errorText)
{
    mirrors.clear();
    for (const std::string& text : OptionTexts(OptionWordsIn(given, CP_UTF8), "mirror")) {
        const std::wstring mirror = WideFromText(text, CP_UTF8);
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
    call.transfer.headerLines = chosen.headerLines;
    call.textsPath = WideFromText(chosen.textsPath, CP_ACP);
    call.title = chosen.title;
    call.source = chosen.source;
    call.agent = chosen.userAgent;
    call.errorBox = !chosen.noBox;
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
    // The unpack has no window but its box, so no box is what /silent gives it too.
    call.silent = request.silent || chosen.silent || chosen.noBox;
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

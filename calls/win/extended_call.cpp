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
                 std::string& errorText)
{
    std::vector<std::string> words;
    if (!Utf8WordsOf(given, words)) {
        errorText = ModuleMessageText(app, IDS_UNPAIRED_SURROGATE, "options");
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
const char* PathThatIsNoText(const UnpackCall& call)
{
    if (!IsWellFormedWide(call.packPath)) {
        return "packPath";
    }
    if (!IsWellFormedWide(call.firstPrefix)) {
        return "firstPrefix";
    }
    return IsWellFormedWide(call.otherPrefix) ? nullptr : "otherPrefix";
}

// What a failed unpack says: the table that stopped it, the pack that could not be read,
// or the members that were not written.
std::string UnpackFailureText(const CWinApp& app, const UnpackCall& call, const UnpackReport& report)
{
    // The paths as the lines show them.
    const bool backslashes = UnpackLineFormOf(call.multipaths, call.extended).backslashes;
    const std::string packPath = Utf8FromWide(ShownPath(call.packPath, backslashes));
    if (!report.opened) {
        return ModuleMessageText(app, IDS_PACK_NOT_READABLE, packPath);
    }
    const std::string count = DecimalText(report.failedMembers);
    if (report.firstFailed.empty()) {
        return ModuleMessageText(app, IDS_PACK_DAMAGED, packPath, count);
    }
    return ModuleMessageText(app, IDS_MEMBERS_NOT_WRITTEN, Utf8FromWide(ShownPath(report.firstFailed, backslashes)),
                             count);
}

} // namespace

std::string OptionProblemText(const CWinApp& app, const OptionProblem& problem)
{
    UINT id = IDS_OPTION_UNKNOWN;
    if (problem.kind == OptionProblem::Twice) {
        id = IDS_OPTION_TWICE;
    } else if (problem.kind == OptionProblem::BadValue) {
        id = IDS_OPTION_BAD_VALUE;
    } else if (problem.kind == OptionProblem::Refused) {
        id = problem.textId;
    }
    return ModuleMessageText(app, id, problem.word);
}

bool ConvertAddresses(const CWinApp& app, DownloadOptions& options, std::string& errorText)
{
    for (std::string& mirror : options.mirrors) {
        const std::string given = mirror;
        if (!WideUrlToAscii(WideFromUtf8(given), mirror)) {
            errorText = ModuleMessageText(app, IDS_BAD_MIRROR, given);
            return false;
        }
    }
    const std::string signature = options.signature.url;
    if (!signature.empty() && !WideUrlToAscii(WideFromUtf8(signature), options.signature.url)) {
        errorText = ModuleMessageText(app, IDS_BAD_SIGNATURE_URL, signature);
        return false;
    }
    return true;
}

std::string ModuleMessageText(const CWinApp& app, UINT id, const std::string& first, const std::string& second)
{
    return FormatMessageText(LoadResourceString(app.ResourceInstance(), id), first, second);
}

CallOutcome RunExtendedDownload(const CWinApp& app, const ExtendedDownload& request)
{
    CallOutcome usage{FailedOutcome(TransferFailure::Usage), {}, {}};
    DownloadCall call;
    call.options.extended = true;
    if (!ReadOptions(app, request.options, ReadDownloadOptions, call.options, usage.text) ||
        !ConvertAddresses(app, call.options, usage.text)) {
        return usage;
    }
    if (request.url == nullptr) {
        return CallOutcome{FailedOutcome(TransferFailure::BadUrl), ModuleMessageText(app, IDS_BAD_URL), {}};
    }
    // Checked here too for the callers that do not check their arguments (the plugin).
    if (!IsWellFormedWide(request.destPath)) {
        usage.text = ModuleMessageText(app, IDS_UNPAIRED_SURROGATE, "destPath");
        return usage;
    }
    call.url = *request.url;
    call.destPath = request.destPath;
    call.silent = request.silent;
    call.owner = request.owner;
    return RunDownloadCall(app, call);
}

UnpackOutcome RunExtendedUnpack(const CWinApp& app, ExtendedUnpack request)
{
    UnpackOutcome outcome;
    UnpackOptions chosen;
    outcome.usage = !ReadOptions(app, request.options, ReadUnpackOptions, chosen, outcome.text);
    if (outcome.usage) {
        return outcome;
    }
    UnpackCall& call = request.call;
    // Checked here too for the callers that do not check their arguments (the plugin): a
    // path that is no text names no file, and nothing is opened.
    if (const char* name = PathThatIsNoText(call)) {
        outcome.usage = true;
        outcome.text = ModuleMessageText(app, IDS_UNPAIRED_SURROGATE, name);
        return outcome;
    }
    // The unpack has no window but its box, so no box is what /silent gives it too.
    call.silent = request.silent || chosen.silent || chosen.noBox;
    call.createFolders = chosen.createFolders;
    call.extended = true;
    call.textsPath = WideFromUtf8(chosen.textsPath);
    call.title = chosen.title;
    const UnpackReport report = RunUnpackCall(app, call, outcome.text);
    outcome.usage = !outcome.text.empty();
    outcome.complete = report.complete;
    if (!outcome.usage && !outcome.complete) {
        outcome.text = UnpackFailureText(app, call, report);
    }
    return outcome;
}

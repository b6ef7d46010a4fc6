// The plugin's commands, as makensis makes them of its exports:
//   installhelper_nsis::Download [/option ...] URL FILE [/END]
//   installhelper_nsis::Unpack [/option ...] PACK PREFIX [PREFIX2 /END]
// Each pops exactly its own words (plugin_arguments.h) and pushes one text: "OK",
// "Cancelled" (the user pressed Cancel), or the error text the extended call would give;
// words out of place stop it with a text that shows its usage. With /return=kind (the
// plugin's own option) it pushes one word pair "KIND CODE" instead, in every language the
// same (download/result_kind.h). Each stack word above the
// arguments is one option, blanks and quotes in its value included.
// The installer's silent flag (/S, SetSilent) means /silent. The dialog and the boxes are
// owned by the installer's window and centred on it. Unpack's lines also go to the
// installer's details list, as DetailPrint's texts do.
//
// NSIS frees the plugin right after each command. Nothing of a command outlives it: the
// download's worker thread has ended and its handles are closed when the call returns, the
// dialog and its timers are gone with the window, and the centring hook is removed. The one
// exception is a request of the internet client abandoned while pending (a Cancel during a
// stall): the client may still call back, so the worker pins the module that holds the
// callback (and the client) for the rest of the process.
#include "details_list.h"
#include "extended_call.h"
#include "owner_centring.h"
#include "plugin_app.h"
#include "plugin_arguments.h"
#include "plugin_stack.h"
#include "request_header.h"
#include "result_kind.h"
#include "string_ids.h"
#include "text_encoding.h"

#include <windows.h>

#include <nsis/pluginapi.h>

#include <utility>

namespace {

struct CommandWords {
    std::vector<std::wstring> options; // one option a word, the call's
    bool kindWords = false;            // /return=kind, the plugin's own option
    std::string formProblem;           // why the /return option stops the command; empty: none
    std::vector<PluginText> arguments;
    ArgumentPlan::Problem problem = ArgumentPlan::None;
    std::string wrongWord; // the word out of place, for OptionAsArgument and StrayWord (UTF-8)
};

bool IsEndWord(const std::wstring& word)
{
    return ClassifyStackWord(word) == StackWord::End;
}

CommandWords PopCommandWords(std::size_t required, std::size_t optional)
{
    std::vector<StackWord> kinds;
    for (const std::wstring& word : PeekStackWords(IsEndWord)) {
        kinds.push_back(ClassifyStackWord(word));
    }
    const ArgumentPlan plan = PlanArguments(kinds, required, optional);
    const std::vector<PluginText> texts = PopStackTexts(plan.items);
    CommandWords words;
    // The plugin's own /return words apart from the call's options (plugin_arguments.h).
    std::vector<std::string> formWords;
    for (std::size_t i = 0; i < texts.size() && i < plan.options + plan.arguments; ++i) {
        if (i >= plan.options) {
            words.arguments.push_back(texts[i]);
            continue;
        }
        std::wstring option = WideOf(texts[i]);
        std::string utf8 = Utf8FromWide(option);
        if (IsResultFormWord(utf8)) {
            formWords.push_back(std::move(utf8));
        } else {
            words.options.push_back(std::move(option));
        }
    }
    const OptionProblem formProblem = ReadResultForm(formWords, words.kindWords);
    if (formProblem.kind != OptionProblem::None) {
        words.formProblem = OptionProblemText(ThePluginApp(), formProblem);
    }
    words.problem = plan.problem;
    const bool outOfPlace = plan.problem == ArgumentPlan::OptionAsArgument || plan.problem == ArgumentPlan::StrayWord;
    if (outOfPlace && plan.wrongWord < texts.size()) {
        // A header's value is a secret even where it does not belong: the text names the
        // header at most.
        words.wrongWord = ShownOptionWord(Utf8FromWide(WideOf(texts[plan.wrongWord])));
    }
    return words;
}

// Why the command's words cannot be run, with the command's usage (usageId); empty when
// they can. names: the required arguments' names.
std::string UsageProblem(const CommandWords& words, const char* const* names, UINT usageId)
{
    const CWinApp& app = ThePluginApp();
    switch (words.problem) {
    case ArgumentPlan::None:
        return words.formProblem;
    case ArgumentPlan::Missing:
        return ModuleMessageText(app, IDS_STACK_ARGUMENT_MISSING, names[words.arguments.size()]);
    case ArgumentPlan::OptionAsArgument:
        return ModuleMessageText(app, IDS_STACK_OPTION_AMONG_ARGUMENTS, words.wrongWord, ModuleMessageText(app, usageId));
    case ArgumentPlan::StrayWord:
        return ModuleMessageText(app, IDS_STACK_STRAY_WORD, words.wrongWord, ModuleMessageText(app, usageId));
    }
    return std::string();
}

bool InstallerIsSilent(const extra_parameters* extra)
{
    return extra != nullptr && extra->exec_flags != nullptr && extra->exec_flags->silent != 0;
}

// SetDetailsPrint's choice, for the lines in the details list.
int DetailsPrintFlags(const extra_parameters* extra)
{
    return extra != nullptr && extra->exec_flags != nullptr ? extra->exec_flags->status_update : 0;
}

// The installer's window, when it has one: none in .onInit, or in a silent install.
HWND OwnerWindow(HWND parent, bool silent)
{
    return !silent && parent != nullptr && ::IsWindow(parent) ? parent : nullptr;
}

// The result a command pushes: with /return=kind its word pair ("http 404"); else "OK",
// "Cancelled" (the user pressed Cancel), or the text of the failure (UTF-8).
std::string DownloadResult(const CallOutcome& outcome, bool kindWords)
{
    if (kindWords) {
        return ResultKindText(ResultKindOf(outcome), outcome.code);
    }
    switch (outcome.ending) {
    case Ending::Completed:
        return "OK";
    case Ending::Cancelled:
        return "Cancelled";
    case Ending::Failed:
        break;
    }
    return outcome.text;
}

std::string RunDownload(HWND parent, const extra_parameters* extra)
{
    static const char* const kNames[] = {"URL", "FILE"};
    const CommandWords words = PopCommandWords(2, 0);
    const std::string usageProblem = UsageProblem(words, kNames, IDS_DOWNLOAD_USAGE);
    if (!usageProblem.empty()) {
        return words.kindWords ? ResultKindText(ResultKind::Usage, 0) : usageProblem;
    }
    std::string url;
    ExtendedDownload request;
    request.url = RequestUrlOf(words.arguments[0], url) ? &url : nullptr;
    request.destPath = FilePathOf(words.arguments[1]);
    request.options.words = words.options;
    request.silent = InstallerIsSilent(extra);
    request.owner = OwnerWindow(parent, request.silent);
    COwnerCentring centring(request.owner);
    return DownloadResult(RunExtendedDownload(ThePluginApp(), request), words.kindWords);
}

std::string RunUnpack(HWND parent, const extra_parameters* extra)
{
    static const char* const kNames[] = {"PACK", "PREFIX"};
    const CommandWords words = PopCommandWords(2, 1);
    const std::string usageProblem = UsageProblem(words, kNames, IDS_UNPACK_USAGE);
    if (!usageProblem.empty()) {
        return words.kindWords ? ResultKindText(ResultKind::Usage, 0) : usageProblem;
    }
    const bool silent = InstallerIsSilent(extra);
    ExtendedUnpack request;
    UnpackCall& call = request.call;
    call.packPath = FilePathOf(words.arguments[0]);
    call.firstPrefix = FilePathOf(words.arguments[1]);
    call.multipaths = words.arguments.size() > 2;
    call.otherPrefix = call.multipaths ? FilePathOf(words.arguments[2]) : call.firstPrefix;
    call.lineCodePage = LineCodePage();
    call.owner = OwnerWindow(parent, silent);
    CDetailsListSink details(call.owner, DetailsPrintFlags(extra));
    call.moreLines = &details;
    request.options.words = words.options;
    request.silent = silent;
    COwnerCentring centring(call.owner);
    const UnpackOutcome outcome = RunExtendedUnpack(ThePluginApp(), std::move(request));
    if (words.kindWords) {
        return ResultKindText(UnpackResultKind(outcome.usage, outcome.complete), 0);
    }
    return outcome.complete ? "OK" : outcome.text;
}

// The one text pushed when a command could not even build its result: taken from the
// plugin's string table into a buffer of its own, so no memory is needed.
void PushCommandFailed()
{
    TCHAR text[128] = {};
    ::LoadString(ThePluginApp().ResourceInstance(), IDS_COMMAND_FAILED, text, sizeof text / sizeof text[0]);
    pushstring(text);
}

} // namespace

// The commands are the plugin's exports (installhelper_nsis.def names them); dllexport says
// so to the link-time optimiser too, which takes the plugin as the whole program.
extern "C" {

__declspec(dllexport) void __cdecl Download(HWND parent, int string_size, LPTSTR variables, stack_t** stacktop, extra_parameters* extra)
{
    EXDLL_INIT();
    try {
        PushStackText(RunDownload(parent, extra));
    } catch (...) {
        PushCommandFailed();
    }
}

__declspec(dllexport) void __cdecl Unpack(HWND parent, int string_size, LPTSTR variables, stack_t** stacktop, extra_parameters* extra)
{
    EXDLL_INIT();
    try {
        PushStackText(RunUnpack(parent, extra));
    } catch (...) {
        PushCommandFailed();
    }
}

} // extern "C"

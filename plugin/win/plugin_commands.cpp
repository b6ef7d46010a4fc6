// The plugin's commands, as makensis makes them of its exports:
//   installhelper_nsis::Download [/silent] [/timeout=N] [/retries=N] [/sha256=HEX] URL FILE [/END]
//   installhelper_nsis::Unpack [/silent] [/folders] PACK PREFIX [PREFIX2 /END]
// Each pops exactly its own words (plugin_arguments.h) and pushes one text: "OK",
// "Cancelled" (the user pressed Cancel), or the error text the extended call would give.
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
#include "string_ids.h"

#include <windows.h>

#include <nsis/pluginapi.h>

#include <utility>

namespace {

// The stack items that can matter: a command's options and arguments and its "/END".
const std::size_t kWordsToLook = 64;

struct CommandWords {
    std::wstring options; // the option words, blank-separated
    std::vector<PluginText> arguments;
    bool complete = false;
};

CommandWords PopCommandWords(std::size_t required, std::size_t optional)
{
    std::vector<StackWord> kinds;
    for (const std::wstring& word : PeekStackWords(kWordsToLook)) {
        kinds.push_back(ClassifyStackWord(word));
    }
    const ArgumentPlan plan = PlanArguments(kinds, required, optional);
    const std::vector<PluginText> texts = PopStackTexts(plan.Items());
    CommandWords words;
    for (std::size_t i = 0; i < texts.size() && i < plan.options + plan.arguments; ++i) {
        if (i < plan.options) {
            words.options += (words.options.empty() ? L"" : L" ") + WideOf(texts[i]);
        } else {
            words.arguments.push_back(texts[i]);
        }
    }
    words.complete = plan.complete;
    return words;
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

std::wstring MissingArgument(const wchar_t* const* names, std::size_t given)
{
    return ModuleMessageText(ThePluginApp(), IDS_STACK_ARGUMENT_MISSING, names[given]);
}

std::wstring RunDownload(HWND parent, const extra_parameters* extra)
{
    static const wchar_t* const kNames[] = {L"URL", L"FILE"};
    const CommandWords words = PopCommandWords(2, 0);
    if (!words.complete) {
        return MissingArgument(kNames, words.arguments.size());
    }
    std::string url;
    ExtendedDownload request;
    request.url = RequestUrlOf(words.arguments[0], url) ? &url : nullptr;
    request.destPath = FilePathOf(words.arguments[1]);
    request.options = words.options;
    request.silent = InstallerIsSilent(extra);
    request.owner = OwnerWindow(parent, request.silent);
    std::wstring errorText;
    int result = 1;
    {
        COwnerCentring centring(request.owner);
        result = RunExtendedDownload(ThePluginApp(), request, errorText);
    }
    if (result == 0) {
        return L"OK";
    }
    const bool cancelled = errorText == ModuleMessageText(ThePluginApp(), IDS_CANCELLED, std::wstring());
    return cancelled ? L"Cancelled" : errorText;
}

std::wstring RunUnpack(HWND parent, const extra_parameters* extra)
{
    static const wchar_t* const kNames[] = {L"PACK", L"PREFIX"};
    const CommandWords words = PopCommandWords(2, 1);
    if (!words.complete) {
        return MissingArgument(kNames, words.arguments.size());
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
    CDetailsListSink details(call.owner, call.lineCodePage, DetailsPrintFlags(extra));
    call.moreLines = &details;
    request.options = words.options;
    request.silent = silent;
    std::wstring errorText;
    int result = 0;
    {
        COwnerCentring centring(call.owner);
        result = RunExtendedUnpack(ThePluginApp(), std::move(request), errorText);
    }
    return result == 1 ? L"OK" : errorText;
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

extern "C" {

void __cdecl Download(HWND parent, int string_size, LPTSTR variables, stack_t** stacktop, extra_parameters* extra)
{
    EXDLL_INIT();
    try {
        PushStackText(RunDownload(parent, extra));
    } catch (...) {
        PushCommandFailed();
    }
}

void __cdecl Unpack(HWND parent, int string_size, LPTSTR variables, stack_t** stacktop, extra_parameters* extra)
{
    EXDLL_INIT();
    try {
        PushStackText(RunUnpack(parent, extra));
    } catch (...) {
        PushCommandFailed();
    }
}

} // extern "C"

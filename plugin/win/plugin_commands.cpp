// The plugin's commands Download and Unpack, as makensis makes them of its exports (the
// download queue's are in queue_plugin_commands.cpp):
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
// installer's details list, as DetailPrint's texts do. Download /page shows inside the
// InstFiles page (page_download.h).
//
// NSIS frees the plugin right after each command (unless the download queue keeps it
// loaded: plugin_queue.h). Nothing of these commands outlives them: the
// download's worker thread has ended and its handles are closed when the call returns, the
// dialog and its timers are gone with the window, and the centring hook is removed. The one
// exception is a request of the internet client abandoned while pending (a Cancel during a
// stall): the client may still call back, so the worker pins the module that holds the
// callback (and the client) for the rest of the process.
#include "command_words.h"
#include "details_list.h"
#include "extended_call.h"
#include "owner_centring.h"
#include "page_download.h"
#include "plugin_app.h"
#include "plugin_stack.h"
#include "result_kind.h"
#include "string_ids.h"
#include "text_encoding.h"

#include <windows.h>

#include <nsis/pluginapi.h>

#include <utility>

namespace {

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
    CommandWords words = PopCommandWords(2, 0);
    const std::string usageProblem = UsageProblem(words, kNames, IDS_DOWNLOAD_USAGE);
    if (!usageProblem.empty()) {
        return words.kindWords ? ResultKindText(ResultKind::Usage, 0) : usageProblem;
    }
    InstFilesPage page;
    if (TakePageWord(words.options) && ShowsInPage(words.options, parent, extra, page)) {
        return RunDownloadInPage(words, page);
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

} // namespace

// The commands are the plugin's exports, declared where they are defined (no list beside
// them): the link-time optimiser keeps what an export reaches and nothing else.
extern "C" {

__declspec(dllexport) void __cdecl Download(HWND parent, int string_size, LPTSTR variables, stack_t** stacktop,
                                            extra_parameters* extra)
{
    EXDLL_INIT();
    PushCommandResult(RunDownload, parent, extra);
}

__declspec(dllexport) void __cdecl Unpack(HWND parent, int string_size, LPTSTR variables, stack_t** stacktop,
                                          extra_parameters* extra)
{
    EXDLL_INIT();
    PushCommandResult(RunUnpack, parent, extra);
}

} // extern "C"

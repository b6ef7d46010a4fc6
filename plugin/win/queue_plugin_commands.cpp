// The download queue's commands, as makensis makes them of the plugin's exports:
//   installhelper_nsis::Add [/sha256=HEX] [/mirror=URL]... [/size=BYTES] [/header=...] URL FILE /END
//   installhelper_nsis::Start [/page|/popup|/silent|/background] [/parallel=N] [/continue]
//                             [/return=kind] [the dialog's options] /END
//   installhelper_nsis::Wait [/page|/popup|/silent] /END
//   installhelper_nsis::Result N
//   installhelper_nsis::Query
// Each pops exactly its own words (queue_commands.h) and pushes one text. What a command
// does depends on where the plugin's one queue stands (ActionFor); the queue and the
// plugin with it stay loaded from the first Add to the installer's end (plugin_queue.h).
#include "command_words.h"
#include "extended_call.h"
#include "instfiles_page.h"
#include "plugin_app.h"
#include "plugin_stack.h"
#include "queue_commands.h"
#include "queue_result.h"
#include "queue_showing.h"
#include "queue_words.h"
#include "string_ids.h"
#include "text_encoding.h"

#include <windows.h>

#include <nsis/pluginapi.h>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string Text(UINT id, const std::string& first = std::string(), const std::string& second = std::string())
{
    return ModuleMessageText(ThePluginApp(), id, first, second);
}

// The words of a command, planned as queue_commands.h says, and its usage text when they
// are out of place; names: its required arguments'.
CommandWords PopQueueWords(QueueCommand command, const char* const* names, UINT usageId, std::string& usage)
{
    CommandWords words = PopPlannedWords(PlanQueueCommand(command, PeekStackKinds()), false);
    usage = UsageProblem(words, names, usageId);
    return words;
}

std::string RunAdd(HWND, const extra_parameters* extra)
{
    static const char* const kNames[] = {"URL", "FILE"};
    std::string usage;
    const CommandWords words = PopQueueWords(QueueCommand::Add, kNames, IDS_ADD_USAGE, usage);
    if (!usage.empty()) {
        return usage;
    }
    CPluginQueue& plugin = ThePluginApp().Queue();
    const QueueAction action = ActionFor(QueueCommand::Add, plugin.Phase());
    if (action == QueueAction::RefuseRunning) {
        return Text(IDS_QUEUE_RUNNING);
    }
    QueueFile file;
    const std::string refused = ReadQueueFile(words, file);
    if (!refused.empty()) {
        return refused;
    }
    // The queue outlives the command only in a plugin that NSIS keeps loaded.
    if (!plugin.KeepLoaded(extra)) {
        return Text(IDS_COMMAND_FAILED);
    }
    CDownloadQueue& queue = plugin.Queue();
    if (action == QueueAction::NewQueue) {
        queue.Clear();
    }
    if (!queue.Add(std::move(file))) {
        return Text(IDS_QUEUE_RUNNING);
    }
    plugin.SetPhase(QueuePhase::Gathering);
    return "OK";
}

// How Start and Wait push the queue's result.
QueueResultForm ResultForm(const StartOptions& start)
{
    QueueResultForm form;
    form.continueOnFailure = start.continueOnFailure;
    form.kindWords = start.kindWords;
    form.maxLength = g_stringsize > 1 ? g_stringsize - 1 : 1;
    return form;
}

std::string QueueResult(const CPluginQueue& plugin, CDownloadQueue& queue)
{
    return queue.ResultText(ResultForm(plugin.Run().start));
}

// The display a command asked for, as the installer stands: the page where a section runs
// with the InstFiles page showing, the pop-up where there is none, nothing under /S.
QueueShowing ShowingFor(DisplayMode given, HWND parent, const extra_parameters* extra)
{
    QueueShowing showing;
    InstallerFacts facts;
    facts.silent = InstallerIsSilent(extra);
    facts.instFilesPage = !facts.silent && FindInstFilesPage(parent, showing.page);
    showing.mode = DisplayModeFor(given, facts);
    showing.owner = OwnerWindow(parent, facts.silent);
    return showing;
}

// How Start runs the queue: its options, the texts of the table it names, its agent.
bool RunOptionsOf(const StartOptions& options, CPluginQueue& plugin, QueueRunOptions& run, std::string& problem)
{
    if (!plugin.LoadTexts(WideFromUtf8(options.call.textsPath), problem)) {
        return false;
    }
    run.start = options;
    run.texts = &plugin.Texts();
    run.agent = options.call.userAgent.empty() ? kAuthorsUserAgent : options.call.userAgent;
    return true;
}

std::string RunStart(HWND parent, const extra_parameters* extra)
{
    std::string usage;
    const CommandWords words = PopQueueWords(QueueCommand::Start, nullptr, IDS_START_USAGE, usage);
    StartOptions options;
    if (!usage.empty() || !ReadStartWords(words.options, options, usage)) {
        return usage;
    }
    CPluginQueue& plugin = ThePluginApp().Queue();
    switch (ActionFor(QueueCommand::Start, plugin.Phase())) {
    case QueueAction::PushOk:
        return options.kindWords ? "ok 0" : "OK";
    case QueueAction::RefuseRunning:
        return Text(IDS_QUEUE_RUNNING);
    default:
        break;
    }
    QueueRunOptions run;
    if (!RunOptionsOf(options, plugin, run, usage)) {
        return usage;
    }
    const QueueShowing showing = ShowingFor(options.mode, parent, extra);
    // The page's and the pop-up's window own the credentials prompt; in the background and
    // in a silent install nobody is asked.
    run.credentialsOwner = showing.mode == DisplayMode::Page ? showing.page.installer : nullptr;
    plugin.SetRun(run);
    CDownloadQueue& queue = plugin.Queue();
    if (showing.mode != DisplayMode::Background) {
        RunQueueShown(queue, run, showing, false);
    } else if (queue.Start(run)) {
        plugin.SetPhase(QueuePhase::Background);
        return "OK";
    }
    queue.Wait();
    plugin.SetPhase(QueuePhase::Ended);
    return QueueResult(plugin, queue);
}

std::string RunWait(HWND parent, const extra_parameters* extra)
{
    std::string usage;
    const CommandWords words = PopQueueWords(QueueCommand::Wait, nullptr, IDS_WAIT_USAGE, usage);
    WaitOptions options;
    if (!usage.empty() || !ReadWaitWords(words.options, options, usage)) {
        return usage;
    }
    CPluginQueue& plugin = ThePluginApp().Queue();
    switch (ActionFor(QueueCommand::Wait, plugin.Phase())) {
    case QueueAction::PushOk:
        return "OK";
    case QueueAction::RefuseNotStarted:
        return Text(IDS_QUEUE_NOT_STARTED);
    case QueueAction::PushEnded:
        return QueueResult(plugin, plugin.Queue());
    default:
        break;
    }
    CDownloadQueue& queue = plugin.Queue();
    // A queue that has ended meanwhile has nothing left to show.
    if (queue.End() == QueueEnd::Running) {
        RunQueueShown(queue, plugin.Run(), ShowingFor(options.mode, parent, extra), true);
    }
    queue.Wait();
    plugin.SetPhase(QueuePhase::Ended);
    return QueueResult(plugin, queue);
}

bool TopWordOnly(const std::wstring&)
{
    return true;
}

std::string RunResult(HWND, const extra_parameters*)
{
    std::vector<StackWord> kinds;
    for (const std::wstring& word : PeekStackWords(TopWordOnly)) {
        kinds.push_back(ClassifyStackWord(word));
    }
    static const char* const kNames[] = {"N"};
    const CommandWords words = PopPlannedWords(PlanQueueCommand(QueueCommand::Result, kinds), false);
    const std::string usage = UsageProblem(words, kNames, IDS_RESULT_USAGE);
    if (!usage.empty()) {
        return usage;
    }
    CPluginQueue& plugin = ThePluginApp().Queue();
    const std::size_t files = plugin.HasQueue() ? plugin.Queue().Count() : 0;
    const std::string number = Utf8FromWide(WideOf(words.arguments[0]));
    std::size_t index = 0;
    if (!ReadFileNumber(number, files, index)) {
        return Text(IDS_QUEUE_NO_FILE, number, std::to_string(files));
    }
    return EntryResultText(plugin.Queue().Status(index), plugin.Run().start.kindWords);
}

std::string RunQuery(HWND, const extra_parameters*)
{
    CPluginQueue& plugin = ThePluginApp().Queue();
    if (!plugin.HasQueue() || plugin.Queue().Count() == 0) {
        return "0 0 0 0";
    }
    return QueryText(plugin.Queue().Figures());
}

} // namespace

extern "C" {

__declspec(dllexport) void __cdecl Add(HWND parent, int string_size, LPTSTR variables, stack_t** stacktop,
                                       extra_parameters* extra)
{
    EXDLL_INIT();
    PushCommandResult(RunAdd, parent, extra);
}

__declspec(dllexport) void __cdecl Start(HWND parent, int string_size, LPTSTR variables, stack_t** stacktop,
                                         extra_parameters* extra)
{
    EXDLL_INIT();
    PushCommandResult(RunStart, parent, extra);
}

__declspec(dllexport) void __cdecl Wait(HWND parent, int string_size, LPTSTR variables, stack_t** stacktop,
                                        extra_parameters* extra)
{
    EXDLL_INIT();
    PushCommandResult(RunWait, parent, extra);
}

__declspec(dllexport) void __cdecl Result(HWND parent, int string_size, LPTSTR variables, stack_t** stacktop,
                                          extra_parameters* extra)
{
    EXDLL_INIT();
    PushCommandResult(RunResult, parent, extra);
}

__declspec(dllexport) void __cdecl Query(HWND parent, int string_size, LPTSTR variables, stack_t** stacktop,
                                         extra_parameters* extra)
{
    EXDLL_INIT();
    PushCommandResult(RunQuery, parent, extra);
}

} // extern "C"

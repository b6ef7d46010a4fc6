#include "command_words.h"

#include "extended_call.h"
#include "plugin_app.h"
#include "request_header.h"
#include "string_ids.h"
#include "text_encoding.h"

#include <utility>

namespace {

bool IsEndWord(const std::wstring& word)
{
    return ClassifyStackWord(word) == StackWord::End;
}

} // namespace

std::vector<StackWord> PeekStackKinds()
{
    std::vector<StackWord> kinds;
    for (const std::wstring& word : PeekStackWords(IsEndWord)) {
        kinds.push_back(ClassifyStackWord(word));
    }
    return kinds;
}

CommandWords PopPlannedWords(const ArgumentPlan& plan, bool takeForm)
{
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
        if (takeForm && IsResultFormWord(utf8)) {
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

CommandWords PopCommandWords(std::size_t required, std::size_t optional)
{
    return PopPlannedWords(PlanArguments(PeekStackKinds(), required, optional), true);
}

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

void PushCommandResult(CommandRun run, HWND parent, const extra_parameters* extra)
{
    try {
        PushStackText(run(parent, extra));
    } catch (...) {
        TCHAR text[128] = {};
        ::LoadString(ThePluginApp().ResourceInstance(), IDS_COMMAND_FAILED, text, sizeof text / sizeof text[0]);
        pushstring(text);
    }
}

bool InstallerIsSilent(const extra_parameters* extra)
{
    return extra != nullptr && extra->exec_flags != nullptr && extra->exec_flags->silent != 0;
}

int DetailsPrintFlags(const extra_parameters* extra)
{
    return extra != nullptr && extra->exec_flags != nullptr ? extra->exec_flags->status_update : 0;
}

HWND OwnerWindow(HWND parent, bool silent)
{
    return !silent && parent != nullptr && ::IsWindow(parent) ? parent : nullptr;
}

bool Utf8OptionWords(const std::vector<std::wstring>& words, std::vector<std::string>& utf8)
{
    bool notText = false;
    utf8.clear();
    for (const std::wstring& word : words) {
        bool wordNotText = false;
        utf8.push_back(TextFromWide(word, CP_UTF8, &wordNotText));
        notText = notText || wordNotText;
    }
    return !notText;
}

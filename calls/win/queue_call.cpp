#include "queue_call.h"

#include "ascii_text.h"
#include "call_options.h"
#include "decimal_number.h"
#include "download_queue.h"
#include "extended_call.h"
#include "queue_download_dlg.h"
#include "queue_options.h"
#include "resource_text_source.h"
#include "string_ids.h"
#include "text_encoding.h"
#include "text_table_file.h"
#include "wide_url.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

#ifndef IH_VERSION
#error "IH_VERSION must give the project's version"
#endif

// The User-Agent of the author's defaults, as the extended download's.
const char kAuthorsAgent[] = "installhelper/" IH_VERSION;

// The longest result text: no installer's string size bounds the export's.
const std::size_t kResultTextLimit = 32767;

// The option word that chose a display the export has not (/page, /background).
std::string DisplayWordOf(const std::vector<std::string>& words, DisplayMode mode)
{
    const char* wanted = mode == DisplayMode::Page ? "/page" : "/background";
    for (const std::string& word : words) {
        if (EqualsIgnoringAsciiCase(word, wanted)) {
            return word;
        }
    }
    return wanted;
}

// The list's files, added to the queue; false with the error text at the first line that is
// not URL, a tab and FILE, or whose URL has no form a request carries.
bool ReadList(const CWinApp& app, const std::wstring& list, CDownloadQueue& queue, std::string& errorText)
{
    std::size_t number = 0;
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t end = list.find(L'\n', start);
        if (end == std::wstring::npos) {
            end = list.size();
        }
        std::wstring line = list.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == L'\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        const std::size_t tab = line.find(L'\t');
        if (tab == 0 || tab == std::wstring::npos || tab + 1 == line.size() ||
            line.find(L'\t', tab + 1) != std::wstring::npos) {
            errorText = ModuleMessageText(app, IDS_LIST_BAD_LINE, DecimalText(static_cast<std::int32_t>(number)));
            return false;
        }
        QueueFile file;
        if (!WideUrlToAscii(line.substr(0, tab), file.url)) {
            errorText = ModuleMessageText(app, IDS_BAD_URL);
            return false;
        }
        file.destination = Utf8FromWide(line.substr(tab + 1));
        queue.Add(std::move(file));
    }
    return true;
}

// The queue run, with its dialog or none; the dialog's box tells a failure unless /nobox.
int RunQueue(const CWinApp& app, CDownloadQueue& queue, const QueueRunOptions& run, const DownloadWords& words,
             std::string& errorText)
{
    bool started = false;
    if (run.start.mode == DisplayMode::Silent) {
        started = queue.RunHere(run);
    } else {
        CQueueDownloadDlg dialog(app, queue, run, words);
        dialog.DoModal(nullptr);
        started = dialog.Started();
    }
    if (queue.End() == QueueEnd::Ok) {
        return 0;
    }
    QueueResultForm form;
    form.continueOnFailure = run.start.continueOnFailure;
    form.kindWords = run.start.kindWords;
    form.maxLength = kResultTextLimit;
    errorText = started || queue.End() != QueueEnd::Running ? queue.ResultText(form) : run.texts->LoadText(IDS_CANCELLED);
    if (run.start.mode != DisplayMode::Silent && !run.start.call.noBox && queue.End() == QueueEnd::Failed) {
        const std::string& title = run.start.call.title;
        const std::string caption = title.empty() ? run.texts->LoadText(IDS_DIALOG_CAPTION) : title;
        ::MessageBoxW(nullptr, WideFromUtf8(errorText).c_str(), WideFromUtf8(caption).c_str(), MB_OK | MB_ICONEXCLAMATION);
    }
    return 1;
}

} // namespace

int RunQueueCall(const CWinApp& app, const std::wstring& list, const std::wstring& options, std::string& errorText)
{
    errorText.clear();
    const std::vector<std::string> optionWords = SplitOptionText(Utf8FromWide(options).c_str());
    StartOptions start;
    const OptionProblem problem = ReadStartOptions(optionWords, start);
    if (problem.kind != OptionProblem::None) {
        errorText = OptionProblemText(app, problem);
        return 1;
    }
    if (start.mode == DisplayMode::Page || start.mode == DisplayMode::Background) {
        OptionProblem unknown;
        unknown.kind = OptionProblem::Unknown;
        unknown.word = DisplayWordOf(optionWords, start.mode);
        errorText = OptionProblemText(app, unknown);
        return 1;
    }
    CDownloadQueue queue;
    if (!ReadList(app, list, queue, errorText)) {
        return 1;
    }
    const CResourceTextSource english(app.ResourceInstance());
    std::unique_ptr<CTranslatedTextSource> table;
    if (!start.call.textsPath.empty()) {
        std::string tableText;
        table = LoadTextTableFile(WideFromUtf8(start.call.textsPath), english, tableText);
        if (!table) {
            errorText = tableText;
            return 1;
        }
    }
    QueueRunOptions run;
    run.start = start;
    run.texts = table ? static_cast<const CTextSource*>(table.get()) : &english;
    run.agent = start.call.userAgent.empty() ? kAuthorsAgent : start.call.userAgent;
    DownloadWords words;
    words.texts = run.texts;
    words.agent = run.agent;
    return RunQueue(app, queue, run, words, errorText);
}

#include "page_download.h"

#include "download_options.h"
#include "download_queue.h"
#include "extended_call.h"
#include "owner_centring.h"
#include "plugin_app.h"
#include "queue_options.h"
#include "queue_showing.h"
#include "queue_words.h"
#include "resource_text_source.h"
#include "string_ids.h"
#include "text_encoding.h"
#include "text_table_file.h"

#include <memory>
#include <utility>

namespace {

std::string NameOf(const std::wstring& word)
{
    return OptionWordName(Utf8FromWide(word));
}

// The options that belong to the file (Add's), the others to the run (Start's).
bool IsFileOption(const std::wstring& word)
{
    const std::string name = NameOf(word);
    return name == "sha256" || name == "mirror" || name == "header";
}

// Download's own reading of its words: its texts for every problem.
bool CheckDownloadWords(const std::vector<std::wstring>& options, std::string& problemText)
{
    std::vector<std::string> utf8;
    DownloadOptions download;
    if (!Utf8OptionWords(options, utf8)) {
        problemText = ModuleMessageText(ThePluginApp(), IDS_UNPAIRED_SURROGATE, "options");
        return false;
    }
    const OptionProblem problem = ReadDownloadOptions(utf8, download);
    if (problem.kind != OptionProblem::None) {
        problemText = OptionProblemText(ThePluginApp(), problem);
        return false;
    }
    return true;
}

// The pop-up's box for a failure, captioned as its dialog, over the installer's window.
void ShowFailureBox(const InstFilesPage& page, const CTextSource& texts, const DownloadOptions& call,
                    const std::string& text)
{
    const std::string caption = call.title.empty() ? texts.LoadText(IDS_DIALOG_CAPTION) : call.title;
    const COwnerCentring centring(page.installer);
    ::MessageBoxW(page.installer, WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(),
                  MB_OK | MB_ICONEXCLAMATION);
}

std::string RunOneFile(QueueFile file, const StartOptions& start, const CTextSource& texts, const InstFilesPage& page)
{
    CDownloadQueue queue;
    queue.Add(std::move(file));
    QueueRunOptions run;
    run.start = start;
    run.texts = &texts;
    run.agent = start.call.userAgent.empty() ? kAuthorsUserAgent : start.call.userAgent;
    run.credentialsOwner = page.installer;
    QueueShowing showing;
    showing.mode = DisplayMode::Page;
    showing.page = page;
    RunQueueShown(queue, run, showing, false);
    queue.Wait();
    QueueResultForm form;
    form.kindWords = start.kindWords;
    std::string result = queue.ResultText(form);
    if (queue.End() == QueueEnd::Failed && !start.call.noBox) {
        ShowFailureBox(page, texts, start.call, queue.Status(0).result.text);
    }
    return result;
}

} // namespace

bool TakePageWord(std::vector<std::wstring>& options)
{
    const std::size_t before = options.size();
    std::vector<std::wstring> kept;
    for (std::wstring& word : options) {
        if (NameOf(word) != "page" || word.find(L'=') != std::wstring::npos) {
            kept.push_back(std::move(word));
        }
    }
    options = std::move(kept);
    return options.size() != before;
}

bool ShowsInPage(const std::vector<std::wstring>& options, HWND parent, const extra_parameters* extra,
                 InstFilesPage& page)
{
    bool silentWord = false;
    for (const std::wstring& word : options) {
        silentWord = silentWord || NameOf(word) == "silent";
    }
    InstallerFacts facts;
    facts.silent = InstallerIsSilent(extra);
    facts.instFilesPage = !facts.silent && FindInstFilesPage(parent, page);
    return DisplayModeFor(silentWord ? DisplayMode::Silent : DisplayMode::Page, facts) == DisplayMode::Page;
}

std::string RunDownloadInPage(const CommandWords& words, const InstFilesPage& page)
{
    std::string problem;
    if (!CheckDownloadWords(words.options, problem)) {
        return problem;
    }
    CommandWords fileWords = words;
    fileWords.options.clear();
    std::vector<std::wstring> runWords;
    for (const std::wstring& word : words.options) {
        (IsFileOption(word) ? fileWords.options : runWords).push_back(word);
    }
    QueueFile file;
    StartOptions start;
    problem = ReadQueueFile(fileWords, file);
    if (!problem.empty() || !ReadStartWords(runWords, start, problem)) {
        return problem;
    }
    const CResourceTextSource english(ThePluginApp().ResourceInstance());
    std::unique_ptr<CTranslatedTextSource> table;
    if (!start.call.textsPath.empty()) {
        std::string tableProblem;
        table = LoadTextTableFile(WideFromUtf8(start.call.textsPath), english, tableProblem);
        if (!table) {
            return tableProblem;
        }
    }
    const CTextSource& texts = table ? static_cast<const CTextSource&>(*table) : english;
    start.kindWords = words.kindWords;
    return RunOneFile(std::move(file), start, texts, page);
}

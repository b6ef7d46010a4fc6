#include "download_call.h"

#include "http_download_dlg.h"
#include "resource_text_source.h"
#include "silent_download.h"
#include "string_ids.h"
#include "text_encoding.h"
#include "text_table_file.h"

#include <memory>

namespace {

#ifndef IH_VERSION
#error "IH_VERSION must give the project's version"
#endif

// The User-Agent of the author's defaults: the project and its version, no vendor's name.
const char kAuthorsAgent[] = "installhelper/" IH_VERSION;

// The name the session goes by: the application title for the plain calls; the author's,
// or the project's, for the extended ones.
std::string AgentOf(const CWinApp& app, const DownloadOptions& options)
{
    if (!options.extended) {
        return app.Title();
    }
    return options.userAgent.empty() ? kAuthorsAgent : options.userAgent;
}

CallOutcome RunDownload(const CWinApp& app, const DownloadCall& call, const DownloadWords& words)
{
    const DownloadOptions& options = call.options;
    // A destination that already is the file asked for is the download, done (with a
    // signature's checks too, the worker decides: it may need the signature file).
    if (options.extended && !options.sha256.empty() && !options.signature.Wanted() &&
        FilePasses(call.destPath, options.sha256, nullptr)) {
        return CallOutcome();
    }
    if (call.silent || options.silent) {
        CSilentDownload download(app, options, words);
        return download.Run(call.url, call.destPath);
    }
    CHttpDownloadDlg dialog(app, options, words);
    dialog.m_url = call.url;
    dialog.m_destPath = call.destPath;
    // A dialog that could not be made (-1) ends as one that was cancelled.
    dialog.DoModal(call.owner);
    return dialog.Result();
}

} // namespace

CallOutcome RunDownloadCall(const CWinApp& app, const DownloadCall& call)
{
    try {
        const CResourceTextSource english(app.ResourceInstance());
        std::unique_ptr<CTranslatedTextSource> table;
        DownloadWords words;
        words.agent = AgentOf(app, call.options);
        if (!call.options.textsPath.empty()) {
            CallOutcome stopped{FailedOutcome(TransferFailure::Usage), {}, {}};
            table = LoadTextTableFile(WideFromUtf8(call.options.textsPath), english, stopped.text);
            if (!table) {
                return stopped;
            }
            words.texts = table.get();
            // An older table may name the author's product; the English texts name none.
            if (table->Gives(IDS_SOURCE_PRODUCT)) {
                words.sourceProduct = table->LoadText(IDS_SOURCE_PRODUCT);
            }
            if (table->Gives(IDS_CAPTION_PRODUCT)) {
                words.captionProduct = table->LoadText(IDS_CAPTION_PRODUCT);
            }
        }
        return RunDownload(app, call, words);
    } catch (...) {
        return CallOutcome{FailedOutcome(TransferFailure::NotStarted), {}, {}};
    }
}

#include "download_call.h"

#include "http_download_dlg.h"
#include "resource_text_source.h"
#include "silent_download.h"
#include "string_ids.h"
#include "text_table_file.h"

#include <memory>

int RunDownloadCall(const CWinApp& app, const DownloadCall& call, std::string& outcomeText)
{
    try {
        const CResourceTextSource english(app.ResourceInstance());
        std::unique_ptr<CTranslatedTextSource> table;
        DownloadWords words;
        words.authorsDefaults = call.authorsDefaults;
        if (!call.textsPath.empty()) {
            table = LoadTextTableFile(call.textsPath, english, outcomeText);
            if (!table) {
                return 1;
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
        words.title = call.title;
        words.source = call.source;
        words.agent = call.agent;
        words.errorBox = call.errorBox;
        // A destination that already is the file asked for is the download, done.
        if (call.transfer.besideDestination && !call.transfer.sha256.empty() &&
            FileHasSha256(call.destPath, call.transfer.sha256)) {
            outcomeText.clear();
            return 0;
        }
        if (call.silent) {
            CSilentDownload download(app, call.transfer, words);
            const int result = download.Run(call.url, call.destPath);
            outcomeText = download.OutcomeText();
            return result;
        }
        CHttpDownloadDlg dialog(app, call.transfer, words);
        dialog.m_url = call.url;
        dialog.m_destPath = call.destPath;
        // -1 (no dialog) and IDCANCEL alike give 1.
        const INT_PTR end = dialog.DoModal(call.owner);
        outcomeText = dialog.OutcomeText();
        return end == IDOK ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

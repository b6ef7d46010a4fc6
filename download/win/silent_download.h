// A download with no window at all, for unattended installs: the same transfer as the
// "File Download" dialog runs, with the same file rules, but nothing is shown and nobody is
// asked, so a server's or a proxy's request for credentials is a failure. The transfer runs
// on the calling thread.
#ifndef INSTALLHELPER_SILENT_DOWNLOAD_H
#define INSTALLHELPER_SILENT_DOWNLOAD_H

#include "download_words.h"
#include "resource_text_source.h"
#include "transfer_front_end.h"
#include "transfer_worker.h"
#include "win_app.h"

#include <cstdint>
#include <string>

class CSilentDownload : private CTransferFrontEnd {
public:
    // words: only its texts and agent count, as nothing is shown.
    explicit CSilentDownload(const CWinApp& app, const TransferOptions& options = TransferOptions(),
                             const DownloadWords& words = DownloadWords());

    // 0 when the file was downloaded completely, 1 for every other end; the outcome text
    // then says why, as the dialog's box would have.
    int Run(std::string url, const std::wstring& destPath);
    const std::string& OutcomeText() const { return m_outcomeText; }

private:
    // The front end: no display, nobody to ask; only the end report counts.
    HWND CredentialsOwner() override { return nullptr; }
    void TransferFinished(bool failed, const std::string& errorText) override;

    CResourceTextSource m_resourceTexts;
    bool m_failed = true;
    std::string m_outcomeText;
    // Last member, so destroyed first: it calls the members above until its end report.
    CTransferWorker m_worker;
};

#endif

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
    // options: borrowed, they outlive the download; words: only its texts and agent count,
    // as nothing is shown.
    CSilentDownload(const CWinApp& app, const DownloadOptions& options, const DownloadWords& words);

    // How the download ended; its text says why it did not complete, as the dialog's box
    // would have.
    CallOutcome Run(std::string url, const std::wstring& destPath);

private:
    // The front end: no display, nobody to ask; only the end report counts.
    HWND CredentialsOwner() override { return nullptr; }
    void TransferFinished(const CallOutcome& outcome) override;

    CResourceTextSource m_resourceTexts;
    CallOutcome m_outcome;
    // Last member, so destroyed first: it calls the members above until its end report.
    CTransferWorker m_worker;
};

#endif

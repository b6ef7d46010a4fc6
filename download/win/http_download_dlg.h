// The "File Download" dialog: the front end of one download of GetFileFromURL. The dialog
// runs modally on the caller's thread; its transfer worker performs the HTTP transfer on a
// thread of its own and reports its end, which the dialog receives as WM_TRANSFER_FINISHED.
//
// Threads. The worker never waits for the dialog: its display calls queue the change and
// post WM_DISPLAY_UPDATE, and the dialog's thread applies the queued changes in order when
// that arrives, before it writes the status line itself, and before it handles the end
// report, so the final texts are those of the last block. The dialog waits for the worker
// only once its window goes. The abort request is the only thing the dialog changes in the
// worker while it runs; the update queue is shared under its lock; everything else the two
// share is ordered by the worker's start, its end report or its end.
#ifndef INSTALLHELPER_HTTP_DOWNLOAD_DLG_H
#define INSTALLHELPER_HTTP_DOWNLOAD_DLG_H

#include "critical_section.h"
#include "download_words.h"
#include "resource_text_source.h"
#include "text_fitted_dialog.h"
#include "transfer_front_end.h"
#include "transfer_worker.h"
#include "win_app.h"
#include "window_controls.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The worker's end report, which m_finished holds. wParam and lParam 0.
const UINT WM_TRANSFER_FINISHED = WM_APP + 1;
// Display changes are queued: apply them. wParam and lParam 0.
const UINT WM_DISPLAY_UPDATE = WM_APP + 2;

class CHttpDownloadDlg : public CTextFittedDialog, private CTransferFrontEnd, private CTransferDisplay {
public:
    // options: the download's (borrowed, they outlive the dialog); words: the texts and names
    // its call resolved (download_words.h).
    CHttpDownloadDlg(const CWinApp& app, const DownloadOptions& options, const DownloadWords& words);
    ~CHttpDownloadDlg() override;

    // Set by the caller before the modal run.
    std::string m_url;
    std::wstring m_destPath;

    // After the modal run: how the download ended, and why it did not end in a complete
    // file, as the dialog's box said it or would have.
    const CallOutcome& Result() const { return m_outcome; }

private:
    // The message map.
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Handlers, on the dialog's thread.
    void BindControls() override;
    BOOL OnDialogStart() override;
    void OnCancelRequest() override;
    // Answers false to hand WM_CLOSE to the system's dialog handling.
    bool OnCloseRequest();
    void OnDialogDestroy();
    LRESULT OnTransferFinished();
    void OnHandlerFailure(UINT message) noexcept override;
    // Applies the queued display changes, oldest first.
    void OnDisplayUpdate();

    // The caller's words (download_words.h, the options' title and source): the caption,
    // fixed labels and button from the texts, the caption of the dialog and its boxes, the
    // source line, the product of the percent caption, and a box.
    void ApplyWords();
    std::string DialogCaption() const;
    std::string UrlHost() const;
    std::string DestinationFileName() const;
    std::string SourceLineText() const;
    std::string CaptionProduct() const;
    void ShowBox(const std::string& text) const;
    // Widens the labels, the button and the dialog where a text they show would be cut
    // (http_download_fit.cpp).
    void FitToTexts();

    // The front end and the display of the worker (http_download_display.cpp): one text or
    // one number into one control, and the end report. The worker calls them on its thread;
    // the status line is written by the dialog too.
    HWND CredentialsOwner() override;
    void TransferFinished(const CallOutcome& outcome) override;
    void ShowStatusText(const std::string& text) override;
    void SetBarRange(std::uint16_t top) override;
    void PlayAnimation() override;
    void SetBarPosition(std::uint16_t position) override;
    void ShowPercentCaption(int percent) override;
    void ShowTransferRate(double rate) override;
    void ShowTimeLeft(std::uint32_t secondsLeft, std::uint64_t bytesRead, std::uint64_t fileSize) override;

    // One change of one control, made on the worker's thread and applied on the dialog's.
    struct DisplayUpdate {
        enum Kind { StatusText, Caption, RateText, TimeLeftText, BarRange, BarPosition, PlayClip } kind;
        std::string text;
        std::uint16_t number;
    };
    void QueueUpdate(DisplayUpdate::Kind kind, std::string text, std::uint16_t number = 0);
    void Apply(const DisplayUpdate& update);

    CResourceTextSource m_resourceTexts;
    const DownloadOptions& m_options;
    const DownloadWords m_words;
    // The caller's texts, or else the module's string table.
    const CTextSource& m_texts;
    CStatic m_statusLabel;
    CStatic m_rateLabel;
    CStatic m_timeLeftLabel;
    CProgressCtrl m_progressBar;
    CStatic m_bannerLabel;
    CAnimateCtrl m_animateCtrl;
    CStatic m_timeLeftCaption;
    CStatic m_rateCaption;
    CControl m_cancelButton;
    // The texts are UTF-8 (the worker's too). The worker's end report, written on its thread
    // before it posts WM_TRANSFER_FINISHED; and the call's outcome, the dialog's own.
    CallOutcome m_finished;
    CallOutcome m_outcome;
    bool m_closeAllowed = false;
    // A Cancel or close request was handled: the status line keeps "Aborting transfer"
    // until the end report. Dialog thread only.
    bool m_aborting = false;
    CCriticalSection m_updatesLock;
    std::vector<DisplayUpdate> m_updates;
    // Last member, so destroyed first: its destructor waits for the thread, which calls the
    // members above (texts, update queue, window) until its end report.
    CTransferWorker m_worker;
};

#endif

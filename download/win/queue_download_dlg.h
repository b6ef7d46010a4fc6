// The pop-up display of a download queue: the "File Download" dialog's template with one
// total bar, "File I of N: NAME" on its source line, the connection state of the current
// file on its status line, the queue's rate and time left, and one Cancel for every file.
// The caption shows the queue's percentage ("45% of 10 files Completed"), or the author's
// /title. Owned by the caller's window (a front door centres it there), or centred on the
// work area without one; fitted to its texts as the single download's dialog is.
//
// The dialog starts the queue once its window exists (the window owns the credentials
// prompt) and reads it about ten times a second from a timer of its own (View); nothing
// posts to it. It ends when the queue has ended: IDOK when every file is done, else
// IDCANCEL; the caller reads the queue's result.
#ifndef INSTALLHELPER_QUEUE_DOWNLOAD_DLG_H
#define INSTALLHELPER_QUEUE_DOWNLOAD_DLG_H

#include "download_queue.h"
#include "download_words.h"
#include "queue_display.h"
#include "queue_refresh.h"
#include "system_tick_source.h"
#include "text_fitted_dialog.h"
#include "win_app.h"
#include "window_controls.h"

#include <windows.h>

#include <cstdint>
#include <string>

class CQueueDownloadDlg : public CTextFittedDialog, private CQueueDisplay {
public:
    // queue: with its files, not running; run: how it runs (its credentials owner is the
    // dialog; its options' /title and /source name the caption); words: the texts, else
    // run's.
    CQueueDownloadDlg(const CWinApp& app, CDownloadQueue& queue, const QueueRunOptions& run,
                      const DownloadWords& words);

    // The queue runs already (a Wait for a queue started in the background): the dialog
    // shows it from where it stands instead of starting it. Before the modal run.
    void ShowRunningQueue() { m_alreadyRunning = true; }

    // After the modal run: false when the queue could not be started at all.
    bool Started() const { return m_started; }

private:
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    void BindControls() override;
    BOOL OnDialogStart() override;
    void OnCancelRequest() override;
    void OnRefreshTimer();
    void OnDialogDestroy();
    void OnHandlerFailure(UINT message) noexcept override;

    void ApplyWords();
    // Widens the labels, the button and the dialog where a text they show would be cut
    // (queue_download_fit.cpp).
    void FitToTexts();

    // The display (queue_display.h): one control each.
    void SetBarPosition(std::uint16_t position) override;
    void ShowPercentCaption(int percent) override;
    void ShowFileLine(std::size_t number, std::size_t count, const std::string& name) override;
    void ShowTransferRate(double rate) override;
    void ShowTimeLeft(std::uint32_t secondsLeft, std::uint64_t bytesDone, std::uint64_t bytesTotal) override;
    void ShowCopied(std::uint64_t bytesDone) override;

    CDownloadQueue& m_queue;
    QueueRunOptions m_run;
    const DownloadWords m_words;
    const CTextSource& m_texts;
    CSystemTickSource m_ticks;
    QueueRefresh m_refresh;
    std::string m_statusShown;
    bool m_started = false;
    bool m_alreadyRunning = false;
    bool m_aborting = false;
    bool m_playing = false;
    CStatic m_statusLabel;
    CStatic m_rateLabel;
    CStatic m_timeLeftLabel;
    CProgressCtrl m_progressBar;
    CStatic m_bannerLabel;
    CAnimateCtrl m_animateCtrl;
    CStatic m_timeLeftCaption;
    CStatic m_rateCaption;
    CControl m_cancelButton;
};

#endif

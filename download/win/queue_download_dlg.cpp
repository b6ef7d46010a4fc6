// The queue's pop-up: its start, the refresh timer, Cancel and the end.
#include "queue_download_dlg.h"

#include "progress_text.h"
#include "queue_progress.h"
#include "resource_ids.h"
#include "string_ids.h"

#include <commctrl.h>

namespace {

// The timer that reads the queue: ten times a second, as the single download's display.
const UINT_PTR kRefreshTimer = 1;
const UINT kRefreshIntervalMs = 100;

} // namespace

CQueueDownloadDlg::CQueueDownloadDlg(const CWinApp& app, CDownloadQueue& queue, const QueueRunOptions& run,
                                     const DownloadWords& words)
    : CTextFittedDialog(app, IDD_FILE_DOWNLOAD, ICC_ANIMATE_CLASS | ICC_PROGRESS_CLASS),
      m_queue(queue),
      m_run(run),
      m_words(words),
      m_texts(words.texts != nullptr ? *words.texts : *run.texts)
{
}

INT_PTR CQueueDownloadDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        if (wParam == kRefreshTimer) {
            OnRefreshTimer();
        }
        return TRUE;
    case WM_CLOSE:
        OnCancelRequest();
        return TRUE;
    case WM_DESTROY:
        OnDialogDestroy();
        return FALSE;
    default:
        return CTextFittedDialog::HandleMessage(message, wParam, lParam);
    }
}

void CQueueDownloadDlg::BindControls()
{
    BindControl(IDC_STATUS, m_statusLabel);
    BindControl(IDC_RATE, m_rateLabel);
    BindControl(IDC_TIME_LEFT, m_timeLeftLabel);
    BindControl(IDC_PROGRESS, m_progressBar);
    BindControl(IDC_BANNER, m_bannerLabel);
    BindControl(IDC_ANIMATE, m_animateCtrl);
    BindControl(IDCANCEL, m_cancelButton);
    AttachFixedLabels(m_timeLeftCaption, m_rateCaption);
}

BOOL CQueueDownloadDlg::OnDialogStart()
{
    CTextFittedDialog::OnDialogStart();
    m_animateCtrl.Open(IDR_DOWNLOAD_CLIP);
    ApplyWords();
    m_bannerLabel.SetText(std::string());
    m_statusLabel.SetText(m_texts.LoadText(IDS_GETTING_FILE_INFO));
    m_progressBar.SetRange(kQueueBarTop);
    FitToTexts();
    if (::GetWindow(Window(), GW_OWNER) == nullptr) {
        CentreOnWorkArea();
    }
    m_run.credentialsOwner = Window();
    if (m_alreadyRunning) {
        m_queue.SetCredentialsOwner(Window());
        m_started = true;
    } else {
        m_started = m_queue.Start(m_run);
    }
    if (!m_started) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_refresh = StartQueueRefresh(m_ticks.ReadTickCount(), m_queue.View().view.figures);
    ::SetTimer(Window(), kRefreshTimer, kRefreshIntervalMs, nullptr);
    Show();
    OnRefreshTimer();
    return TRUE;
}

// Cancel asks the queue to stop; the dialog ends when it has (the next timer after that).
void CQueueDownloadDlg::OnCancelRequest()
{
    if (m_aborting) {
        return;
    }
    m_queue.Cancel();
    EnableChild(IDCANCEL, false);
    m_statusLabel.SetText(m_texts.LoadText(IDS_ABORTING));
    m_aborting = true;
}

void CQueueDownloadDlg::OnRefreshTimer()
{
    // The end is looked at first: a queue that has ended shows its last figures before it goes.
    const bool ended = ::WaitForSingleObject(m_queue.EndedEvent(), 0) == WAIT_OBJECT_0;
    const QueueSnapshot snapshot = m_queue.View();
    UpdateQueueDisplay(*this, m_ticks, m_refresh, snapshot.view);
    if (!m_aborting) {
        const std::string status = snapshot.sizing ? m_texts.LoadText(IDS_GETTING_FILE_INFO) : snapshot.statusText;
        if (status != m_statusShown && !status.empty()) {
            m_statusLabel.SetText(status);
            m_statusShown = status;
        }
    }
    if (!m_playing && snapshot.view.currentFile != kNoFile) {
        m_animateCtrl.Play(-1, 0, 0xFFFF);
        m_playing = true;
    }
    if (ended) {
        ::KillTimer(Window(), kRefreshTimer);
        m_animateCtrl.Stop();
        EndDialog(snapshot.end == QueueEnd::Ok ? IDOK : IDCANCEL);
    }
}

// The host's WM_QUIT destroys the dialog while the queue may run: it stops as on Cancel.
void CQueueDownloadDlg::OnDialogDestroy()
{
    ::KillTimer(Window(), kRefreshTimer);
    if (m_started) {
        m_queue.Cancel();
        m_queue.Wait();
    }
}

void CQueueDownloadDlg::OnHandlerFailure(UINT message) noexcept
{
    if (message == WM_INITDIALOG) {
        EndDialog(IDCANCEL);
        return;
    }
    m_queue.Cancel();
}

void CQueueDownloadDlg::ApplyWords()
{
    const std::string& title = m_run.start.call.title;
    SetWindowText(title.empty() ? m_texts.LoadText(IDS_DIALOG_CAPTION) : title);
    m_timeLeftCaption.SetText(m_texts.LoadText(IDS_TIME_LEFT_LABEL));
    m_rateCaption.SetText(m_texts.LoadText(IDS_RATE_LABEL));
    m_cancelButton.SetText(m_texts.LoadText(IDS_CANCEL_BUTTON));
}

void CQueueDownloadDlg::SetBarPosition(std::uint16_t position)
{
    m_progressBar.SetPos(position);
}

// The author's /title stays the caption; else the queue's percentage.
void CQueueDownloadDlg::ShowPercentCaption(int percent)
{
    if (m_run.start.call.title.empty()) {
        SetWindowText(FormatQueueCaption(m_texts, percent, m_queue.Count(), m_run.start.call.source));
    }
}

void CQueueDownloadDlg::ShowFileLine(std::size_t number, std::size_t count, const std::string& name)
{
    m_bannerLabel.SetText(FormatFileLine(m_texts, number, count, name));
}

void CQueueDownloadDlg::ShowTransferRate(double rate)
{
    m_rateLabel.SetText(FormatRateText(m_texts, rate));
}

void CQueueDownloadDlg::ShowTimeLeft(std::uint32_t secondsLeft, std::uint64_t bytesDone, std::uint64_t bytesTotal)
{
    m_timeLeftLabel.SetText(FormatTimeLeftText(m_texts, secondsLeft, bytesDone, bytesTotal));
}

void CQueueDownloadDlg::ShowCopied(std::uint64_t bytesDone)
{
    m_timeLeftLabel.SetText(FormatCopiedText(m_texts, bytesDone));
}

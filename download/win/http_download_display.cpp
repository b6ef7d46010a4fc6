// The dialog as the worker's front end. Each display operation builds one finished text or
// one number for one control and queues it; the dialog's thread applies the queue in order
// (OnDisplayUpdate). The worker thus never waits for a repaint on the dialog's thread.
#include "http_download_dlg.h"

#include "progress_text.h"

#include <utility>

void CHttpDownloadDlg::ShowStatusText(const std::string& text)
{
    QueueUpdate(DisplayUpdate::StatusText, text);
}

void CHttpDownloadDlg::SetBarRange(std::uint16_t top)
{
    QueueUpdate(DisplayUpdate::BarRange, std::string(), top);
}

void CHttpDownloadDlg::PlayAnimation()
{
    QueueUpdate(DisplayUpdate::PlayClip, std::string());
}

HWND CHttpDownloadDlg::CredentialsOwner()
{
    return Window();
}

// m_finished is read by the dialog's thread only once the posted report has arrived.
void CHttpDownloadDlg::TransferFinished(const CallOutcome& outcome)
{
    m_finished = outcome;
    ::PostMessageA(Window(), WM_TRANSFER_FINISHED, 0, 0);
}

void CHttpDownloadDlg::SetBarPosition(std::uint16_t position)
{
    QueueUpdate(DisplayUpdate::BarPosition, std::string(), position);
}

void CHttpDownloadDlg::ShowPercentCaption(int percent)
{
    QueueUpdate(DisplayUpdate::Caption, FormatPercentCaption(m_texts, percent, CaptionProduct()));
}

void CHttpDownloadDlg::ShowTransferRate(double rate)
{
    QueueUpdate(DisplayUpdate::RateText, FormatRateText(m_texts, rate));
}

void CHttpDownloadDlg::ShowTimeLeft(std::uint32_t secondsLeft, std::uint64_t bytesRead, std::uint64_t fileSize)
{
    QueueUpdate(DisplayUpdate::TimeLeftText, FormatTimeLeftText(m_texts, secondsLeft, bytesRead, fileSize));
}

// One wake-up message per batch: only the change that finds the queue empty posts one, and
// the dialog takes the whole queue when it arrives.
void CHttpDownloadDlg::QueueUpdate(DisplayUpdate::Kind kind, std::string text, std::uint16_t number)
{
    bool wake = false;
    {
        CCriticalSectionLock lock(m_updatesLock);
        wake = m_updates.empty();
        m_updates.push_back(DisplayUpdate{kind, std::move(text), number});
    }
    if (wake) {
        ::PostMessageA(Window(), WM_DISPLAY_UPDATE, 0, 0);
    }
}

void CHttpDownloadDlg::OnDisplayUpdate()
{
    std::vector<DisplayUpdate> updates;
    {
        CCriticalSectionLock lock(m_updatesLock);
        updates.swap(m_updates);
    }
    for (const DisplayUpdate& update : updates) {
        Apply(update);
    }
}

void CHttpDownloadDlg::Apply(const DisplayUpdate& update)
{
    switch (update.kind) {
    case DisplayUpdate::StatusText:
        if (!m_aborting) {
            m_statusLabel.SetText(update.text);
        }
        break;
    case DisplayUpdate::Caption:
        SetWindowText(update.text);
        break;
    case DisplayUpdate::RateText:
        m_rateLabel.SetText(update.text);
        break;
    case DisplayUpdate::TimeLeftText:
        m_timeLeftLabel.SetText(update.text);
        break;
    case DisplayUpdate::BarRange:
        m_progressBar.SetRange(update.number);
        break;
    case DisplayUpdate::BarPosition:
        m_progressBar.SetPos(update.number);
        break;
    case DisplayUpdate::PlayClip:
        m_animateCtrl.Play(-1, 0, 0xFFFF);
        break;
    }
}

// The dialog as the worker's front end: each display operation puts one finished text or
// one number into one control. Called from the worker, they return once the dialog's
// thread has applied the change.
#include "http_download_dlg.h"

#include "progress_bar.h"
#include "progress_text.h"

void CHttpDownloadDlg::ShowStatusText(const std::string& text)
{
    m_statusLabel.SetText(text);
}

void CHttpDownloadDlg::SetBarRange(std::uint64_t fileSize)
{
    m_progressBar.SetRange(ProgressBarTop(fileSize));
}

void CHttpDownloadDlg::PlayAnimation()
{
    m_animateCtrl.Play(-1, 0, 0xFFFF);
}

HWND CHttpDownloadDlg::CredentialsOwner()
{
    return Window();
}

// m_errorText is read by the dialog's thread only once the posted report has arrived.
void CHttpDownloadDlg::TransferFinished(bool failed, const std::string& errorText)
{
    m_errorText = errorText;
    ::PostMessageA(Window(), WM_TRANSFER_FINISHED, failed ? 1 : 0, 0);
}

void CHttpDownloadDlg::SetBarPosition(std::uint16_t position)
{
    m_progressBar.SetPos(position);
}

void CHttpDownloadDlg::ShowPercentCaption(int percent)
{
    SetWindowText(FormatPercentCaption(m_texts, percent));
}

void CHttpDownloadDlg::ShowTransferRate(double rate)
{
    m_rateLabel.SetText(FormatRateText(m_texts, rate));
}

void CHttpDownloadDlg::ShowTimeLeft(std::uint32_t secondsLeft, std::uint64_t bytesRead, std::uint64_t fileSize)
{
    m_timeLeftLabel.SetText(FormatTimeLeftText(m_texts, secondsLeft, bytesRead, fileSize));
}

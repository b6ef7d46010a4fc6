// The progress display's thin operations: each puts one finished text or one number into
// one control of the dialog. Called from the worker, they return once the dialog's thread
// has applied the change.
#include "http_download_dlg.h"

#include "message_format.h"
#include "progress_bar.h"
#include "progress_text.h"
#include "resource_text_source.h"

void CHttpDownloadDlg::ShowStatusText(const std::string& text)
{
    m_statusLabel.SetText(text);
}

void CHttpDownloadDlg::ShowStatusMessage(UINT id)
{
    ShowStatusText(LoadText(id));
}

void CHttpDownloadDlg::ShowStatusMessage(UINT id, const std::string& argument)
{
    ShowStatusText(FormatMessageText(LoadText(id), argument));
}

void CHttpDownloadDlg::SetBarRange(std::uint64_t fileSize)
{
    m_progressBar.SetRange(ProgressBarTop(fileSize));
}

void CHttpDownloadDlg::SetBarPosition(std::uint16_t position)
{
    m_progressBar.SetPos(position);
}

void CHttpDownloadDlg::ShowPercentCaption(int percent)
{
    SetWindowText(FormatPercentCaption(CResourceTextSource(App().ResourceInstance()), percent));
}

void CHttpDownloadDlg::ShowTransferRate(double rate)
{
    m_rateLabel.SetText(FormatRateText(CResourceTextSource(App().ResourceInstance()), rate));
}

void CHttpDownloadDlg::ShowTimeLeft(std::uint32_t secondsLeft, std::uint64_t bytesRead, std::uint64_t fileSize)
{
    m_timeLeftLabel.SetText(
        FormatTimeLeftText(CResourceTextSource(App().ResourceInstance()), secondsLeft, bytesRead, fileSize));
}

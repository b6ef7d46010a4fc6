// The download dialog's start-up, its Cancel and close handling, the end report and the
// tear-down.
#include "http_download_dlg.h"

#include "decimal_number.h"
#include "message_format.h"
#include "resource_ids.h"
#include "string_ids.h"
#include "url_split.h"

#include <commctrl.h>

#include <cstdio>

#ifndef IH_VENDOR_ADDRESS
#error "IH_VENDOR_ADDRESS must name the vendor's web address"
#endif

namespace {

// The fixed source line of control 1002.
const char kBannerText[] = "Downloading Corvane components from " IH_VENDOR_ADDRESS;

} // namespace

CHttpDownloadDlg::CHttpDownloadDlg(const CWinApp& app, const TransferOptions& options)
    : CDialog(app, IDD_FILE_DOWNLOAD, ICC_ANIMATE_CLASS | ICC_PROGRESS_CLASS),
      m_texts(app.ResourceInstance()),
      m_worker(*this, m_texts, app.Title(), options)
{
    // Until the end says otherwise: a run that never reaches one was stopped.
    m_outcomeText = m_texts.LoadText(IDS_CANCELLED);
}

// The worker has ended and closed its handles already (OnDialogDestroy); an output file
// that it left open is closed with it and stays on disk.
CHttpDownloadDlg::~CHttpDownloadDlg() = default;

INT_PTR CHttpDownloadDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        return OnCloseRequest() ? TRUE : FALSE;
    case WM_DESTROY:
        OnDialogDestroy();
        return FALSE;
    case WM_TRANSFER_FINISHED:
        return MessageResult(OnTransferFinished(wParam, lParam));
    case WM_DISPLAY_UPDATE:
        OnDisplayUpdate();
        return TRUE;
    default:
        return CDialog::HandleMessage(message, wParam, lParam);
    }
}

void CHttpDownloadDlg::BindControls()
{
    BindControl(IDC_STATUS, m_statusLabel);
    BindControl(IDC_RATE, m_rateLabel);
    BindControl(IDC_TIME_LEFT, m_timeLeftLabel);
    BindControl(IDC_PROGRESS, m_progressBar);
    BindControl(IDC_BANNER, m_bannerLabel);
    BindControl(IDC_ANIMATE, m_animateCtrl);
}

BOOL CHttpDownloadDlg::OnDialogStart()
{
    CDialog::OnDialogStart();

    // Shows the clip's first frame; it plays once the worker has connected.
    m_animateCtrl.Open(IDR_DOWNLOAD_CLIP);

    // A URL without a scheme is taken as an http one.
    UrlParts parts;
    if (!SplitDownloadUrl(m_url, parts)) {
        m_outcomeText = m_texts.LoadText(IDS_BAD_URL);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_worker.SetTarget(m_url, parts);

    if (!m_worker.CreateOutputFile(m_destPath)) {
        std::string error = DecimalText(::GetLastError());
        m_outcomeText = FormatMessageText(m_texts.LoadText(IDS_FILE_OPEN_ERROR), error);
        App().ShowMessageBox(m_outcomeText, MB_OK, Window());
        EndDialog(IDCANCEL);
        return TRUE;
    }

    m_bannerLabel.SetText(kBannerText);

    if (!m_worker.Start()) {
        // The empty output file stays; the worker closes it when the dialog object goes.
        m_outcomeText = FormatMessageText(m_texts.LoadText(IDS_DOWNLOAD_ERROR), DecimalText(::GetLastError()));
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // The worker's changes arrive as posted messages: without this, a quick download could
    // end before the queue was ever empty, and so before the dialog was ever shown.
    Show();
    return TRUE;
}

// A Cancel never ends the dialog: the worker may still need the dialog's thread for its
// display calls. It only asks the worker to stop; the end report ends the dialog.
void CHttpDownloadDlg::OnCancelRequest()
{
    m_worker.Abort();
    EnableChild(IDCANCEL, false);
    // What the worker showed before stays before "Aborting transfer".
    OnDisplayUpdate();
    m_statusLabel.SetText(m_texts.LoadText(IDS_ABORTING));
}

bool CHttpDownloadDlg::OnCloseRequest()
{
    if (m_closeAllowed) {
        return false;
    }
    OnCancelRequest();
    return true;
}

// The dialog ends after the worker's end report (its last action) or before the worker
// exists, so this wait covers no more than the worker's return. Only the host's WM_QUIT,
// which ends the system's modal loop, destroys the dialog while the worker runs: the
// download then stops as on Cancel, and nothing of it stays on disk.
void CHttpDownloadDlg::OnDialogDestroy()
{
    const bool stoppedBySystem = !m_closeAllowed && m_worker.Started();
    if (stoppedBySystem) {
        m_worker.Abort();
    }
    m_worker.WaitForEnd();
    m_worker.CloseHandles();
    if (stoppedBySystem) {
        m_worker.DiscardOutput();
    }
}

LRESULT CHttpDownloadDlg::OnTransferFinished(WPARAM wParam, LPARAM /*lParam*/)
{
    m_closeAllowed = true;
    // Every change the worker made before its end report shows before the dialog ends.
    OnDisplayUpdate();
    m_animateCtrl.Stop();

    INT_PTR endCode = IDOK;
    if (m_worker.AbortRequested()) {
        // The user asked to stop: whatever the worker met afterwards is not shown.
        endCode = IDCANCEL;
    } else if (wParam != 0) {
        m_outcomeText = m_errorText;
        App().ShowMessageBox(m_errorText, MB_OK, Window());
        endCode = IDCANCEL;
    } else {
        m_outcomeText.clear();
    }
    EndDialog(endCode);
    return 0;
}

// A handler that could not finish leaves the dialog in a state nobody can vouch for: the
// download stops as on Cancel (the end report then ends the dialog), and a failure in or
// after the end report ends the dialog at once. Either way the result is 1.
void CHttpDownloadDlg::OnHandlerFailure(UINT message) noexcept
{
    if (message == WM_INITDIALOG || m_closeAllowed) {
        EndDialog(IDCANCEL);
        return;
    }
    m_worker.Abort();
}

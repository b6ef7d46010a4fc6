// The download dialog's start-up, its Cancel and close handling, the end report and the
// tear-down, and the three operations that the worker calls on the dialog.
#include "http_download_dlg.h"

#include "message_format.h"
#include "resource_ids.h"
#include "resource_text_source.h"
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

// An error code as the message texts show it: signed decimal.
std::string DecimalText(DWORD code)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(code));
    return text;
}

// No callback may arrive on a handle that is going away, so it is unregistered first.
void CloseInternetHandle(CInternetHandle& handle)
{
    if (handle) {
        ::InternetSetStatusCallbackA(handle.get(), nullptr);
        handle.reset();
    }
}

} // namespace

CHttpDownloadDlg::CHttpDownloadDlg(const CWinApp& app, HWND parent)
    : CDialog(app, IDD_FILE_DOWNLOAD, ICC_ANIMATE_CLASS | ICC_PROGRESS_CLASS, parent)
{
}

// The handles and the worker are gone already (OnDialogDestroy); an output file that the
// worker left open is closed here by m_file and stays on disk.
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

    UrlParts parts;
    bool split = SplitUrl(m_url, parts);
    if (!split) {
        // A URL without a scheme is taken as an http one.
        m_url = "http://" + m_url;
        split = SplitUrl(m_url, parts);
    }
    m_serviceType = parts.serviceType;
    m_server = parts.server;
    m_object = parts.object;
    m_port = parts.port;
    if (!split) {
        EndDialog(IDCANCEL);
        return TRUE;
    }

    if (!m_file.OpenForWriting(m_destPath)) {
        std::string error = DecimalText(::GetLastError());
        App().ShowMessageBox(FormatMessageText(LoadText(IDS_FILE_OPEN_ERROR), error), MB_OK, Window());
        EndDialog(IDCANCEL);
        return TRUE;
    }

    m_bannerLabel.SetText(kBannerText);

    m_worker = CWinThread::CreateSuspended(TransferThreadProc, this);
    if (!m_worker) {
        // The empty output file stays; m_file closes it when the dialog object goes.
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_worker->Resume();
    return TRUE;
}

// A Cancel never ends the dialog: the worker may still need the dialog's thread for its
// display calls. It only asks the worker to stop; the end report ends the dialog.
void CHttpDownloadDlg::OnCancelRequest()
{
    m_abort.store(true);
    EnableChild(IDCANCEL, false);
    ShowStatusMessage(IDS_ABORTING);
}

bool CHttpDownloadDlg::OnCloseRequest()
{
    if (m_closeAllowed) {
        return false;
    }
    OnCancelRequest();
    return true;
}

// The dialog ends only after the worker's end report (its last action) or before the
// worker exists, so this wait covers no more than the worker's return.
void CHttpDownloadDlg::OnDialogDestroy()
{
    if (m_worker) {
        m_worker->WaitForEnd();
        m_worker.reset();
    }
    CloseInternetHandle(m_request);
    CloseInternetHandle(m_connection);
    CloseInternetHandle(m_session);
}

LRESULT CHttpDownloadDlg::OnTransferFinished(WPARAM wParam, LPARAM /*lParam*/)
{
    m_closeAllowed = true;
    m_animateCtrl.Stop();

    INT_PTR endCode = IDOK;
    if (m_abort.load()) {
        // The user asked to stop: whatever the worker met afterwards is not shown.
        endCode = IDCANCEL;
    } else if (wParam != 0) {
        App().ShowMessageBox(m_errorText, MB_OK, Window());
        endCode = IDCANCEL;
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
    m_abort.store(true);
}

void CHttpDownloadDlg::PlayAnimation()
{
    m_animateCtrl.Play(-1, 0, 0xFFFF);
}

void CHttpDownloadDlg::EndWithError(UINT messageId, DWORD errorCode)
{
    if (errorCode == 0) {
        errorCode = ::GetLastError();
    }
    m_errorText = FormatMessageText(LoadText(messageId), DecimalText(errorCode));
    m_file.Close();
    ::DeleteFileA(m_destPath.c_str());
    PostTransferFinished(1);
}

// The output file stays open, and on disk, until the dialog object goes.
void CHttpDownloadDlg::EndWithMessage(UINT messageId)
{
    m_errorText = LoadText(messageId);
    PostTransferFinished(1);
}

void CHttpDownloadDlg::PostTransferFinished(WPARAM wParam)
{
    ::PostMessageA(Window(), WM_TRANSFER_FINISHED, wParam, 0);
}

std::string CHttpDownloadDlg::LoadText(UINT id) const
{
    return CResourceTextSource(App().ResourceInstance()).LoadText(id);
}

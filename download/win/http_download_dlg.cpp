// The download dialog's start-up, its Cancel and close handling, the end report and the
// tear-down.
#include "http_download_dlg.h"

#include "message_format.h"
#include "progress_text.h"
#include "resource_ids.h"
#include "string_ids.h"
#include "text_encoding.h"
#include "url_split.h"

#include <commctrl.h>


#ifndef IH_VENDOR_ADDRESS
#error "IH_VENDOR_ADDRESS must name the vendor's web address"
#endif

namespace {

// The fixed source line of control 1002.
const char kBannerText[] = "Downloading Corvane components from " IH_VENDOR_ADDRESS;

} // namespace

CHttpDownloadDlg::CHttpDownloadDlg(const CWinApp& app, const DownloadOptions& options, const DownloadWords& words)
    : CTextFittedDialog(app, IDD_FILE_DOWNLOAD, ICC_ANIMATE_CLASS | ICC_PROGRESS_CLASS),
      m_resourceTexts(app.ResourceInstance()),
      m_options(options),
      m_words(words),
      m_texts(words.texts != nullptr ? *words.texts : m_resourceTexts),
      m_worker(*this, static_cast<CTransferDisplay*>(this), m_texts, words.agent, options)
{
    // Until the end says otherwise: a run that never reaches one was stopped.
    m_outcome = CallOutcome{CancelledOutcome(), m_texts.LoadText(IDS_CANCELLED), {}};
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
        return MessageResult(OnTransferFinished());
    case WM_DISPLAY_UPDATE:
        OnDisplayUpdate();
        return TRUE;
    default:
        return CTextFittedDialog::HandleMessage(message, wParam, lParam);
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
    BindControl(IDCANCEL, m_cancelButton);
    AttachFixedLabels(m_timeLeftCaption, m_rateCaption);
}

BOOL CHttpDownloadDlg::OnDialogStart()
{
    CTextFittedDialog::OnDialogStart();

    // Shows the clip's first frame; it plays once the worker has connected.
    m_animateCtrl.Open(IDR_DOWNLOAD_CLIP);
    // The template holds the English words already.
    if (m_words.texts != nullptr || !m_options.title.empty()) {
        ApplyWords();
    }
    // Every fixed text is in place: the dialog grows where one would be cut, and then
    // stands where it is to open (an owner's front end centres it on the owner as it
    // activates). Done before the worker starts, so that the dialog shows as it begins.
    FitToTexts();
    if (m_options.extended && ::GetWindow(Window(), GW_OWNER) == nullptr) {
        CentreOnWorkArea();
    }

    // A URL without a scheme is taken as an http one. The empty output file of a worker
    // that could not start stays; the worker closes it when the dialog object goes.
    std::string launchText;
    const Outcome launch =
        m_worker.Launch(m_url, m_destPath, launchText, [this] { m_bannerLabel.SetText(SourceLineText()); });
    if (launch.failure == TransferFailure::FileNotCreated) {
        ShowBox(launchText);
    }
    if (launch.ending != Ending::Completed) {
        m_outcome = CallOutcome{launch, launchText, {}};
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
    // What the worker showed before stays before "Aborting transfer"; from here on the
    // status line says why the dialog waits, whatever the worker still queues for it.
    OnDisplayUpdate();
    m_statusLabel.SetText(m_texts.LoadText(IDS_ABORTING));
    m_aborting = true;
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

LRESULT CHttpDownloadDlg::OnTransferFinished()
{
    m_closeAllowed = true;
    // Every change the worker made before its end report shows before the dialog ends.
    OnDisplayUpdate();
    m_animateCtrl.Stop();

    // The user asked to stop: whatever the worker met afterwards is not shown, and the
    // outcome stays Cancelled.
    if (!m_worker.AbortRequested()) {
        m_outcome = m_finished;
        if (m_outcome.ending == Ending::Failed) {
            ShowBox(m_outcome.boxText.empty() ? m_outcome.text : m_outcome.boxText);
        }
    }
    EndDialog(m_outcome.ending == Ending::Completed ? IDOK : IDCANCEL);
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

// The author's words replace the template's caption, labels and button text.
void CHttpDownloadDlg::ApplyWords()
{
    SetWindowText(DialogCaption());
    m_timeLeftCaption.SetText(m_texts.LoadText(IDS_TIME_LEFT_LABEL));
    m_rateCaption.SetText(m_texts.LoadText(IDS_RATE_LABEL));
    m_cancelButton.SetText(m_texts.LoadText(IDS_CANCEL_BUTTON));
}

std::string CHttpDownloadDlg::DialogCaption() const
{
    return m_options.title.empty() ? m_texts.LoadText(IDS_DIALOG_CAPTION) : m_options.title;
}

// The host as the request names it (the 8-bit URL: ASCII from the wide calls, the ANSI code
// page from the 8-bit ones).
std::string CHttpDownloadDlg::UrlHost() const
{
    std::string url = m_url;
    UrlParts parts;
    SplitDownloadUrl(url, parts);
    return Utf8FromAnsi(parts.server);
}

// The destination's file name: what the author's defaults say is downloaded.
std::string CHttpDownloadDlg::DestinationFileName() const
{
    const std::size_t separator = m_destPath.find_last_of(L"\\/");
    const std::wstring name = separator == std::wstring::npos ? m_destPath : m_destPath.substr(separator + 1);
    return Utf8FromWide(name.empty() ? m_destPath : name);
}

// The plain calls name the vendor's components at the vendor's address; the author's
// defaults name what is downloaded from the URL's own host.
std::string CHttpDownloadDlg::SourceLineText() const
{
    if (!m_options.extended) {
        return kBannerText;
    }
    const std::string& product = m_options.source.empty() ? m_words.sourceProduct : m_options.source;
    return FormatMessageText(m_texts.LoadText(IDS_SOURCE_LINE), product.empty() ? DestinationFileName() : product,
                             UrlHost());
}

std::string CHttpDownloadDlg::CaptionProduct() const
{
    if (!m_options.extended) {
        return kCaptionProductName;
    }
    const std::string& product = m_options.source.empty() ? m_words.captionProduct : m_options.source;
    return product.empty() ? DestinationFileName() : product;
}

// The plain calls' boxes carry the application title; the author's the dialog's caption.
void CHttpDownloadDlg::ShowBox(const std::string& text) const
{
    if (m_options.noBox) {
        return;
    }
    if (!m_options.extended) {
        App().ShowMessageBox(text, MB_OK, Window());
    } else {
        ::MessageBoxW(Window(), WideFromUtf8(text).c_str(), WideFromUtf8(DialogCaption()).c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
    }
}

#include "dialog.h"

#include <commctrl.h>

CDialog::CDialog(const CWinApp& app, UINT templateId, DWORD controlClasses)
    : m_app(app), m_templateId(templateId), m_controlClasses(controlClasses)
{
}

INT_PTR CDialog::DoModal(HWND owner)
{
    if (m_controlClasses != 0) {
        INITCOMMONCONTROLSEX classes = {sizeof classes, m_controlClasses};
        ::InitCommonControlsEx(&classes);
    }
    // The template comes from the DLL, never from the host's executable. The owner is the
    // caller's to give: the plain exports give none, as the host's windows are not theirs
    // to disable.
    m_endRequested = false;
    const INT_PTR code = ::DialogBoxParamA(m_app.ResourceInstance(), MAKEINTRESOURCEA(m_templateId), owner,
                                           DialogProc, reinterpret_cast<LPARAM>(this));
    // Wine answers such an end as 1, the same as IDOK.
    return code == -1 || m_endRequested ? code : IDCANCEL;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<CDialog*>(lParam);
        dialog->m_window = window;
        ::SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
    } else {
        dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrA(window, DWLP_USER));
    }
    if (dialog == nullptr) {
        return FALSE; // messages before WM_INITDIALOG and after WM_NCDESTROY
    }
    INT_PTR handled = FALSE;
    // Nothing may unwind through the system's dialog frames: an exception there would end
    // the host's process through std::terminate.
    try {
        handled = dialog->HandleMessage(message, wParam, lParam);
    } catch (...) {
        dialog->OnHandlerFailure(message);
    }
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrA(window, DWLP_USER, 0);
        dialog->m_window = nullptr;
    }
    return handled;
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnDialogStart();
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            OnCancelRequest();
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

BOOL CDialog::OnDialogStart()
{
    BindControls();
    return TRUE;
}

void CDialog::OnCancelRequest()
{
    EndDialog(IDCANCEL);
}

void CDialog::OnHandlerFailure(UINT message) noexcept
{
    if (message == WM_INITDIALOG) {
        EndDialog(IDCANCEL);
    }
}

void CDialog::EndDialog(INT_PTR code)
{
    m_endRequested = true;
    ::EndDialog(m_window, code);
}

void CDialog::BindControl(int id, CControl& control) const
{
    control.Attach(::GetDlgItem(m_window, id));
}

void CDialog::EnableChild(int id, bool enable) const
{
    ::EnableWindow(::GetDlgItem(m_window, id), enable ? TRUE : FALSE);
}

void CDialog::Show() const
{
    ::ShowWindow(m_window, SW_SHOWNORMAL);
}

void CDialog::SetWindowText(const std::string& text) const
{
    ::SetWindowTextA(m_window, text.c_str());
}

INT_PTR CDialog::MessageResult(LRESULT result) const
{
    ::SetWindowLongPtrA(m_window, DWLP_MSGRESULT, result);
    return TRUE;
}

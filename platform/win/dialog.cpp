#include "dialog.h"

#include "text_encoding.h"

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
    // to disable. A wide dialog: the window and its controls take UTF-16 texts as they are.
    m_endRequested = false;
    const INT_PTR code = ::DialogBoxParamW(m_app.ResourceInstance(), MAKEINTRESOURCEW(m_templateId), owner,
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
        ::SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
    } else {
        dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(window, DWLP_USER));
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
        ::SetWindowLongPtrW(window, DWLP_USER, 0);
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
    ::SetWindowTextW(m_window, WideFromUtf8(text).c_str());
}

int CDialog::ClientWidth() const
{
    RECT client = {};
    ::GetClientRect(m_window, &client);
    return client.right;
}

void CDialog::SetClientWidth(int width) const
{
    RECT frame = {};
    ::GetWindowRect(m_window, &frame);
    const int grown = width - ClientWidth();
    ::SetWindowPos(m_window, nullptr, 0, 0, frame.right - frame.left + grown, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

// The screen less the task bar, on the window's monitor (the primary one when it is on
// none yet).
RECT WorkAreaOf(HWND window)
{
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    return monitor.rcWork;
}

} // namespace

int CDialog::WidestClientWidth() const
{
    RECT frame = {};
    ::GetWindowRect(m_window, &frame);
    const RECT work = WorkAreaOf(m_window);
    return work.right - work.left - (frame.right - frame.left - ClientWidth());
}

void CDialog::CentreOnWorkArea() const
{
    RECT frame = {};
    ::GetWindowRect(m_window, &frame);
    const RECT work = WorkAreaOf(m_window);
    const LONG width = frame.right - frame.left;
    const LONG height = frame.bottom - frame.top;
    // A window larger than the work area keeps its top-left corner inside it.
    const LONG left = work.left + (work.right - work.left - width > 0 ? (work.right - work.left - width) / 2 : 0);
    const LONG top = work.top + (work.bottom - work.top - height > 0 ? (work.bottom - work.top - height) / 2 : 0);
    ::SetWindowPos(m_window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

// Whether `font` has a glyph for every unit of `text`.
bool FontHasGlyphs(HWND window, HFONT font, const std::wstring& text)
{
    HDC dc = ::GetDC(window);
    if (dc == nullptr) {
        return true;
    }
    const HGDIOBJ previous = ::SelectObject(dc, font);
    // A glyph index is 16 bits, as a UTF-16 unit is.
    std::wstring glyphs(text.size(), L'\0');
    const DWORD found = ::GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()),
                                           reinterpret_cast<WORD*>(&glyphs[0]), GGI_MARK_NONEXISTING_GLYPHS);
    ::SelectObject(dc, previous);
    ::ReleaseDC(window, dc);
    return found == GDI_ERROR || glyphs.find(L'\xFFFF') == std::wstring::npos;
}

} // namespace

bool CDialog::UseFontThatShows(const std::string& texts)
{
    const HFONT font = reinterpret_cast<HFONT>(::SendMessageW(m_window, WM_GETFONT, 0, 0));
    LOGFONTW shape = {};
    if (texts.empty() || font == nullptr || FontHasGlyphs(m_window, font, WideFromUtf8(texts)) ||
        ::GetObjectW(font, sizeof shape, &shape) == 0) {
        return false;
    }
    // "MS Shell Dlg" is the system's dialog face, a TrueType one with the system's font
    // linking behind it, where the template's names a bitmap face.
    ::lstrcpynW(shape.lfFaceName, L"MS Shell Dlg", LF_FACESIZE);
    shape.lfCharSet = DEFAULT_CHARSET;
    m_font.reset(::CreateFontIndirectW(&shape));
    if (!m_font) {
        return false;
    }
    for (HWND child = ::GetWindow(m_window, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.get()), FALSE);
    }
    return true;
}

INT_PTR CDialog::MessageResult(LRESULT result) const
{
    ::SetWindowLongPtrW(m_window, DWLP_MSGRESULT, result);
    return TRUE;
}

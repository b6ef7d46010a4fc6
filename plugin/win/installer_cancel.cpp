#include "installer_cancel.h"

namespace {

const wchar_t kCancelEventProperty[] = L"installhelper.cancel";
const wchar_t kOldProcedureProperty[] = L"installhelper.procedure";

WNDPROC OldProcedure(HWND window)
{
    return reinterpret_cast<WNDPROC>(::GetPropW(window, kOldProcedureProperty));
}

bool IsCancelRequest(UINT message, WPARAM wParam)
{
    return (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE;
}

// Asks the subclass, on the window's thread, to take itself out.
UINT RestoreMessage()
{
    return ::RegisterWindowMessageW(L"installhelper.restore");
}

} // namespace

CInstallerCancel::CInstallerCancel(HWND installer)
    : m_installer(installer), m_cancel(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    if (m_installer == nullptr || !m_cancel) {
        return;
    }
    m_button = ::GetDlgItem(m_installer, IDCANCEL);
    // A subclass of an earlier display that could not take itself out reads the same
    // property: it is not given a second procedure to pass its messages to.
    if (OldProcedure(m_installer) == nullptr && ::SetPropW(m_installer, kCancelEventProperty, m_cancel.get())) {
        // Allowed from another thread of the window's process. The wide call makes the
        // window's messages reach the subclass as UTF-16 in either installer; the
        // procedure it replaces is called through CallWindowProcW, which converts them back.
        const LONG_PTR old = ::GetWindowLongPtrW(m_installer, GWLP_WNDPROC);
        ::SetPropW(m_installer, kOldProcedureProperty, reinterpret_cast<HANDLE>(old));
        m_subclassed =
            ::SetWindowLongPtrW(m_installer, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OnInstallerMessage)) != 0;
    }
    if (m_subclassed && m_button != nullptr) {
        m_buttonWasEnabled = ::IsWindowEnabled(m_button) != FALSE;
        ::EnableWindow(m_button, TRUE);
    }
}

CInstallerCancel::~CInstallerCancel()
{
    if (m_button != nullptr && m_subclassed) {
        ::EnableWindow(m_button, m_buttonWasEnabled ? TRUE : FALSE);
    }
    if (!m_subclassed) {
        ::RemovePropW(m_installer, kCancelEventProperty);
        return;
    }
    // Undone on the window's own thread, between two of its messages: no message is
    // under way in the subclass as the event goes.
    if (::SendMessageW(m_installer, RestoreMessage(), 0, 0) == 0) {
        HMODULE pinned = nullptr;
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                             reinterpret_cast<LPCWSTR>(&OnInstallerMessage), &pinned);
    }
}

LRESULT CALLBACK CInstallerCancel::OnInstallerMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC old = OldProcedure(window);
    if (message == RestoreMessage()) {
        return Restore(window, old);
    }
    const HANDLE cancel = ::GetPropW(window, kCancelEventProperty);
    if (cancel != nullptr && IsCancelRequest(message, wParam)) {
        ::SetEvent(cancel);
        return 0;
    }
    return ::CallWindowProcW(old, window, message, wParam, lParam);
}

LRESULT CInstallerCancel::Restore(HWND window, WNDPROC old)
{
    // From here on a click is NSIS's again.
    ::RemovePropW(window, kCancelEventProperty);
    // Put back only where nobody has subclassed the window since: else the subclass stays
    // in the chain, passing every message on, and the module that holds it stays loaded.
    if (::GetWindowLongPtrW(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(OnInstallerMessage)) {
        return 0;
    }
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    ::RemovePropW(window, kOldProcedureProperty);
    return 1;
}

#include "owner_centring.h"

namespace {

// Marks a window that has been centred once: later activations (after a box it owns has
// closed, or after the user moved it) leave it where it is. The system drops the property
// with the window.
const char kCentredProperty[] = "installhelper.centred";

bool IsDialogWindow(HWND window)
{
    char className[16] = {};
    ::GetClassNameA(window, className, sizeof className);
    return lstrcmpA(className, "#32770") == 0;
}

void CentreOnOwner(HWND window)
{
    const HWND owner = ::GetWindow(window, GW_OWNER);
    if (owner == nullptr || !::IsWindowVisible(owner) || ::IsIconic(owner) || !IsDialogWindow(window) ||
        ::GetPropA(window, kCentredProperty) != nullptr) {
        return;
    }
    ::SetPropA(window, kCentredProperty, reinterpret_cast<HANDLE>(1));
    RECT ownerRect = {};
    RECT rect = {};
    ::GetWindowRect(owner, &ownerRect);
    ::GetWindowRect(window, &rect);
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    LONG left = ownerRect.left + (ownerRect.right - ownerRect.left - width) / 2;
    LONG top = ownerRect.top + (ownerRect.bottom - ownerRect.top - height) / 2;
    // Whole on the owner's monitor, even for a small owner near the edge.
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (::GetMonitorInfoA(::MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        left = left + width > work.right ? work.right - width : left;
        top = top + height > work.bottom ? work.bottom - height : top;
        left = left < work.left ? work.left : left;
        top = top < work.top ? work.top : top;
    }
    ::SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

COwnerCentring::COwnerCentring(HWND owner)
{
    if (owner != nullptr) {
        m_hook = ::SetWindowsHookExA(WH_CBT, OnThreadEvent, nullptr, ::GetCurrentThreadId());
    }
}

COwnerCentring::~COwnerCentring()
{
    if (m_hook != nullptr) {
        ::UnhookWindowsHookEx(m_hook);
    }
}

LRESULT CALLBACK COwnerCentring::OnThreadEvent(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        CentreOnOwner(reinterpret_cast<HWND>(wParam));
    }
    // The hook handle is ignored by the system here.
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

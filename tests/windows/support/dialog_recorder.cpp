#include "dialog_recorder.h"

#include "wide_text.h"
#include "window_watch.h"

#include <commctrl.h>

namespace {

// The recorder whose recording runs on this thread: the hook procedure has no parameter of
// its own.
thread_local CDialogRecorder* t_recorder = nullptr;

// The messages that change what the dialog shows, and its end. Everything else the
// thread's windows are sent passes the hook after this one test, so that a recording
// costs the call under it next to nothing.
bool MayChangeTheDisplay(UINT message)
{
    switch (message) {
    case WM_SETTEXT:
    case WM_SHOWWINDOW:
    case WM_ENABLE:
    case WM_DESTROY:
    case PBM_SETRANGE:
    case PBM_SETRANGE32:
    case PBM_SETPOS:
    case ACM_OPENA:
    case ACM_PLAY:
    case ACM_STOP:
        return true;
    default:
        return false;
    }
}

} // namespace

bool IsDownloadDialog(HWND window)
{
    // Message boxes have the class #32770 too; the progress bar tells the download dialog from
    // them.
    return window != nullptr && WindowClassName(window) == "#32770" && ::GetDlgItem(window, kProgressBar) != nullptr;
}

void CDialogRecorder::RecordDuring(const std::function<void()>& call)
{
    // Set before the hook is, and read only on this thread.
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    m_ticksPerMs = static_cast<double>(frequency.QuadPart) / 1000.0;
    ::QueryPerformanceCounter(&m_start);
    t_recorder = this;
    HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROC, OnMessage, nullptr, ::GetCurrentThreadId());
    call();
    if (hook != nullptr) {
        ::UnhookWindowsHookEx(hook);
    }
    t_recorder = nullptr;
}

std::vector<DisplayEvent> CDialogRecorder::Events() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events;
}

double CDialogRecorder::DestroyedAtMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_destroyedAtMs;
}

LRESULT CALLBACK CDialogRecorder::OnMessage(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && t_recorder != nullptr) {
        const CWPSTRUCT& message = *reinterpret_cast<const CWPSTRUCT*>(lParam);
        // The spy comes before the filter below, so it also gets messages that are never recorded.
        // Going to the root window makes a control's message count as the dialog's.
        if (t_recorder->m_spy && IsDownloadDialog(::GetAncestor(message.hwnd, GA_ROOT))) {
            t_recorder->m_spy(message.hwnd, message.message, message.wParam);
        }
        if (MayChangeTheDisplay(message.message)) {
            t_recorder->Record(message);
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

double CDialogRecorder::ElapsedMs() const
{
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - m_start.QuadPart) / m_ticksPerMs;
}

void CDialogRecorder::Record(const CWPSTRUCT& message)
{
    HWND root = ::GetAncestor(message.hwnd, GA_ROOT);
    if (!IsDownloadDialog(root)) {
        return;
    }
    const double atMs = ElapsedMs();
    if (message.message == WM_DESTROY) {
        if (message.hwnd == root) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_destroyedAtMs = atMs;
        }
        return;
    }
    const int control = message.hwnd == root ? kDialogCaption : ::GetDlgCtrlID(message.hwnd);
    // Control messages share numbers above WM_USER: the class says which control's they are.
    const std::string className = WindowClassName(message.hwnd);
    const bool bar = className == PROGRESS_CLASSA;
    const bool clip = className == ANIMATE_CLASSA;
    DisplayEvent event{DisplayEvent::Text, control, std::string(), 0, atMs};
    if (message.message == WM_SETTEXT) {
        // The message comes as it was sent: UTF-16 to a wide window, 8-bit to another.
        if (message.lParam == 0) {
            event.text.clear();
        } else if (::IsWindowUnicode(message.hwnd)) {
            event.text = Utf8FromWide(reinterpret_cast<const wchar_t*>(message.lParam));
        } else {
            event.text = Utf8FromWide(WideFromAnsi(reinterpret_cast<const char*>(message.lParam)));
        }
    } else if (bar && message.message == PBM_SETRANGE) {
        event.kind = DisplayEvent::BarRange;
        event.value = HIWORD(message.lParam);
    } else if (bar && message.message == PBM_SETRANGE32) {
        event.kind = DisplayEvent::BarRange;
        event.value = static_cast<long>(message.lParam);
    } else if (bar && message.message == PBM_SETPOS) {
        event.kind = DisplayEvent::BarPosition;
        event.value = static_cast<long>(message.wParam);
    } else if (clip && message.message == ACM_OPENA) {
        event.kind = DisplayEvent::ClipOpen;
        event.value = static_cast<long>(message.lParam);
    } else if (clip && message.message == ACM_PLAY) {
        event.kind = DisplayEvent::ClipPlay;
    } else if (clip && message.message == ACM_STOP) {
        event.kind = DisplayEvent::ClipStop;
    } else if (control == kDialogCaption && message.message == WM_SHOWWINDOW && message.wParam != 0) {
        event.kind = DisplayEvent::Shown;
    } else if (control == IDCANCEL && message.message == WM_ENABLE) {
        event.kind = DisplayEvent::CancelEnabled;
        event.value = message.wParam != 0 ? 1 : 0;
    } else {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back(event);
}

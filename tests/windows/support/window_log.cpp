#include "window_log.h"

namespace {

// The log whose hook runs on this thread: each log has a thread of its own.
thread_local CWindowLog* t_log = nullptr;

// A window's text without sending it a message, which a window of a thread that does not
// answer would never reply to.
std::string TextOf(HWND window)
{
    wchar_t text[512] = {};
    const int length = ::InternalGetWindowText(window, text, 512);
    char utf8[1536] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, text, length, utf8, sizeof utf8 - 1, nullptr, nullptr);
    return utf8;
}

} // namespace

std::string DescribeWindows(const std::vector<SeenWindow>& windows)
{
    std::string text;
    for (const SeenWindow& seen : windows) {
        text += (text.empty() ? "" : ", ") + (seen.className.empty() ? "(gone)" : seen.className) + " \"" +
                seen.text + "\"" + (seen.topLevel ? " top-level" : "");
    }
    return text.empty() ? "none" : text;
}

CWindowLog::CWindowLog(DWORD processId) : m_processId(processId)
{
    HANDLE ready = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_thread = std::thread([this, ready] { Run(ready); });
    ::WaitForSingleObject(ready, INFINITE);
    ::CloseHandle(ready);
}

CWindowLog::~CWindowLog()
{
    Stop();
}

std::vector<SeenWindow> CWindowLog::Stop()
{
    if (m_thread.joinable()) {
        ::PostThreadMessageA(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_windows;
}

void CWindowLog::Run(HANDLE ready)
{
    t_log = this;
    MSG message;
    // The thread's message queue must exist before Stop can post to it.
    ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    m_threadId = ::GetCurrentThreadId();
    HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, nullptr, OnEvent, m_processId, 0,
                                           WINEVENT_OUTOFCONTEXT);
    m_watching = hook != nullptr;
    ::SetEvent(ready);
    if (hook == nullptr) {
        return;
    }
    // Events reach this thread as messages, in order: those reported before Stop posted
    // WM_QUIT are all handled by the time GetMessage sees it, and the queue is emptied
    // once more for good measure.
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
        ::DispatchMessageA(&message);
    }
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::DispatchMessageA(&message);
    }
    ::UnhookWinEvent(hook);
}

void CALLBACK CWindowLog::OnEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD)
{
    if (t_log != nullptr && event == EVENT_OBJECT_CREATE && window != nullptr && object == OBJID_WINDOW &&
        child == CHILDID_SELF) {
        t_log->Note(window);
    }
}

void CWindowLog::Note(HWND window)
{
    SeenWindow seen;
    seen.window = window;
    char name[256] = {};
    if (::GetClassNameA(window, name, sizeof name) > 0) {
        seen.className = name;
    }
    seen.text = TextOf(window);
    seen.topLevel = ::GetAncestor(window, GA_PARENT) == ::GetDesktopWindow();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_windows.push_back(seen);
}

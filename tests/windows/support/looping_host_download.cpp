/*
 * Runs one blocking download call on a thread of its own and passes what happened back to the
 * test's thread. The constructor starts the thread and waits for its id; a quit then reaches it
 * either as a posted thread message or through a flag that the timer procedure polls. The outcome
 * is stored under the mutex before the finished flag is set, so results read earlier are only the
 * initial values.
 */
#include "looping_host_download.h"

#include <gtest/gtest.h>

namespace {

// The host thread's run: the timer procedure has no parameter of its own.
thread_local CLoopingHostDownload* t_host = nullptr;

const UINT kHostTimerMs = 20;

bool IsDownloadDialog(HWND window)
{
    // The download dialog is the one with the progress bar (control 1003).
    return window != nullptr && WindowClassName(window) == "#32770" && ::GetDlgItem(window, 1003) != nullptr;
}

} // namespace

CLoopingHostDownload::CLoopingHostDownload(const std::string& url, const std::string& destPath)
{
    if (!m_dll.Loaded()) {
        ADD_FAILURE() << "installhelper.dll cannot be loaded: error " << ::GetLastError();
        // No thread will run, so this releases a test that waits for Finished(); the result stays
        // -1.
        m_finished.store(true);
        return;
    }
    m_host = std::thread([this, url, destPath] { RunHostThread(url, destPath); });
    // The thread's id is known, and its queue exists, before anyone posts to it.
    while (m_hostThreadId.load() == 0) {
        ::Sleep(1);
    }
}

CLoopingHostDownload::~CLoopingHostDownload()
{
    if (m_host.joinable()) {
        m_host.join();
    }
}

void CLoopingHostDownload::RunHostThread(const std::string& url, const std::string& destPath)
{
    t_host = this;
    MSG message;
    ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE); // creates the queue
    // A timer without a window is served only when a message loop on this thread dispatches it,
    // here one running inside the download call.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, kHostTimerMs, OnHostTimer);
    m_hostThreadId.store(::GetCurrentThreadId());

    const int result = m_dll.GetFileFromURL()(url.c_str(), destPath.c_str());

    ::KillTimer(nullptr, timer);
    // Must come straight after the call, before anything else on this thread could take a waiting
    // WM_QUIT.
    const bool quit = ::PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_result = result;
        m_quitAfterReturn = quit;
        m_quitCodeAfterReturn = quit ? message.wParam : 0;
    }
    t_host = nullptr;
    m_finished.store(true);
}

void CALLBACK CLoopingHostDownload::OnHostTimer(HWND, UINT, UINT_PTR, DWORD)
{
    // The exchange clears the request as it reads it, so one request posts one quit, not one per
    // tick.
    if (t_host != nullptr && t_host->m_quitRequested.exchange(false)) {
        ::PostQuitMessage(static_cast<int>(t_host->m_quitCode.load()));
    }
}

bool CLoopingHostDownload::PostQuitFromOtherThread(WPARAM exitCode)
{
    return ::PostThreadMessageA(m_hostThreadId.load(), WM_QUIT, exitCode, 0) != FALSE;
}

void CLoopingHostDownload::PostQuitFromHostTimer(WPARAM exitCode)
{
    // The code goes in before the flag, because the timer may act as soon as it sees the flag.
    m_quitCode.store(exitCode);
    m_quitRequested.store(true);
}

int CLoopingHostDownload::Result() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_result;
}

bool CLoopingHostDownload::QuitAfterReturn() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_quitAfterReturn;
}

WPARAM CLoopingHostDownload::QuitCodeAfterReturn() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_quitCodeAfterReturn;
}

HWND CLoopingHostDownload::Dialog() const
{
    for (HWND window : TopLevelWindowsOf(::GetCurrentProcessId())) {
        if (IsDownloadDialog(window)) {
            return window;
        }
    }
    return nullptr;
}

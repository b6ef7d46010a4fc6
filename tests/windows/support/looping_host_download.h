// One call of GetFileFromURL on a host thread that behaves like an installer's UI thread:
// WM_QUIT can reach it during the call, either posted by another thread or posted by the
// host thread itself from a timer, and what the thread finds in its queue after the call
// has returned is recorded. Message boxes are recorded and answered OK.
#ifndef INSTALLHELPER_TESTS_LOOPING_HOST_DOWNLOAD_H
#define INSTALLHELPER_TESTS_LOOPING_HOST_DOWNLOAD_H

#include "loaded_dll.h"
#include "window_watch.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CLoopingHostDownload {
public:
    CLoopingHostDownload(const std::string& url, const std::string& destPath);
    // Joins the host thread: only call it (by letting the object go) once Finished().
    ~CLoopingHostDownload();
    CLoopingHostDownload(const CLoopingHostDownload&) = delete;
    CLoopingHostDownload& operator=(const CLoopingHostDownload&) = delete;

    // WM_QUIT with `exitCode`, posted to the host thread from the calling thread.
    bool PostQuitFromOtherThread(WPARAM exitCode);
    // WM_QUIT with `exitCode`, posted by the host thread itself: a timer of the host
    // thread, served by whatever message loop runs there, calls PostQuitMessage.
    void PostQuitFromHostTimer(WPARAM exitCode);

    bool Finished() const { return m_finished.load(); }
    int Result() const;
    // After Finished(): whether WM_QUIT was waiting in the host thread's queue once the
    // call had returned, and with which exit code.
    bool QuitAfterReturn() const;
    WPARAM QuitCodeAfterReturn() const;

    // The download dialog of this process while it is shown, else null.
    HWND Dialog() const;
    std::vector<CapturedMessageBox> Boxes() const { return m_boxes.Boxes(); }

private:
    static void CALLBACK OnHostTimer(HWND window, UINT message, UINT_PTR id, DWORD time);
    void RunHostThread(const std::string& url, const std::string& destPath);

    CLoadedDll m_dll;
    CMessageBoxWatcher m_boxes;
    std::atomic<DWORD> m_hostThreadId{0};
    std::atomic<bool> m_quitRequested{false};
    std::atomic<WPARAM> m_quitCode{0};
    std::atomic<bool> m_finished{false};
    mutable std::mutex m_mutex;
    int m_result = -1;
    bool m_quitAfterReturn = false;
    WPARAM m_quitCodeAfterReturn = 0;
    std::thread m_host;
};

#endif

// One download call (GetFileFromURL, or any of its twins) on a host thread of the test
// process, and what a person at the screen would see and do meanwhile: the download dialog's
// controls, its message boxes (recorded and answered OK), the Cancel button, the close box
// and the credentials dialog. Every change that reaches the dialog's controls is recorded
// in order, by the dialog recorder on the host thread. The host thread has a message queue
// of its own, as an installer's UI thread does: WM_QUIT can reach it during the call, and
// what it finds in its queue after the call is recorded.
#ifndef INSTALLHELPER_TESTS_DOWNLOAD_RUN_H
#define INSTALLHELPER_TESTS_DOWNLOAD_RUN_H

#include "dialog_recorder.h"
#include "loaded_dll.h"
#include "window_watch.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The call, made on the host thread with the loaded DLL; it answers the export's result.
using DownloadCallOn = std::function<int(const CLoadedDll& dll)>;

// How the host thread calls the DLL.
struct HostCall {
    // GetFileFromURLExA with these options instead of GetFileFromURL; the thread then reads
    // the call's error text (GetLastErrorTextW), as a host that logs it would.
    bool extended = false;
    std::string options;
    // The host thread runs a timer during the call, so that it can post itself WM_QUIT
    // (PostQuitFromHostThread).
    bool quitTimer = false;
};

class CDownloadRun {
public:
    CDownloadRun(const std::string& url, const std::string& destPath, DialogMessageSpy spy = nullptr);
    CDownloadRun(const std::string& url, const std::string& destPath, const HostCall& call,
                 DialogMessageSpy spy = nullptr);
    // Any call; quitTimer as in HostCall.
    explicit CDownloadRun(DownloadCallOn call, DialogMessageSpy spy = nullptr, bool quitTimer = false);
    // Waits for the call to return.
    ~CDownloadRun();
    CDownloadRun(const CDownloadRun&) = delete;
    CDownloadRun& operator=(const CDownloadRun&) = delete;

    // Waits for the call to return and answers its result.
    int Result();
    bool Finished() const;
    // After the call has returned: the thread's error text of the extended calls (empty
    // after a success).
    std::wstring ErrorText() const;

    std::vector<DisplayEvent> Events() const { return m_recorder.Events(); }
    // The texts put into one control (or the caption), in order.
    std::vector<std::string> TextsOf(int control) const;
    bool Saw(int control, const std::string& text) const;
    std::vector<CapturedMessageBox> Boxes() const { return m_boxes.Boxes(); }
    // Whether the dialog was ever shown.
    bool DialogShown() const;

    // Waits until the condition holds (checked every few milliseconds). A condition that
    // does not come true within a minute fails the test: the run is stuck.
    bool WaitUntil(const std::function<bool()>& condition, const std::string& what);
    bool WaitForText(int control, const std::string& text);

    // The download dialog while it is shown, else null.
    HWND Dialog() const;
    std::string ControlText(int control) const;
    bool CancelEnabled() const;

    // What a person does: click Cancel, click the close box, answer the credentials
    // dialog (which waits until it shows).
    void ClickCancel();
    // Cancels every dialog and box of the process until the call has returned: the way out
    // of a call that waits for a person where none should be asked.
    void DismissWindowsUntilFinished();
    void ClickCloseBox();
    bool AnswerCredentials(const std::string& user, const std::string& password);
    bool DeclineCredentials();

    // WM_QUIT with exitCode for the host thread: posted from the calling thread, or by the
    // host thread itself (PostQuitMessage from the timer of HostCall::quitTimer, served by
    // whatever message loop runs there).
    bool PostQuitFromOtherThread(WPARAM exitCode);
    void PostQuitFromHostThread(WPARAM exitCode);
    // After the call has returned: whether WM_QUIT was waiting in the host thread's queue,
    // and its exit code.
    bool QuitAfterReturn() const;
    WPARAM QuitCodeAfterReturn() const;

private:
    void RunHostThread(const DownloadCallOn& call, bool quitTimer);
    static void CALLBACK OnHostTimer(HWND window, UINT message, UINT_PTR id, DWORD time);
    HWND CredentialsDialog() const;

    CLoadedDll m_dll;
    CMessageBoxWatcher m_boxes;
    CDialogRecorder m_recorder;
    std::atomic<DWORD> m_hostThreadId{0};
    std::atomic<bool> m_quitRequested{false};
    std::atomic<WPARAM> m_quitCode{0};
    mutable std::mutex m_mutex;
    bool m_finished = false;
    int m_result = -1;
    std::wstring m_errorText;
    bool m_quitAfterReturn = false;
    WPARAM m_quitCodeAfterReturn = 0;
    std::thread m_host;
};

#endif

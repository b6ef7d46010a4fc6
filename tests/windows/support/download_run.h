// One download call (GetFileFromURL, or any of its twins) on a host thread of the test
// process, and what a person at
// the screen would see and do meanwhile: the download dialog's controls, its message
// boxes (recorded and answered OK), the Cancel button, the close box and the credentials
// dialog. Every change that reaches the dialog's controls is recorded in order, by the
// dialog recorder on the host thread.
#ifndef INSTALLHELPER_TESTS_DOWNLOAD_RUN_H
#define INSTALLHELPER_TESTS_DOWNLOAD_RUN_H

#include "dialog_recorder.h"
#include "loaded_dll.h"
#include "window_watch.h"

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The call, made on the host thread with the loaded DLL; it answers the export's result.
using DownloadCallOn = std::function<int(const CLoadedDll& dll)>;

class CDownloadRun {
public:
    // GetFileFromURL(url, destPath).
    CDownloadRun(const std::string& url, const std::string& destPath, DialogMessageSpy spy = nullptr);
    explicit CDownloadRun(DownloadCallOn call, DialogMessageSpy spy = nullptr);
    // Waits for the call to return.
    ~CDownloadRun();
    CDownloadRun(const CDownloadRun&) = delete;
    CDownloadRun& operator=(const CDownloadRun&) = delete;

    // Waits for the call to return and answers its result.
    int Result();
    bool Finished() const;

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

private:
    void RunHostThread(const DownloadCallOn& call);
    HWND CredentialsDialog() const;

    CLoadedDll m_dll;
    CMessageBoxWatcher m_boxes;
    CDialogRecorder m_recorder;
    mutable std::mutex m_mutex;
    bool m_finished = false;
    int m_result = -1;
    std::thread m_host;
};

#endif

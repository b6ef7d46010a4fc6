// One call of GetFileFromURL on a host thread of the test process, and what a person at
// the screen would see and do meanwhile: the download dialog's controls, its message
// boxes (recorded and answered OK), the Cancel button, the close box and the credentials
// dialog. Every change that reaches the dialog's controls is recorded in order, through a
// hook on the host thread that sees each message before the control does.
#ifndef INSTALLHELPER_TESTS_DOWNLOAD_RUN_H
#define INSTALLHELPER_TESTS_DOWNLOAD_RUN_H

#include "loaded_dll.h"
#include "window_watch.h"

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct DisplayEvent {
    enum Kind { Text, BarRange, BarPosition, ClipOpen, ClipPlay, ClipStop, Shown, CancelEnabled };
    Kind kind;
    int control;      // the control's id; 0 for the dialog window itself
    std::string text; // Text: the new text
    long value;       // BarRange: the top; BarPosition: the position; CancelEnabled: 0 or 1
};

// The dialog's controls, by id.
const int kDialogCaption = 0;
const int kAnimation = 1000;
const int kStatusLine = 1001;
const int kSourceLine = 1002;
const int kProgressBar = 1003;
const int kTimeLeft = 1004;
const int kRate = 1005;

// Sees every message that the download dialog or one of its controls is sent on the host
// thread, before the window itself does.
using DialogMessageSpy = std::function<void(HWND window, UINT message, WPARAM wParam)>;

class CDownloadRun {
public:
    CDownloadRun(const std::string& url, const std::string& destPath, DialogMessageSpy spy = nullptr);
    // Waits for the call to return.
    ~CDownloadRun();
    CDownloadRun(const CDownloadRun&) = delete;
    CDownloadRun& operator=(const CDownloadRun&) = delete;

    // Waits for the call to return and answers its result.
    int Result();
    bool Finished() const;

    std::vector<DisplayEvent> Events() const;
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
    void ClickCloseBox();
    bool AnswerCredentials(const std::string& user, const std::string& password);
    bool DeclineCredentials();

private:
    static LRESULT CALLBACK RecordMessage(int code, WPARAM wParam, LPARAM lParam);
    void Record(const CWPSTRUCT& message);
    void RunHostThread(const std::string& url, const std::string& destPath);
    HWND CredentialsDialog() const;

    CLoadedDll m_dll;
    DialogMessageSpy m_spy;
    CMessageBoxWatcher m_boxes;
    mutable std::mutex m_mutex;
    std::vector<DisplayEvent> m_events;
    bool m_finished = false;
    int m_result = -1;
    std::thread m_host;
};

#endif

// Records every change that reaches the "File Download" dialog's controls, in order, while
// a call runs on the calling thread: a WH_CALLWNDPROC hook on that thread sees each message
// sent to the dialog's windows before they do. The download tests and the download
// benchmark read the same record.
#ifndef INSTALLHELPER_TESTS_DIALOG_RECORDER_H
#define INSTALLHELPER_TESTS_DIALOG_RECORDER_H

#include "resource_ids.h"

#include <windows.h>

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The dialog's controls, by id; 0 stands for the dialog window itself (its caption).
const int kDialogCaption = 0;
const int kAnimation = IDC_ANIMATE;
const int kStatusLine = IDC_STATUS;
const int kSourceLine = IDC_BANNER;
const int kProgressBar = IDC_PROGRESS;
const int kTimeLeft = IDC_TIME_LEFT;
const int kRate = IDC_RATE;

// True for the download dialog: a dialog window with the progress bar.
bool IsDownloadDialog(HWND window);

struct DisplayEvent {
    enum Kind { Text, BarRange, BarPosition, ClipOpen, ClipPlay, ClipStop, Shown, CancelEnabled };
    Kind kind;
    int control;      // the control's id; kDialogCaption for the dialog window itself
    std::string text; // Text: the new text, in UTF-8
    long value;       // BarRange: the top; BarPosition: the position; ClipOpen: the clip's id;
                      // CancelEnabled: 0 or 1
    double atMs;      // milliseconds since the recording began
};

// Sees every message that the download dialog or one of its controls is sent on the
// recording thread, before the window itself does.
using DialogMessageSpy = std::function<void(HWND window, UINT message, WPARAM wParam)>;

class CDialogRecorder {
public:
    CDialogRecorder() = default;
    explicit CDialogRecorder(DialogMessageSpy spy) : m_spy(std::move(spy)) {}
    CDialogRecorder(const CDialogRecorder&) = delete;
    CDialogRecorder& operator=(const CDialogRecorder&) = delete;

    // Runs `call` on the calling thread with the hook in place, and adds what the dialog
    // was sent meanwhile to the record. Not nested: one recording per thread at a time.
    void RecordDuring(const std::function<void()>& call);

    // The record so far; safe to read from any thread while a recording runs.
    std::vector<DisplayEvent> Events() const;
    // When the dialog window was destroyed, in milliseconds since the recording began;
    // -1 while it has not been. Kept apart from the events, which are what the user saw.
    double DestroyedAtMs() const;

private:
    static LRESULT CALLBACK OnMessage(int code, WPARAM wParam, LPARAM lParam);
    void Record(const CWPSTRUCT& message);
    double ElapsedMs() const;

    DialogMessageSpy m_spy;
    mutable std::mutex m_mutex;
    std::vector<DisplayEvent> m_events;
    double m_destroyedAtMs = -1;
    LARGE_INTEGER m_start = {};
    double m_ticksPerMs = 1;
};

#endif

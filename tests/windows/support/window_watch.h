// Finds and drives the top-level windows that a process under test shows: message boxes
// are recorded (caption, text, icon) and dismissed, so that tests run without a person.
#ifndef INSTALLHELPER_TESTS_WINDOW_WATCH_H
#define INSTALLHELPER_TESTS_WINDOW_WATCH_H

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct CapturedMessageBox {
    // In UTF-8, as the box shows them (a wide box may show what no 8-bit text can).
    std::string caption;
    std::string text;
    bool hasIcon = false;
    bool hasOwner = false;
};

// Texts in UTF-8, read through the wide calls: what the window shows, whatever the code page.
std::string WindowText(HWND window);
std::string WindowClassName(HWND window);
std::string DialogItemText(HWND dialog, int id);

// True for a standard message box: a dialog with the message-text control and nothing
// but texts, an icon and buttons.
bool IsMessageBox(HWND window);
CapturedMessageBox DescribeMessageBox(HWND box);

// The visible top-level windows of one process.
std::vector<HWND> TopLevelWindowsOf(DWORD processId);

// Watches one process (this one by default) on a thread of its own: every message box
// that appears is recorded and answered with OK. Stops and joins on destruction.
class CMessageBoxWatcher {
public:
    // Called on the watching thread for each new box, before it is answered.
    using BoxSeen = std::function<void(const CapturedMessageBox&)>;

    explicit CMessageBoxWatcher(DWORD processId = ::GetCurrentProcessId(), BoxSeen onBox = nullptr);
    ~CMessageBoxWatcher();

    CMessageBoxWatcher(const CMessageBoxWatcher&) = delete;
    CMessageBoxWatcher& operator=(const CMessageBoxWatcher&) = delete;

    void WatchProcess(DWORD processId) { m_processId.store(processId); }
    std::vector<CapturedMessageBox> Boxes() const;

private:
    void Run();

    std::atomic<DWORD> m_processId;
    BoxSeen m_onBox;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<CapturedMessageBox> m_boxes;
    std::vector<HWND> m_answered;
    std::thread m_thread;
};

#endif

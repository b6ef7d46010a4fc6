// Every window that one process creates while it is watched, of any kind: top-level or
// child, shown or hidden, made by the program itself or by a system DLL on its behalf.
// The system tells a WinEvent hook (out of context, on a thread of the log's own) of each
// creation as it happens, so a window that lives only for a moment is seen too; nothing is
// inferred from what happens to be on the screen when someone looks. (Wine 8 reports
// creations to such a hook, within the process and across processes, but not showings:
// no window shows without having been created.)
#ifndef INSTALLHELPER_TESTS_WINDOW_LOG_H
#define INSTALLHELPER_TESTS_WINDOW_LOG_H

#include <windows.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SeenWindow {
    HWND window = nullptr;
    std::string className; // "" when the window was gone before it could be asked
    std::string text;      // its text when it was created
    bool topLevel = false;
};

// "CLASS "TEXT"" for each window, for failure reports.
std::string DescribeWindows(const std::vector<SeenWindow>& windows);

class CWindowLog {
public:
    // Starts watching `processId` (this process by default); returns once the hook is in
    // place, so that nothing the process does afterwards is missed.
    explicit CWindowLog(DWORD processId = ::GetCurrentProcessId());
    ~CWindowLog();
    CWindowLog(const CWindowLog&) = delete;
    CWindowLog& operator=(const CWindowLog&) = delete;

    // Whether the system accepted the hook; a log without it sees nothing.
    bool Watching() const { return m_watching; }

    // Stops watching once every event reported so far has been delivered, and answers
    // every window seen. Later calls answer the same.
    std::vector<SeenWindow> Stop();

private:
    static void CALLBACK OnEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child,
                                 DWORD thread, DWORD time);
    void Run(HANDLE ready);
    void Note(HWND window);

    DWORD m_processId;
    bool m_watching = false;
    DWORD m_threadId = 0;
    std::mutex m_mutex;
    std::vector<SeenWindow> m_windows;
    std::thread m_thread;
};

#endif

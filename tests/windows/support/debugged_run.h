// Runs a program under the system's debugging interface, to see what no look from outside
// can: whether a DLL of a given name was loaded and freed again before the process ended
// (the system reports each load and each free of a module to the debugger, but not the
// modules that go with the process's end), and whether the process died of an exception
// that nobody handled. The debugger's loop runs on a thread of its own; the caller's
// whileRunning drives the program's windows meanwhile, with calls that never wait for
// that process (PostMessage, SendMessageTimeout), since a process stopped at a debug event
// answers nothing until the loop lets it go on.
#ifndef INSTALLHELPER_TESTS_DEBUGGED_RUN_H
#define INSTALLHELPER_TESTS_DEBUGGED_RUN_H

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

struct DebuggedRun {
    bool started = false;
    DWORD exitCode = 0;
    bool crashed = false;         // an exception that nobody handled ended it
    DWORD crashCode = 0;
    bool moduleLoaded = false;    // the module named was loaded at some point
    bool moduleFreed = false;     // ... and freed before the process ended
    bool ended = false;           // within the limit; else it was terminated
};

// commandLine: the whole line, program first (quoted as needed); module: a file name such
// as L"installhelper_nsis.dll", matched case-insensitively at the end of each loaded path.
DebuggedRun RunDebugged(const std::wstring& commandLine, const std::wstring& module,
                        const std::function<void(DWORD processId)>& whileRunning, std::chrono::seconds limit);

#endif

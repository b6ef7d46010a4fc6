#include "debugged_run.h"

#include <atomic>
#include <cwctype>
#include <map>
#include <thread>
#include <vector>

namespace {

bool EndsWithName(const std::wstring& path, const std::wstring& name)
{
    if (path.size() < name.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        const wchar_t a = path[path.size() - name.size() + i];
        if (std::towlower(static_cast<std::wint_t>(a)) != std::towlower(static_cast<std::wint_t>(name[i]))) {
            return false;
        }
    }
    return true;
}

std::wstring PathOfFile(HANDLE file)
{
    std::vector<wchar_t> path(MAX_PATH * 4, L'\0');
    const DWORD length =
        file != nullptr ? ::GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), 0) : 0;
    return std::wstring(path.data(), length < path.size() ? length : 0);
}

// The debugger's loop: from the process's creation to its end.
void DebugLoop(std::wstring commandLine, const std::wstring& module, DebuggedRun& run, std::atomic<DWORD>& processId,
               std::atomic<bool>& done)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr,
                          &startup, &info)) {
        done = true;
        return;
    }
    run.started = true;
    ::CloseHandle(info.hThread);
    processId = info.dwProcessId;
    std::map<void*, bool> modules; // base -> whether it is the module asked about
    for (bool exited = false; !exited;) {
        DEBUG_EVENT event = {};
        if (!::WaitForDebugEvent(&event, 100)) {
            continue;
        }
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            ::CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT: {
            const bool asked = EndsWithName(PathOfFile(event.u.LoadDll.hFile), module);
            ::CloseHandle(event.u.LoadDll.hFile);
            modules[event.u.LoadDll.lpBaseOfDll] = asked;
            run.moduleLoaded = run.moduleLoaded || asked;
            run.moduleFreed = asked ? false : run.moduleFreed;
            break;
        }
        case UNLOAD_DLL_DEBUG_EVENT:
            run.moduleFreed = run.moduleFreed || modules[event.u.UnloadDll.lpBaseOfDll];
            break;
        case EXCEPTION_DEBUG_EVENT:
            // The loader's first breakpoint is the debugger's; every other exception is
            // the program's to handle, and one it did not handle comes back a second time.
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
                status = DBG_EXCEPTION_NOT_HANDLED;
            }
            if (event.u.Exception.dwFirstChance == 0) {
                run.crashed = true;
                run.crashCode = event.u.Exception.ExceptionRecord.ExceptionCode;
            }
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            run.exitCode = event.u.ExitProcess.dwExitCode;
            exited = true;
            break;
        default:
            break;
        }
        ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
    ::WaitForSingleObject(info.hProcess, INFINITE);
    ::CloseHandle(info.hProcess);
    done = true;
}

} // namespace

DebuggedRun RunDebugged(const std::wstring& commandLine, const std::wstring& module,
                        const std::function<void(DWORD processId)>& whileRunning, std::chrono::seconds limit)
{
    DebuggedRun run;
    std::atomic<DWORD> processId{0};
    std::atomic<bool> done{false};
    std::thread debugger(DebugLoop, commandLine, std::cref(module), std::ref(run), std::ref(processId),
                         std::ref(done));
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool terminated = false;
    while (!done) {
        ::Sleep(5);
        if (processId != 0 && whileRunning) {
            whileRunning(processId);
        }
        if (!terminated && processId != 0 && std::chrono::steady_clock::now() > deadline) {
            terminated = true;
            HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, processId);
            ::TerminateProcess(process, 99);
            ::CloseHandle(process);
        }
    }
    debugger.join();
    run.ended = run.started && !terminated;
    return run;
}

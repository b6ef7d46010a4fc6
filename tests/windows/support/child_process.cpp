/*
 * Builds one command line from separate arguments, starts the program suspended with its standard
 * output on a pipe, and gathers output, message boxes, windows and exit code into one record. The
 * window log and the box watcher are both set up before the first thread is resumed. From then on
 * the polling loop and the box callback both append to the same output string, so each takes the
 * lock before draining the pipe. A start that fails is reported to the running test and gives back
 * an empty record.
 */
#include "child_process.h"

#include "unique_handle.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

// One argument for a Windows command line: as it stands when nothing in it needs quotes
// (some programs, NSIS installers among them, take only "/S", not "\"/S\""), else quoted.
std::wstring QuoteArgument(const std::wstring& argument)
{
    // An empty argument still gets quotes, since bare it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

bool IsFullPath(const std::string& path)
{
    return path.size() > 2 && (path[1] == ':' || (path[0] == '\\' && path[1] == '\\'));
}

} // namespace

std::string TestProgramFolder()
{
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    // Without a backslash, npos + 1 wraps to 0 and the folder is empty.
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<std::wstring> wide;
    for (const std::string& argument : arguments) {
        wide.push_back(WideFromAnsi(argument));
    }
    return RunChild(program, wide);
}

ChildRun RunChild(const std::string& program, const std::vector<std::wstring>& arguments,
                  const ChildOptions& options)
{
    ChildRun run;
    // Makes both pipe ends inheritable; the read end is taken out again below, so the child gets
    // only the write end.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE pipeRead = nullptr;
    HANDLE pipeWrite = nullptr;
    if (!::CreatePipe(&pipeRead, &pipeWrite, &inherit, 0)) {
        ADD_FAILURE() << "CreatePipe failed: " << ::GetLastError();
        return run;
    }
    CKernelHandle readEnd(pipeRead);
    CKernelHandle writeEnd(pipeWrite);
    ::SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);

    const std::wstring path = WideFromAnsi(IsFullPath(program) ? program : TestProgramFolder() + program);
    std::wstring commandLine = QuoteArgument(path);
    for (const std::wstring& argument : arguments) {
        commandLine += L' ';
        commandLine += QuoteArgument(argument);
    }
    if (!options.verbatimTail.empty()) {
        commandLine += L' ' + options.verbatimTail;
    }

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd.get();
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info = {};
    // CreateProcessW may write into its command line, so it gets a writable, terminated copy.
    std::vector<wchar_t> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back(L'\0');
    // Suspended until the window log watches it, so that not even a window made while
    // the program starts is missed.
    BOOL started = ::CreateProcessW(path.c_str(), mutableLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                                    nullptr, nullptr, &startup, &info);
    // Read before the handle is closed, which could change the last error.
    DWORD startError = ::GetLastError();
    // Only the child holds the write end now, so the reads below end when it exits.
    writeEnd.reset();
    if (!started) {
        ADD_FAILURE() << "cannot start " << Utf8FromWide(path) << ": error " << startError;
        return run;
    }
    CKernelHandle process(info.hProcess);
    CKernelHandle thread(info.hThread);
    CWindowLog windows(info.dwProcessId);
    EXPECT_TRUE(windows.Watching()) << "the window log has no hook";

    // The pipe is drained by polling, so that whenever it is empty under the lock the
    // output gathered so far is all the child has written.
    std::mutex outputLock;
    // Call with outputLock held. Peeking first keeps ReadFile from blocking: 10000 waiting bytes
    // are taken as 4096, 4096 and 1808. False means the pipe is broken, normally because the
    // child's end has closed; true means it is open but empty.
    auto drainPipe = [&] {
        DWORD available = 0;
        while (::PeekNamedPipe(readEnd.get(), nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            char buffer[4096];
            DWORD count = 0;
            if (!::ReadFile(readEnd.get(), buffer, sizeof buffer, &count, nullptr) || count == 0) {
                return false;
            }
            run.output.append(buffer, count);
        }
        return ::PeekNamedPipe(readEnd.get(), nullptr, 0, nullptr, &available, nullptr) != FALSE;
    };
    std::vector<std::string> outputsBeforeBoxes;
    CMessageBoxWatcher watcher(info.dwProcessId, [&](const CapturedMessageBox&) {
        std::lock_guard<std::mutex> lock(outputLock);
        drainPipe();
        outputsBeforeBoxes.push_back(run.output);
    });
    ::ResumeThread(thread.get());
    // The exit is tested before the pipe is read, so that output written just before the exit is
    // still collected. The whileRunning callback runs outside the lock and so cannot hold up the
    // box callback.
    for (;;) {
        bool exited = ::WaitForSingleObject(process.get(), 5) == WAIT_OBJECT_0;
        if (options.whileRunning && !exited) {
            options.whileRunning(info.dwProcessId);
        }
        std::lock_guard<std::mutex> lock(outputLock);
        bool open = drainPipe();
        if (exited || !open) {
            drainPipe();
            break;
        }
    }
    ::WaitForSingleObject(process.get(), INFINITE);
    ::GetExitCodeProcess(process.get(), &run.exitCode);
    run.windows = windows.Stop();
    std::vector<CapturedMessageBox> boxes = watcher.Boxes();
    // Boxes and output snapshots are paired by position; a box without a snapshot gets an empty
    // one.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        ChildBox box;
        static_cast<CapturedMessageBox&>(box) = boxes[i];
        box.outputBefore = i < outputsBeforeBoxes.size() ? outputsBeforeBoxes[i] : std::string();
        run.boxes.push_back(box);
    }
    return run;
}

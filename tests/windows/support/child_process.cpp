#include "child_process.h"

#include "unique_handle.h"

#include <gtest/gtest.h>

#include <mutex>

std::string QuoteArgument(const std::string& argument)
{
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

std::string TestProgramFolder()
{
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments)
{
    ChildRun run;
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

    std::string path = TestProgramFolder() + program;
    std::string commandLine = QuoteArgument(path);
    for (const std::string& argument : arguments) {
        commandLine += ' ';
        commandLine += QuoteArgument(argument);
    }

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd.get();
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info = {};
    std::vector<char> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back('\0');
    BOOL started = ::CreateProcessA(path.c_str(), mutableLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                    nullptr, &startup, &info);
    DWORD startError = ::GetLastError();
    // Only the child holds the write end now, so the reads below end when it exits.
    writeEnd.reset();
    if (!started) {
        ADD_FAILURE() << "cannot start " << path << ": error " << startError;
        return run;
    }
    CKernelHandle process(info.hProcess);
    CKernelHandle thread(info.hThread);

    // The pipe is drained by polling, so that whenever it is empty under the lock the
    // output gathered so far is all the child has written.
    std::mutex outputLock;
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
    for (;;) {
        bool exited = ::WaitForSingleObject(process.get(), 5) == WAIT_OBJECT_0;
        std::lock_guard<std::mutex> lock(outputLock);
        bool open = drainPipe();
        if (exited || !open) {
            drainPipe();
            break;
        }
    }
    ::WaitForSingleObject(process.get(), INFINITE);
    ::GetExitCodeProcess(process.get(), &run.exitCode);
    std::vector<CapturedMessageBox> boxes = watcher.Boxes();
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        ChildBox box;
        static_cast<CapturedMessageBox&>(box) = boxes[i];
        box.outputBefore = i < outputsBeforeBoxes.size() ? outputsBeforeBoxes[i] : std::string();
        run.boxes.push_back(box);
    }
    return run;
}

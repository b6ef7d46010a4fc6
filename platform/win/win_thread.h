// A worker thread and the handle that keeps it. The object is owned by whoever created it
// (it never deletes itself) and must outlive the thread: wait for the end before
// destroying it.
#ifndef INSTALLHELPER_WIN_THREAD_H
#define INSTALLHELPER_WIN_THREAD_H

#include "unique_handle_core.h"

#include <memory>

class CWinThread {
public:
    // The thread's entry function; its result becomes the thread's exit code. It must not
    // let an exception escape.
    using Procedure = unsigned(__stdcall*)(void* parameter);

    // Creates a thread that will run procedure(parameter), suspended, at normal priority
    // with the default stack size. Answers null when it cannot be created.
    static std::unique_ptr<CWinThread> CreateSuspended(Procedure procedure, void* parameter);

    void Resume() const;
    // Blocks until the thread has ended, however long that takes.
    void WaitForEnd() const;

private:
    explicit CWinThread(HANDLE thread) : m_thread(thread) {}

    CKernelHandle m_thread;
};

#endif

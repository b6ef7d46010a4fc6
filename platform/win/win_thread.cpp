#include "win_thread.h"

#include <process.h>

#include <cstdint>

std::unique_ptr<CWinThread> CWinThread::CreateSuspended(Procedure procedure, void* parameter)
{
    // _beginthreadex rather than CreateThread: the thread uses the C run-time library.
    std::uintptr_t thread = ::_beginthreadex(nullptr, 0, procedure, parameter, CREATE_SUSPENDED, nullptr);
    if (thread == 0) {
        return nullptr;
    }
    return std::unique_ptr<CWinThread>(new CWinThread(reinterpret_cast<HANDLE>(thread)));
}

void CWinThread::Resume() const
{
    ::ResumeThread(m_thread.get());
}

void CWinThread::WaitForEnd() const
{
    ::WaitForSingleObject(m_thread.get(), INFINITE);
}

// The request to stop a download, one object for both ways it is seen: the worker looks at
// it between its steps and blocks (Raised), and a wait for the network ends the moment it is
// raised (Event, which the transports borrow).
#ifndef INSTALLHELPER_ABORT_SIGNAL_H
#define INSTALLHELPER_ABORT_SIGNAL_H

#include "unique_handle_core.h"

#include <windows.h>

#include <atomic>

class CAbortSignal {
public:
    CAbortSignal() : m_event(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

    CAbortSignal(const CAbortSignal&) = delete;
    CAbortSignal& operator=(const CAbortSignal&) = delete;

    // Any thread, any time; for good.
    void Raise()
    {
        m_raised.store(true);
        ::SetEvent(m_event.get());
    }
    bool Raised() const { return m_raised.load(); }
    // A manual-reset event, set once raised; lives as long as this object.
    HANDLE Event() const { return m_event.get(); }

private:
    std::atomic<bool> m_raised{false};
    CKernelHandle m_event;
};

#endif

// The asynchronous WinINet call: the session runs with INTERNET_FLAG_ASYNC, so a call that
// has to wait for the network answers ERROR_IO_PENDING and completes later on a thread of
// the client's own. The worker then waits for the completion, for the abort event, or for
// the silence limit to pass, whichever comes first; an aborted or silent call is abandoned.
//
// The status callback's target: the client calls back with the context pointer that a
// handle was opened with, also for a call that was abandoned, and also after its handle was
// closed. The guarantee that no callback ever reaches freed memory or unloaded code is
// this, and only this: a target whose call was abandoned is never freed, and the client
// library is pinned in the process (Release). Unregistering the callback before a handle is
// closed (wininet_transport.cpp) only spares the client work; it cannot be the guarantee,
// as a callback already running on the client's thread is not stopped by it.
#ifndef INSTALLHELPER_WININET_CALL_H
#define INSTALLHELPER_WININET_CALL_H

#include "transport.h"

#include <windows.h>
#include <wininet.h>

#include <memory>

class CWinInetCall {
public:
    // abortEvent: set by the worker's Abort; borrowed, outlives this object.
    CWinInetCall(HANDLE abortEvent, DWORD silenceLimitMs);
    // Releases the target (Release).
    ~CWinInetCall();

    CWinInetCall(const CWinInetCall&) = delete;
    CWinInetCall& operator=(const CWinInetCall&) = delete;

    // Creates the callback target, which forwards connection events to `events`; 0 or the
    // error.
    DWORD Open(CTransportEvents& events);
    // The context every handle and call is given, and the callback to register.
    DWORD_PTR Context() const;
    static INTERNET_STATUS_CALLBACK Callback();

    // Before a request is sent: no earlier completion counts for it, and the silence is
    // timed from now.
    void ExpectRequest();
    // Bytes came without a wait.
    void NoteSignOfLife();
    // After a client call answered FALSE: waits for it when it was left pending.
    ClientCallEnd Finish(DWORD& error);
    // The code a failed call's error is reported with: the client's time-out code when the
    // connection had been silent for the limit.
    DWORD FailureCode(DWORD error) const;

    // Once a response head is in: from now on the target notes whether the client closes the
    // connection, during the body or at the request's close (ConnectionClosed).
    void WatchConnection();
    bool ConnectionClosed() const;
    // Around a close whose end is awaited (the request's, with the callback still on): true
    // when the client said within waitMs that the handle is closing.
    void ExpectHandleClosing();
    bool AwaitHandleClosing(DWORD waitMs);

    // The request a call may still be pending on goes: that call is abandoned.
    void RequestClosed();
    // After every handle is closed: from now on nothing is forwarded to the events; the
    // target is freed unless a call was abandoned, in which case it stays, and so does the
    // client library, for the rest of the process.
    void Release();

private:
    class CTarget;
    // Idle: no call waits. Pending: a call was left pending and has not completed.
    // Abandoned: a call was left behind on a closed request; stays so for the object's life.
    enum class State { Idle, Pending, Abandoned };

    ClientCallEnd AwaitCompletion();
    static void CALLBACK StatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                                        DWORD infoLength);

    HANDLE m_abortEvent;
    const DWORD m_silenceLimitMs;
    State m_state = State::Idle;
    std::unique_ptr<CTarget> m_target;
};

#endif

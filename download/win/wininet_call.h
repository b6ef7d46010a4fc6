// The asynchronous WinINet call, over the pending-call core (pending_call.h): the session
// runs with INTERNET_FLAG_ASYNC, so a call that has to wait for the network answers
// ERROR_IO_PENDING and completes later on a thread of the client's own. This file maps
// WinINet's statuses onto the core's target and its codes onto the call's outcome; the
// waits, the silence and the rule for an abandoned call are the core's.
//
// Every request and its calls are given the core's context; the connection and the session
// none. Unregistering the callback before a handle is closed (wininet_transport.cpp) only
// spares the client work: what keeps a late callback harmless is the core's rule.
#ifndef INSTALLHELPER_WININET_CALL_H
#define INSTALLHELPER_WININET_CALL_H

#include "pending_call.h"
#include "transport.h"

#include <windows.h>
#include <wininet.h>

class CWinInetCall {
public:
    // abortEvent: set by the worker's Abort; borrowed, outlives this object.
    CWinInetCall(HANDLE abortEvent, DWORD silenceLimitMs);

    CWinInetCall(const CWinInetCall&) = delete;
    CWinInetCall& operator=(const CWinInetCall&) = delete;

    DWORD SilenceLimitMs() const { return m_call.SilenceLimitMs(); }

    // Creates the callback target, which forwards connection events to `events`; 0 or the
    // error.
    DWORD Open(CTransportEvents& events);
    // Before each request is opened: a target for it (CPendingCall::PrepareRequest).
    bool PrepareRequest() { return m_call.PrepareRequest(); }
    // The context a request and its calls are given, and the callback to register.
    DWORD_PTR Context() const { return m_call.Context(); }
    static INTERNET_STATUS_CALLBACK Callback();

    // Before a request is sent: no earlier completion counts for it, and the silence is
    // timed from now.
    void ExpectRequest() { m_call.Target().ExpectCompletion(); }
    // Bytes came without a wait.
    void NoteSignOfLife() { m_call.Target().NoteSignOfLife(); }
    // After a client call answered FALSE: waits for it when it was left pending. Completed
    // when it completed well; else as CPendingCall::Await, or Failed with the client's code
    // mapped by failureOf (the client's time-out code when the connection had been silent
    // for the limit, whatever the client named it).
    Outcome Finish(FailureOfCode failureOf);

    // Once a response head is in: from now on the target notes whether the client closes the
    // connection, during the body or at the request's close (ConnectionClosed).
    void WatchConnection() { m_call.Target().WatchConnection(); }
    bool ConnectionClosed() const { return m_call.Target().ConnectionEnded(); }
    // Around a close whose end is awaited (the request's, with the callback still on): true
    // when the client said within waitMs that the handle is closing.
    void ExpectHandleClosing() { m_call.ExpectHandleClosing(); }
    bool AwaitHandleClosing(DWORD waitMs) { return m_call.AwaitHandleClosing(waitMs); }

    // Before the request a call may still be pending on is closed: true when that call is
    // abandoned, and the request is to be closed with the callback left on.
    bool RequestClosing() { return m_call.RequestClosing(); }
    // After every handle is closed (CPendingCall::Release).
    bool Release() { return m_call.Release(); }

private:
    Outcome Failed(FailureOfCode failureOf, DWORD error) const;
    static void CALLBACK StatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                                        DWORD infoLength);

    CPendingCall m_call;
};

#endif

// A call left pending in an asynchronous HTTP client, for both clients (WinINet and WinHTTP):
// the target the client's callbacks reach, the wait for a pending call, and the rule for
// abandoning one. Each client's own file maps its statuses onto the target and its codes
// onto the outcome; the decisions are portable (pending_call_rules.h). No client header
// here: <wininet.h> and <winhttp.h> cannot share a translation unit.
//
// A call that has to wait for the network answers at once that it completes later, on a
// thread of the client's own. The calling thread then waits for the completion, for the
// abort event, or for the silence limit to pass, whichever comes first; an aborted or silent
// call is abandoned with its request.
//
// The client calls the target back with the context pointer a request was given, also for a
// call that was abandoned, and also after the request's handle was closed. The guarantee
// that no callback ever reaches freed memory or unloaded code is this, and only this: a
// target may go only once the client has said its last word on the request (the closing of
// its handle, which the client sends after every other callback of the request). So an
// abandoned request is closed with its callback still on, and the call waits a bounded time
// for that word once its handles are closed (Release); a target that has not had it stays
// for the rest of the process, and so do the client library and the module that holds the
// callback, so that a host that unloads this module (as NSIS does after every plugin call)
// cannot leave a client thread running code that is gone.
#ifndef INSTALLHELPER_PENDING_CALL_H
#define INSTALLHELPER_PENDING_CALL_H

#include "critical_section.h"
#include "pending_call_rules.h"
#include "transport.h"
#include "unique_handle_core.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

// What the client's callbacks reach: the completion of the pending call and its result,
// the signs of life that time the silence, what the client showed of the connection, and the
// connection events for the status line, passed on until the target is detached.
class CPendingCallTarget {
public:
    // events: may be null; blockSize: a buffer the client reads into (0: none), which lives
    // as long as the target, so that an abandoned read can never write into memory that is gone.
    CPendingCallTarget(CTransportEvents* events, DWORD blockSize);

    CPendingCallTarget(const CPendingCallTarget&) = delete;
    CPendingCallTarget& operator=(const CPendingCallTarget&) = delete;

    bool Valid() const { return m_signal.valid() && (m_blockSize == 0 || m_block); }

    // On the client's threads, through its status callback.
    void NoteSignOfLife() { m_lastSignOfLife.store(::GetTickCount()); }
    void NoteRequestSent() { m_requestSent.store(true); }
    void NoteConnectionEnd() { m_connectionEnded.store(true); }
    void NoteSecureFailure(DWORD flags) { m_secureFailureFlags.store(flags); }
    // The pending call completed; count: the bytes a read or a query gave.
    void Complete(bool succeeded, DWORD error, DWORD count);
    // The client's last callback for the target's request: its handle is closing.
    void NoteHandleClosing();
    void ShowConnectionStatus(UINT messageId, const std::string& text);

    // On the calling thread.
    // Before a call: no earlier completion counts for it, and the silence is timed from now.
    void ExpectCompletion();
    // Once a response head is in: whether the client meets the end of the connection from now on.
    void WatchConnection() { m_connectionEnded.store(false); }
    HANDLE Signal() const { return m_signal.get(); }
    DWORD SilentFor() const { return ::GetTickCount() - m_lastSignOfLife.load(); }
    // The request has gone out: from here the client times the response head itself.
    bool RequestSent() const { return m_requestSent.load(); }
    bool ConnectionEnded() const { return m_connectionEnded.load(); }
    DWORD SecureFailureFlags() const { return m_secureFailureFlags.load(); }
    // The result of the completed call; read after Signal() was set by the completion.
    bool Succeeded() const { return m_succeeded; }
    DWORD Error() const { return m_error; }
    DWORD Count() const { return m_count; }
    char* Block() { return m_block.get(); }

    // Before a close with the callback left on: from now on only the request's closing sets
    // the signal (a completion no longer does), so that its wait tells the closing for sure.
    void ExpectHandleClosing();
    bool AwaitHandleClosing(DWORD waitMs) const;
    // From now on the events hear nothing, also from a callback already under way.
    void Detach();

private:
    friend class CPendingCall;

    // The abandoned targets after this one (CPendingCall's list).
    std::unique_ptr<CPendingCallTarget> m_nextAbandoned;
    CCriticalSection m_lock;
    CTransportEvents* m_events;   // under m_lock
    bool m_closingAwaited = false; // under m_lock
    CKernelHandle m_signal;
    const DWORD m_blockSize;
    std::unique_ptr<char[]> m_block;
    std::atomic<DWORD> m_lastSignOfLife{0};
    std::atomic<bool> m_requestSent{false};
    std::atomic<bool> m_connectionEnded{false};
    std::atomic<DWORD> m_secureFailureFlags{0};
    bool m_succeeded = false;
    DWORD m_error = 0;
    DWORD m_count = 0;
};

// The calls of one client session, one request at a time: the target of the request in hand,
// the wait, and the targets of abandoned requests until the client has answered for them.
class CPendingCall {
public:
    // abortEvent: a manual-reset event set from any thread to abandon the pending call;
    // borrowed, it outlives this object. clientModule: the client library, pinned with this
    // module when a target has to stay.
    CPendingCall(HANDLE abortEvent, DWORD silenceLimitMs, const wchar_t* clientModule, DWORD blockSize = 0);
    // Release.
    ~CPendingCall();

    CPendingCall(const CPendingCall&) = delete;
    CPendingCall& operator=(const CPendingCall&) = delete;

    DWORD SilenceLimitMs() const { return m_silenceLimitMs; }

    // Once, before the first request: makes the first target, which passes connection events
    // to `events` (may be null) until Release; false when it cannot be made.
    bool Open(CTransportEvents* events);
    // Before each request is opened: a target for it, a new one when the last request's was
    // abandoned (which then waits, set aside, for Release); false when none can be made.
    bool PrepareRequest();
    bool Ready() const { return m_target && m_target->Valid(); }
    // The target of the request in hand (or of the last one, until the next is prepared).
    CPendingCallTarget& Target() { return *m_target; }
    const CPendingCallTarget& Target() const { return *m_target; }
    // The context a request and its calls are given: the target of the request in hand.
    DWORD_PTR Context() const { return reinterpret_cast<DWORD_PTR>(m_target.get()); }

    // After a client call answered that it completes later: Completed (the result is the
    // target's); Cancelled when the abort event was set, or Failed with Silence and the
    // clients' time-out code when nothing came for the silence limit (the call is left
    // pending either way).
    Outcome Await();

    // Before the request's handle is closed. True when a call on it is still pending: it is
    // abandoned, and the request is to be closed with the callback left on, so that the
    // client can say its last word; the next request gets a new target.
    bool RequestClosing();
    // Around a close whose end is awaited, with the callback left on (and no call pending):
    // true when the client closed the handle within waitMs. Else the target is abandoned as
    // above.
    void ExpectHandleClosing();
    bool AwaitHandleClosing(DWORD waitMs);

    // After every handle is closed: the events hear nothing more, and the call waits up to
    // kClientAnswerWaitMs in all for the client's last word on each abandoned request. A
    // target that has had it goes; one that has not stays, with the client library and this
    // module, for the rest of the process. True when nothing stays.
    bool Release();

private:
    SilenceClock Clock() const;
    // The target in hand joins the abandoned ones.
    void SetAside();
    void JoinAbandoned(std::unique_ptr<CPendingCallTarget> target);

    const HANDLE m_abortEvent;
    const DWORD m_silenceLimitMs;
    const wchar_t* const m_clientModule;
    const DWORD m_blockSize;
    CTransportEvents* m_events = nullptr;
    PendingState m_state = PendingState::Idle;
    std::unique_ptr<CPendingCallTarget> m_target;
    std::unique_ptr<CPendingCallTarget> m_abandoned; // a list, through m_nextAbandoned
};

#endif

// The decisions of a call left pending in an asynchronous HTTP client, for both clients
// (win/pending_call.h carries them out): how a wait for the call ends, how the call's state
// moves until its target may go, what the clients' time-out codes are, and which text of the
// status line a connection event shows. The numbers are the clients' own, handed in: this
// file knows no client header.
#ifndef INSTALLHELPER_PENDING_CALL_RULES_H
#define INSTALLHELPER_PENDING_CALL_RULES_H

// Winsock's time-out (WSAETIMEDOUT), which both clients pass on for a silent socket, and
// the clients' own time-out code (ERROR_INTERNET_TIMEOUT and ERROR_WINHTTP_TIMEOUT alike).
constexpr unsigned long kSocketTimedOut = 10060;
constexpr unsigned long kClientTimedOut = 12002;

bool IsClientTimeOut(unsigned long error);

// A connection that broke after nearly the silence limit of silence broke by the client's
// own receive time-out (which it reports as a broken connection while it awaits a head).
bool BrokenBySilence(unsigned long silentForMs, unsigned long limitMs);

// The silence so far, as the wait for a pending call sees it.
struct SilenceClock {
    unsigned long silentForMs; // since the last sign of life
    unsigned long limitMs;
    // The client times the silence itself (a sent request's head, with its receive time-out
    // set to the limit): only the client can tell a slow head from a dead one.
    bool clientTimes;
};

// What ended one wait, and what the wait for the call makes of it.
enum class WaitWoken { Completion, Abort, TimeOut, WaitFailed };
enum class WaitVerdict { Completed, Aborted, Silent, WaitAgain };

// How long the next wait may last: the rest of the limit, or all of it while the client
// times the silence.
unsigned long NextWaitMs(const SilenceClock& clock);
// clock: read after the wait.
WaitVerdict JudgeWait(WaitWoken woken, const SilenceClock& clock);

// Idle: no call of the target is pending. Pending: a call was left pending and has not
// completed. Abandoned: the request went while the client may still call the target (a call
// left pending, or a close whose end did not come); it stays so until the client answers.
enum class PendingState { Idle, Pending, Abandoned };
enum class PendingEvent {
    LeftPending,      // a client call answered that it completes later
    Completed,        // ... and it did
    RequestClosed,    // the request the call was on is closed
    CloseUnanswered,  // a close awaited with the callback on did not end in its time
    ClientAnswered    // the client's last callback for the closed request came
};

PendingState NextPendingState(PendingState state, PendingEvent event);
// Whether the client can still reach the target: it must then never be freed, nor the code
// of its callback unloaded.
bool ClientMayCall(PendingState state);

// How long the call waits, once its handles are closed, for the client's answer on each
// abandoned request before it goes on without it (and keeps the target, the client and
// its own code for the rest of the process).
constexpr unsigned long kClientAnswerWaitMs = 1000;

// How long a call that completed waits for the client's thread to leave its target's lock
// (just after the completion's signal) before it frees the target, or keeps it if it must.
constexpr unsigned long kLockLeftWaitMs = 100;

// A client's codes for the connection events the status line shows.
struct ConnectionStatusCodes {
    unsigned long resolvingName;
    unsigned long nameResolved;
    unsigned long connecting;
    unsigned long connected;
};

// The status line's text (a string id) for a client's status; 0 for one it does not show.
unsigned ConnectionStatusMessageId(const ConnectionStatusCodes& codes, unsigned long status);

#endif

#include "pending_call.h"

#include <utility>

namespace {

// Whether no client thread holds `lock` any more, looked at for up to kLockLeftWaitMs.
bool ClientLeftLock(CCriticalSection& lock)
{
    const DWORD start = ::GetTickCount();
    while (!lock.TryEnter()) {
        if (::GetTickCount() - start >= kLockLeftWaitMs) {
            return false;
        }
        ::Sleep(0);
    }
    lock.Leave();
    return true;
}

WaitWoken WokenOf(DWORD waitResult)
{
    switch (waitResult) {
    case WAIT_OBJECT_0:
        return WaitWoken::Completion;
    case WAIT_OBJECT_0 + 1:
        return WaitWoken::Abort;
    case WAIT_TIMEOUT:
        return WaitWoken::TimeOut;
    default:
        return WaitWoken::WaitFailed;
    }
}

// An address in this module, the one that holds the clients' status callbacks.
void ModuleAnchor() {}

} // namespace

CPendingCallTarget::CPendingCallTarget(CTransportEvents* events, DWORD blockSize)
    : m_events(events), m_signal(::CreateEventW(nullptr, FALSE, FALSE, nullptr)), m_blockSize(blockSize),
      m_block(blockSize != 0 ? new char[blockSize] : nullptr)
{
    NoteSignOfLife();
}

void CPendingCallTarget::Complete(bool succeeded, DWORD error, DWORD count)
{
    m_succeeded = succeeded;
    m_error = error;
    m_count = count;
    if (succeeded) {
        NoteSignOfLife();
    }
    CCriticalSectionLock lock(m_lock);
    if (!m_closingAwaited) {
        ::SetEvent(m_signal.get());
    }
}

void CPendingCallTarget::NoteHandleClosing()
{
    const HANDLE signal = m_signal.get();
    bool awaited = false;
    {
        CCriticalSectionLock lock(m_lock);
        awaited = m_closingAwaited;
        m_closingAwaited = false;
    }
    // The last touch of the target: once the signal is set, the waiter may free it.
    if (awaited) {
        ::SetEvent(signal);
    }
}

void CPendingCallTarget::ShowConnectionStatus(UINT messageId, const std::string& text)
{
    CCriticalSectionLock lock(m_lock);
    if (m_events != nullptr) {
        m_events->ShowConnectionStatus(messageId, text);
    }
}

void CPendingCallTarget::ExpectCompletion()
{
    ::ResetEvent(m_signal.get());
    m_succeeded = false;
    m_error = 0;
    m_count = 0;
    m_requestSent.store(false);
    NoteSignOfLife();
}

void CPendingCallTarget::ExpectHandleClosing()
{
    CCriticalSectionLock lock(m_lock);
    m_closingAwaited = true;
    ::ResetEvent(m_signal.get());
}

bool CPendingCallTarget::AwaitHandleClosing(DWORD waitMs) const
{
    return ::WaitForSingleObject(m_signal.get(), waitMs) == WAIT_OBJECT_0;
}

void CPendingCallTarget::Detach()
{
    CCriticalSectionLock lock(m_lock);
    m_events = nullptr;
}

CPendingCall::CPendingCall(HANDLE abortEvent, DWORD silenceLimitMs, const wchar_t* clientModule, DWORD blockSize)
    : m_abortEvent(abortEvent), m_silenceLimitMs(silenceLimitMs), m_clientModule(clientModule), m_blockSize(blockSize)
{
}

CPendingCall::~CPendingCall()
{
    Release();
}

bool CPendingCall::Open(CTransportEvents* events)
{
    if (!m_target) {
        m_events = events;
    }
    return PrepareRequest();
}

SilenceClock CPendingCall::Clock() const
{
    return SilenceClock{m_target->SilentFor(), m_silenceLimitMs, m_target->RequestSent()};
}

Outcome CPendingCall::Await()
{
    m_state = NextPendingState(m_state, PendingEvent::LeftPending);
    const HANDLE events[] = {m_target->Signal(), m_abortEvent};
    for (;;) {
        const DWORD woken = ::WaitForMultipleObjects(2, events, FALSE, NextWaitMs(Clock()));
        switch (JudgeWait(WokenOf(woken), Clock())) {
        case WaitVerdict::Completed:
            m_state = NextPendingState(m_state, PendingEvent::Completed);
            return CompletedOutcome();
        case WaitVerdict::Aborted:
            return CancelledOutcome();
        case WaitVerdict::Silent:
            return FailedOutcome(TransferFailure::Silence, kClientTimedOut);
        case WaitVerdict::WaitAgain:
            break;
        }
    }
}

bool CPendingCall::PrepareRequest()
{
    if (m_target && ClientMayCall(m_state)) {
        SetAside();
    }
    if (!m_target) {
        m_target.reset(new CPendingCallTarget(m_events, m_blockSize));
        m_state = PendingState::Idle;
    }
    return Ready();
}

bool CPendingCall::RequestClosing()
{
    if (!m_target) {
        return false;
    }
    m_state = NextPendingState(m_state, PendingEvent::RequestClosed);
    if (!ClientMayCall(m_state)) {
        return false;
    }
    // Set before the close, which may itself bring the closing. What the abandoned request
    // still brings is of no one's concern.
    m_target->ExpectHandleClosing();
    m_target->Detach();
    return true;
}

void CPendingCall::ExpectHandleClosing()
{
    m_target->ExpectHandleClosing();
}

bool CPendingCall::AwaitHandleClosing(DWORD waitMs)
{
    if (m_target->AwaitHandleClosing(waitMs)) {
        return true;
    }
    m_state = NextPendingState(m_state, PendingEvent::CloseUnanswered);
    m_target->Detach();
    return false;
}

void CPendingCall::SetAside()
{
    // A call left pending on a request closed without RequestClosing: from now on only the
    // request's closing counts, if it has not come already (then the target simply stays).
    if (m_state == PendingState::Pending) {
        m_target->ExpectHandleClosing();
        m_target->Detach();
    }
    JoinAbandoned(std::move(m_target));
    m_state = PendingState::Idle;
}

void CPendingCall::JoinAbandoned(std::unique_ptr<CPendingCallTarget> target)
{
    target->m_nextAbandoned = std::move(m_abandoned);
    m_abandoned = std::move(target);
}

bool CPendingCall::Release()
{
    if (m_target && ClientMayCall(m_state)) {
        SetAside();
    }
    // A completion sets its signal under the target's lock and leaves the lock just after, so
    // the waiter may see the signal first: the target goes once its lock is free. Waited for
    // in turns, never for ever; one still held then stays with the client, as an abandoned
    // one does.
    bool staying = false;
    if (m_target && !ClientLeftLock(m_target->m_lock)) {
        m_target.release();
        staying = true;
    }
    m_target.reset();
    const DWORD start = ::GetTickCount();
    while (m_abandoned) {
        std::unique_ptr<CPendingCallTarget> target = std::move(m_abandoned);
        m_abandoned = std::move(target->m_nextAbandoned);
        const DWORD spent = ::GetTickCount() - start;
        const DWORD left = spent < kClientAnswerWaitMs ? kClientAnswerWaitMs - spent : 0;
        const PendingEvent heard = target->AwaitHandleClosing(left) ? PendingEvent::ClientAnswered
                                                                    : PendingEvent::CloseUnanswered;
        if (ClientMayCall(NextPendingState(PendingState::Abandoned, heard))) {
            // The client may still call it, on a thread that runs the client's code and then
            // the status callback: a few dozen bytes and an event per such request stay.
            target.release();
            staying = true;
        }
    }
    m_state = PendingState::Idle;
    if (staying) {
        HMODULE module = nullptr;
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, m_clientModule, &module);
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                             reinterpret_cast<LPCWSTR>(&ModuleAnchor), &module);
    }
    return !staying;
}

#include "pending_call_rules.h"

#include "string_ids.h"

bool IsClientTimeOut(unsigned long error)
{
    return error == kSocketTimedOut || error == kClientTimedOut;
}

bool BrokenBySilence(unsigned long silentForMs, unsigned long limitMs)
{
    // A tenth of the limit, and no more than a second, for the client's timing and ours to
    // differ by.
    const unsigned long slack = limitMs / 10 < 1000 ? limitMs / 10 : 1000;
    return silentForMs + slack >= limitMs;
}

unsigned long NextWaitMs(const SilenceClock& clock)
{
    if (clock.clientTimes) {
        return clock.limitMs;
    }
    return clock.silentForMs >= clock.limitMs ? 0 : clock.limitMs - clock.silentForMs;
}

WaitVerdict JudgeWait(WaitWoken woken, const SilenceClock& clock)
{
    switch (woken) {
    case WaitWoken::Completion:
        return WaitVerdict::Completed;
    case WaitWoken::Abort:
        return WaitVerdict::Aborted;
    case WaitWoken::WaitFailed:
        return WaitVerdict::Silent; // nothing would ever end a wait that cannot be made
    case WaitWoken::TimeOut:
        break;
    }
    return !clock.clientTimes && clock.silentForMs >= clock.limitMs ? WaitVerdict::Silent : WaitVerdict::WaitAgain;
}

PendingState NextPendingState(PendingState state, PendingEvent event)
{
    switch (state) {
    case PendingState::Idle:
        if (event == PendingEvent::LeftPending) {
            return PendingState::Pending;
        }
        return event == PendingEvent::CloseUnanswered ? PendingState::Abandoned : PendingState::Idle;
    case PendingState::Pending:
        if (event == PendingEvent::Completed) {
            return PendingState::Idle;
        }
        return event == PendingEvent::RequestClosed || event == PendingEvent::CloseUnanswered
                   ? PendingState::Abandoned
                   : PendingState::Pending;
    case PendingState::Abandoned:
        // A completion is not the end: the client's callbacks for the request go on to its
        // last one.
        return event == PendingEvent::ClientAnswered ? PendingState::Idle : PendingState::Abandoned;
    }
    return PendingState::Abandoned;
}

bool ClientMayCall(PendingState state)
{
    return state != PendingState::Idle;
}

unsigned ConnectionStatusMessageId(const ConnectionStatusCodes& codes, unsigned long status)
{
    const struct {
        unsigned long code;
        unsigned messageId;
    } table[] = {
        {codes.resolvingName, IDS_RESOLVING_NAME},
        {codes.nameResolved, IDS_RESOLVED_NAME},
        {codes.connecting, IDS_CONNECTING_TO},
        {codes.connected, IDS_CONNECTED_TO},
    };
    for (const auto& row : table) {
        if (row.code == status) {
            return row.messageId;
        }
    }
    return 0;
}

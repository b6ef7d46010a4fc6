// The decisions of a pending call as tables: the clients' time-outs, how a wait ends, how the
// call's state moves until its target may go, and the status line's texts.
#include "pending_call_rules.h"

#include "string_ids.h"

#include <gtest/gtest.h>

namespace {

TEST(PendingCallRules, KnowsTheClientsTimeOuts)
{
    const struct {
        unsigned long error;
        bool timeOut;
    } cases[] = {{10060, true}, {12002, true}, {0, false}, {12030, false}, {12031, false}, {10054, false}, {12157, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsClientTimeOut(c.error), c.timeOut) << c.error;
    }
}

TEST(PendingCallRules, TakesABreakAfterNearlyTheLimitForTheClientsTimeOut)
{
    const struct {
        unsigned long silentForMs;
        unsigned long limitMs;
        bool broken;
    } cases[] = {
        {60000, 60000, true}, {59000, 60000, true},  {58999, 60000, false}, {0, 60000, false},
        {1800, 2000, true},   {1799, 2000, false},   {2500, 2000, true},    {0, 0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BrokenBySilence(c.silentForMs, c.limitMs), c.broken) << c.silentForMs << " of " << c.limitMs;
    }
}

TEST(PendingCallRules, WaitsForTheRestOfTheLimitUnlessTheClientTimesIt)
{
    const struct {
        SilenceClock clock;
        unsigned long waitMs;
    } cases[] = {
        {{0, 60000, false}, 60000},   {{1500, 2000, false}, 500}, {{2000, 2000, false}, 0},
        {{9000, 2000, false}, 0},     {{1500, 2000, true}, 2000}, {{9000, 2000, true}, 2000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NextWaitMs(c.clock), c.waitMs) << c.clock.silentForMs << " of " << c.clock.limitMs;
    }
}

TEST(PendingCallRules, JudgesEveryWayAWaitEnds)
{
    using W = WaitWoken;
    using V = WaitVerdict;
    const struct {
        WaitWoken woken;
        SilenceClock clock;
        WaitVerdict verdict;
    } cases[] = {
        {W::Completion, {0, 2000, false}, V::Completed}, {W::Completion, {5000, 2000, false}, V::Completed},
        {W::Abort, {0, 2000, false}, V::Aborted},        {W::Abort, {5000, 2000, true}, V::Aborted},
        {W::WaitFailed, {0, 2000, true}, V::Silent},     {W::TimeOut, {2000, 2000, false}, V::Silent},
        {W::TimeOut, {1999, 2000, false}, V::WaitAgain}, {W::TimeOut, {5000, 2000, true}, V::WaitAgain},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JudgeWait(c.woken, c.clock), c.verdict)
            << static_cast<int>(c.woken) << " after " << c.clock.silentForMs << (c.clock.clientTimes ? " timed" : "");
    }
}

TEST(PendingCallRules, KeepsTheTargetUntilTheClientHasAnswered)
{
    using S = PendingState;
    using E = PendingEvent;
    const struct {
        PendingState state;
        PendingEvent event;
        PendingState next;
    } cases[] = {
        {S::Idle, E::LeftPending, S::Pending},          {S::Idle, E::Completed, S::Idle},
        {S::Idle, E::RequestClosed, S::Idle},           {S::Idle, E::CloseUnanswered, S::Abandoned},
        {S::Idle, E::ClientAnswered, S::Idle},          {S::Pending, E::LeftPending, S::Pending},
        {S::Pending, E::Completed, S::Idle},            {S::Pending, E::RequestClosed, S::Abandoned},
        {S::Pending, E::CloseUnanswered, S::Abandoned}, {S::Pending, E::ClientAnswered, S::Pending},
        {S::Abandoned, E::LeftPending, S::Abandoned},   {S::Abandoned, E::Completed, S::Abandoned},
        {S::Abandoned, E::RequestClosed, S::Abandoned}, {S::Abandoned, E::CloseUnanswered, S::Abandoned},
        {S::Abandoned, E::ClientAnswered, S::Idle},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NextPendingState(c.state, c.event), c.next)
            << static_cast<int>(c.state) << " on " << static_cast<int>(c.event);
    }
    EXPECT_FALSE(ClientMayCall(S::Idle));
    EXPECT_TRUE(ClientMayCall(S::Pending));
    EXPECT_TRUE(ClientMayCall(S::Abandoned));
}

TEST(PendingCallRules, ShowsTheFourConnectionEventsOfEitherClient)
{
    // Each client hands in its own codes (here WinINet's and WinHTTP's values).
    const ConnectionStatusCodes firstClient = {10, 11, 20, 21};
    const ConnectionStatusCodes secondClient = {0x1, 0x2, 0x4, 0x8};
    const struct {
        const ConnectionStatusCodes* codes;
        unsigned long status;
        unsigned messageId;
    } cases[] = {
        {&firstClient, 10, IDS_RESOLVING_NAME}, {&firstClient, 11, IDS_RESOLVED_NAME},
        {&firstClient, 20, IDS_CONNECTING_TO},  {&firstClient, 21, IDS_CONNECTED_TO},
        {&firstClient, 0x1, 0},                 {&firstClient, 70, 0},
        {&secondClient, 0x1, IDS_RESOLVING_NAME}, {&secondClient, 0x2, IDS_RESOLVED_NAME},
        {&secondClient, 0x4, IDS_CONNECTING_TO},  {&secondClient, 0x8, IDS_CONNECTED_TO},
        {&secondClient, 10, 0},                   {&secondClient, 0x800, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConnectionStatusMessageId(*c.codes, c.status), c.messageId) << c.status;
    }
}

} // namespace

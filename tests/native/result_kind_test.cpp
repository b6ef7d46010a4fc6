// The kinds a script branches on (/return=kind), from the transfer's failures and from how
// an unpack ended.
#include "result_kind.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ResultKind, EachFailureOfADownloadHasItsKind)
{
    using F = TransferFailure;
    using K = ResultKind;
    struct Case {
        Outcome outcome;
        ResultKind kind;
        const char* text;
    } const cases[] = {
        {CompletedOutcome(), K::Ok, "ok 0"},
        {CancelledOutcome(), K::Cancelled, "cancelled 0"},
        {FailedOutcome(F::Usage), K::Usage, "usage 0"},
        {FailedOutcome(F::BadUrl), K::Usage, "usage 0"},
        {FailedOutcome(F::HttpStatus, 404), K::Http, "http 404"},
        {FailedOutcome(F::HttpStatus, 401), K::Http, "http 401"},
        {FailedOutcome(F::NoValidResponse), K::Http, "http 0"},
        {FailedOutcome(F::ConnectFailed, 12029), K::Network, "network 12029"},
        {FailedOutcome(F::ConnectFailed, 12007), K::Network, "network 12007"},
        {FailedOutcome(F::ClosedBeforeAnswer, 12031), K::Network, "network 12031"},
        {FailedOutcome(F::EmptyAnswer), K::Network, "network 0"},
        {FailedOutcome(F::Silence, 12002), K::Network, "network 12002"},
        {FailedOutcome(F::ConnectionBroken, 12030), K::Network, "network 12030"},
        {FailedOutcome(F::SecureChannel, 12157), K::Tls, "tls 12157"},
        {FailedOutcome(F::NoSecureConnection, 12157), K::Tls, "tls 12157"},
        {FailedOutcome(F::Certificate, 12045), K::Tls, "tls 12045"},
        {FailedOutcome(F::RedirectFailed, 12156), K::Redirect, "redirect 12156"},
        {FailedOutcome(F::RedirectTooLong), K::Redirect, "redirect 0"},
        {FailedOutcome(F::InsecureRedirect, 12040), K::Redirect, "redirect 12040"},
        {FailedOutcome(F::HashMismatch), K::Hash, "hash 0"},
        {FailedOutcome(F::FileNotCreated, 5), K::File, "file 5"},
        {FailedOutcome(F::FileNotCreated, 3), K::File, "file 3"},
        {FailedOutcome(F::FileNotWritten, 112), K::Disk, "disk 112"},
        {FailedOutcome(F::FileNotWritten, 39), K::Disk, "disk 39"},
        {FailedOutcome(F::FileNotWritten, 50), K::File, "file 50"},
        {FailedOutcome(F::FileNotPlaced, 112), K::Disk, "disk 112"},
        {FailedOutcome(F::FileNotPlaced, 32), K::File, "file 32"},
        {FailedOutcome(F::FileNotCreated, 112), K::Disk, "disk 112"},
        // This computer could not run the download at all.
        {FailedOutcome(F::NotStarted, 8), K::File, "file 8"},
        {FailedOutcome(F::NotStarted, 112), K::File, "file 112"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResultKindOf(c.outcome), c.kind) << c.text;
        EXPECT_EQ(ResultKindText(ResultKindOf(c.outcome), c.outcome.code), c.text);
    }
}

TEST(ResultKind, AnUnpackIsOkPackOrUsage)
{
    EXPECT_EQ(UnpackResultKind(false, true), ResultKind::Ok);
    EXPECT_EQ(UnpackResultKind(false, false), ResultKind::Pack);
    EXPECT_EQ(UnpackResultKind(true, false), ResultKind::Usage);
    EXPECT_EQ(ResultKindText(UnpackResultKind(false, false), 0), "pack 0");
}

} // namespace

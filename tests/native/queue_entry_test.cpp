// A queued file's states, the names it shows, the host its requests go to, and the words
// of the language-independent results.
#include "queue_entry.h"
#include "result_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using S = EntryState;

const S kStates[] = {S::NotStarted, S::Sizing, S::Waiting, S::Transferring,
                     S::Done,       S::Failed, S::Cancelled, S::Skipped};

const char* Name(S state)
{
    static const char* const kNames[] = {"NotStarted", "Sizing",    "Waiting",  "Transferring",
                                         "Done",       "Failed",    "Cancelled", "Skipped"};
    return kNames[static_cast<int>(state)];
}

// Every pair of states: the allowed ones are exactly these.
TEST(QueueEntry, GoesOnlyWhereItsLifeLeads)
{
    struct Case {
        S from;
        S to;
    };
    const Case allowed[] = {
        {S::NotStarted, S::Sizing},    {S::NotStarted, S::Waiting},     {S::NotStarted, S::Done},
        {S::NotStarted, S::Skipped},   {S::NotStarted, S::Cancelled},   {S::Sizing, S::Waiting},
        {S::Sizing, S::Cancelled},     {S::Waiting, S::Transferring},   {S::Waiting, S::Failed},
        {S::Waiting, S::Skipped},      {S::Waiting, S::Cancelled},      {S::Transferring, S::Done},
        {S::Transferring, S::Failed},  {S::Transferring, S::Cancelled}, {S::Failed, S::NotStarted},
        {S::Cancelled, S::NotStarted}, {S::Skipped, S::NotStarted},
    };
    for (const S from : kStates) {
        for (const S to : kStates) {
            bool expected = false;
            for (const Case& c : allowed) {
                expected = expected || (c.from == from && c.to == to);
            }
            EXPECT_EQ(IsAllowedTransition(from, to), expected) << Name(from) << " -> " << Name(to);
        }
    }
}

TEST(QueueEntry, EndsAreDoneFailedCancelledAndSkipped)
{
    for (const S state : kStates) {
        const bool end = state == S::Done || state == S::Failed || state == S::Cancelled || state == S::Skipped;
        EXPECT_EQ(IsEndState(state), end) << Name(state);
    }
}

TEST(QueueEntry, ShowsTheDestinationsLastPart)
{
    struct Case {
        const char* destination;
        const char* shown;
    };
    const Case cases[] = {
        {"C:\\Setup\\vc_redist.x86.exe", "vc_redist.x86.exe"},
        {"C:/Setup/data.cab", "data.cab"},
        {"C:\\Setup/mixed\\part2.bin", "part2.bin"},
        {"readme.txt", "readme.txt"},
        {"C:\\Setup\\", ""},
        {"\\\\server\\share\\Установка.exe", "Установка.exe"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShownFileName(c.destination), c.shown) << c.destination;
    }
}

TEST(QueueEntry, TellsHostsApartByScheme_HostAndPort)
{
    struct Case {
        const char* url;
        const char* host;
    };
    const Case cases[] = {
        {"http://example.com/a", "http://example.com:80"},
        {"HTTP://Example.COM/b?x=1", "http://example.com:80"},
        {"http://example.com:80/c", "http://example.com:80"},
        {"example.com/d", "http://example.com:80"},
        {"example.com", "http://example.com:80"},
        {"https://example.com/e", "https://example.com:443"},
        {"https://example.com:8443/f", "https://example.com:8443"},
        {"http://user:secret@example.com/g", "http://example.com:80"},
        {"http://127.0.0.1:8080/h", "http://127.0.0.1:8080"},
        {"http://[::1]:8080/i", "http://[::1]:8080"},
        {"http://[::1]/j", "http://[::1]:80"},
        {"http://example.com#k", "http://example.com:80"},
        {"http://example.com?l", "http://example.com:80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HostKey(c.url), c.host) << c.url;
    }
}

TEST(ResultKind, GivesOneWordPairPerKind)
{
    struct Case {
        ResultKind kind;
        unsigned long code;
        const char* text;
    };
    const Case cases[] = {
        {ResultKind::Ok, 0, "ok 0"},
        {ResultKind::Cancelled, 0, "cancelled 0"},
        {ResultKind::Usage, 0, "usage 0"},
        {ResultKind::Http, 404, "http 404"},
        {ResultKind::Network, 12029, "network 12029"},
        {ResultKind::Tls, 12157, "tls 12157"},
        {ResultKind::Redirect, 12156, "redirect 12156"},
        {ResultKind::Hash, 0, "hash 0"},
        {ResultKind::Signature, 4, "signature 4"},
        {ResultKind::File, 5, "file 5"},
        {ResultKind::Disk, 112, "disk 112"},
        {ResultKind::Pack, 0, "pack 0"},
        {ResultKind::Skipped, 0, "skipped 0"},
        {ResultKind::Pending, 0, "pending 0"},
        // A system code with its top bit set reads as the unsigned number it is.
        {ResultKind::File, 0x800B0100UL, "file 2148204800"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResultKindText(c.kind, c.code), c.text);
    }
}

} // namespace

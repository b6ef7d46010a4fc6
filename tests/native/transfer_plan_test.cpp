// The transfer's rules as tables: which statuses the download takes, where redirects may
// lead, when a broken try goes on from the part on disk, what a 206 must be, what is retried.
#include "transfer_plan.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(TransferPlan, JudgesEveryStatus)
{
    struct Case {
        unsigned status;
        bool rangeAsked;
        StatusVerdict verdict;
    } const cases[] = {
        {200, false, StatusVerdict::File},      {200, true, StatusVerdict::File},
        {206, true, StatusVerdict::File},       {206, false, StatusVerdict::Refused},
        {301, false, StatusVerdict::Redirect},  {302, false, StatusVerdict::Redirect},
        {303, false, StatusVerdict::Redirect},  {307, false, StatusVerdict::Redirect},
        {308, false, StatusVerdict::Redirect},  {308, true, StatusVerdict::Redirect},
        {300, false, StatusVerdict::Refused},   {304, false, StatusVerdict::Refused},
        {305, false, StatusVerdict::Refused},   {306, false, StatusVerdict::Refused},
        {401, false, StatusVerdict::Challenge}, {407, true, StatusVerdict::Challenge},
        {403, false, StatusVerdict::Refused},   {404, false, StatusVerdict::Refused},
        {416, true, StatusVerdict::Refused},    {201, false, StatusVerdict::Refused},
        {204, false, StatusVerdict::Refused},   {500, false, StatusVerdict::Refused},
        {0, false, StatusVerdict::Refused},     {100, false, StatusVerdict::Refused},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JudgeStatus(c.status, c.rangeAsked), c.verdict) << c.status << (c.rangeAsked ? " range" : "");
        EXPECT_EQ(IsRedirectStatus(c.status), c.verdict == StatusVerdict::Redirect) << c.status;
    }
}

TEST(TransferPlan, RedirectsStayWithinTenAndNeverLeaveHttps)
{
    using S = RedirectScheme;
    using V = RedirectVerdict;
    struct Case {
        const char* label;
        int number;
        bool split;
        RedirectScheme scheme;
        bool secureSoFar;
        RedirectVerdict verdict;
    } const cases[] = {
        {"first, http to http", 1, true, S::Http, false, V::Follow},
        {"http to https", 1, true, S::Https, false, V::Follow},
        {"https to https", 3, true, S::Https, true, V::Follow},
        {"the tenth", kMaxRedirects, true, S::Http, false, V::Follow},
        {"the eleventh", kMaxRedirects + 1, true, S::Http, false, V::Failed},
        {"the eleventh, to https", kMaxRedirects + 1, true, S::Https, true, V::Failed},
        {"https to http", 1, true, S::Http, true, V::Insecure},
        {"to ftp", 1, true, S::Other, false, V::Failed},
        {"to ftp from https", 1, true, S::Other, true, V::Failed},
        {"not a URL", 1, false, S::Other, false, V::Failed},
        {"not a URL from https", 2, false, S::Http, true, V::Failed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JudgeRedirect(c.number, c.split, c.scheme, c.secureSoFar), c.verdict) << c.label;
    }
}

TEST(TransferPlan, ResumesOnlyAKnownPartOfTheSameVersion)
{
    struct Case {
        const char* label;
        FileOnDisk file;
        std::uint64_t offset;
    } const cases[] = {
        {"a part with a validator", {4096, true, 10000, true, false}, 4096},
        {"nothing on disk", {0, true, 10000, true, false}, 0},
        {"no known size", {4096, false, 0, true, false}, 0},
        {"all of it on disk", {10000, true, 10000, true, false}, 0},
        {"more than announced", {12000, true, 10000, true, false}, 0},
        {"no validator", {4096, true, 10000, false, false}, 0},
        {"ranges refused", {4096, true, 10000, true, true}, 0},
        {"one byte short", {9999, true, 10000, true, false}, 9999},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResumeOffset(c.file), c.offset) << c.label;
    }
}

TEST(TransferPlan, TakesAPartOnlyWhenItIsTheRestAskedFor)
{
    const char kRest[] = "bytes 4096-9999/10000";
    const char kDate[] = "Tue, 01 Dec 2026 10:00:00 GMT";
    struct Case {
        const char* label;
        const char* validator; // what If-Range sent
        PartAnswer part;
        bool acceptable;
    } const cases[] = {
        {"the rest, length matching", "\"v1\"", {kRest, "", "\"v1\"", "", true, 5904}, true},
        {"the rest, typed", "\"v1\"", {kRest, "application/octet-stream", "\"v1\"", "", true, 5904}, true},
        {"the rest under the date", kDate, {kRest, "", "W/\"v1\"", kDate, true, 5904}, true},
        // A part framed by chunks or by the close could run past the file's end.
        {"the rest, no length", "\"v1\"", {kRest, "", "\"v1\"", "", false, 0}, false},
        {"the rest, another length", "\"v1\"", {kRest, "", "\"v1\"", "", true, 5000}, false},
        {"the rest, a longer length", "\"v1\"", {kRest, "", "\"v1\"", "", true, 10904}, false},
        {"from another byte", "\"v1\"", {"bytes 0-9999/10000", "", "\"v1\"", "", true, 10000}, false},
        {"another total", "\"v1\"", {"bytes 4096-19999/20000", "", "\"v1\"", "", true, 15904}, false},
        {"short of the end", "\"v1\"", {"bytes 4096-8999/10000", "", "\"v1\"", "", true, 4904}, false},
        {"no range", "\"v1\"", {"", "", "\"v1\"", "", true, 5904}, false},
        // Another version's bytes, or bytes that do not say whose they are.
        {"another tag", "\"v1\"", {kRest, "", "\"v2\"", "", true, 5904}, false},
        {"no tag", "\"v1\"", {kRest, "", "", "", true, 5904}, false},
        {"another date", kDate, {kRest, "", "", "Wed, 02 Dec 2026 10:00:00 GMT", true, 5904}, false},
        // Several parts in one body, whatever the top-level range says.
        {"multipart", "\"v1\"", {kRest, "multipart/byteranges; boundary=SEP", "\"v1\"", "", true, 5904}, false},
        {"multipart, any case", "\"v1\"", {kRest, " Multipart/ByteRanges ;b=x", "\"v1\"", "", true, 5904}, false},
    };
    for (const Case& c : cases) {
        PartAsked asked;
        asked.resumeFrom = 4096;
        asked.fullSize = 10000;
        asked.validator = c.validator;
        EXPECT_EQ(IsAcceptablePart(asked, c.part), c.acceptable) << c.label;
    }
}

TEST(TransferPlan, RetriesOnceTheFileHasBegunOrAConnectionClosedUnanswered)
{
    struct Case {
        bool bodyBegun;
        bool closedUnanswered;
        int retriesLeft;
        bool retried;
    } const cases[] = {
        {true, false, 1, true},   {true, false, 3, true},  {true, false, 0, false},
        {false, false, 3, false}, {false, false, 0, false},
        // A connection that closed before any byte of an answer, on the first try or a later one.
        {false, true, 2, true},   {false, true, 1, true},  {false, true, 0, false},
        {true, true, 1, true},    {true, true, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsRetried(c.bodyBegun, c.closedUnanswered, c.retriesLeft), c.retried)
            << c.bodyBegun << " " << c.closedUnanswered << " " << c.retriesLeft;
    }
}

TEST(TransferPlan, AFailureGoesOnToAnotherTryThenAnotherUrlThenEnds)
{
    using F = FailureReach;
    struct Case {
        FailureReach reach;
        bool retried;
        bool urlLeft;
        bool stopAsked;
        Step step;
    } const cases[] = {
        {F::Try, true, false, false, Step::RetryThisUrl},
        {F::Try, true, true, false, Step::RetryThisUrl},
        // The wait before the next try notices a stop.
        {F::Try, true, true, true, Step::RetryThisUrl},
        {F::Try, false, true, false, Step::NextUrl},
        {F::Try, false, false, false, Step::Ended},
        {F::Try, false, true, true, Step::Ended},
        {F::Url, false, true, false, Step::NextUrl},
        {F::Url, true, true, false, Step::NextUrl}, // only a broken try is retried
        {F::Url, false, false, false, Step::Ended},
        {F::Url, false, true, true, Step::Ended},
        {F::Here, true, true, false, Step::Ended},
        {F::Here, false, true, false, Step::Ended},
        {F::Here, false, false, false, Step::Ended},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StepAfterFailure(c.reach, c.retried, c.urlLeft, c.stopAsked), c.step)
            << static_cast<int>(c.reach) << c.retried << c.urlLeft << c.stopAsked;
    }
}

TEST(TransferPlan, ResumesFromWhatTheUrlInHandGaveSoFar)
{
    FileSoFar soFar;
    soFar.bodyBegun = true;
    soFar.fullSizeKnown = true;
    soFar.fullSize = 10000;
    soFar.validator = "\"v1\"";
    EXPECT_EQ(ResumeOffset(soFar, 4096), 4096u);
    EXPECT_EQ(ResumeOffset(soFar, 0), 0u);
    EXPECT_EQ(ResumeOffset(soFar, 10000), 0u);
    soFar.rangesRefused = true;
    EXPECT_EQ(ResumeOffset(soFar, 4096), 0u);
    soFar.rangesRefused = false;
    soFar.validator.clear();
    EXPECT_EQ(ResumeOffset(soFar, 4096), 0u);
}

TEST(TransferPlan, ASendThatMetAClosedConnectionIsABrokenOne)
{
    struct Case {
        unsigned long error;
        bool closed;
    } const cases[] = {
        {12030, true},  // aborted
        {12031, true},  // reset
        {12152, true},  // no valid answer
        {12002, false}, // silence, timed by the worker
        {12029, false}, // no connection at all
        {12007, false}, // no such name
        {12157, false}, // no secure channel
        {12175, false}, // a refused certificate
        {0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsClosedBeforeAnswer(c.error), c.closed) << c.error;
    }
}

TEST(TransferPlan, GoesOnThroughTheSecondClientOnlyForHttpsItCannotNegotiate)
{
    using R = TransportRoom;
    struct Case {
        R current;
        bool allowed;
        bool secure;
        unsigned long error;
        R next;
        bool impossible;
    } const cases[] = {
        {R::First, true, true, 12157, R::Second, false},
        {R::First, false, true, 12157, R::First, false}, // the plain calls: WinINet only
        {R::First, true, false, 12157, R::First, false}, // plain http never switches
        {R::First, true, true, 12029, R::First, false},  // cannot connect at all
        {R::First, true, true, 12045, R::First, false},  // an untrusted certificate
        {R::First, true, true, 12037, R::First, false},
        {R::First, true, true, 12038, R::First, false},
        {R::First, true, true, 12002, R::First, false},
        {R::First, true, true, 0, R::First, false},
        {R::Second, true, true, 12157, R::Second, true}, // both failed: never back again
        {R::Second, true, true, 12175, R::Second, false},
        {R::Second, true, true, 12029, R::Second, false},
        {R::Second, true, false, 12157, R::Second, false},
    };
    for (const Case& c : cases) {
        const bool second = c.current == R::Second;
        EXPECT_EQ(NextTransport(c.current, c.allowed, c.secure, c.error), c.next)
            << second << c.allowed << c.secure << " " << c.error;
        EXPECT_EQ(IsSecureConnectionImpossible(c.current, c.secure, c.error), c.impossible)
            << second << c.secure << " " << c.error;
    }
}

} // namespace

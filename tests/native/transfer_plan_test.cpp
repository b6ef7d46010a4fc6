// The transfer's rules as tables: which statuses the download takes, where redirects may
// lead, when a broken try goes on from the part on disk, what a 206 must be, what is retried.
#include "transfer_plan.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Each row goes through two functions, so JudgeStatus and IsRedirectStatus cannot drift apart. A
// 206 is a file only if a range was asked for: {206, true} gives File and {206, false} gives
// Refused, since a part nobody asked for would be taken for the whole. A 200 is a file either way,
// because a server may ignore the range and send everything.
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
        // The " range" suffix tells apart rows that share a status, such as the two for 200.
        EXPECT_EQ(JudgeStatus(c.status, c.rangeAsked), c.verdict) << c.status << (c.rangeAsked ? " range" : "");
        // IsRedirectStatus is not told about the range, so both rows for 308 must give the same
        // answer.
        EXPECT_EQ(IsRedirectStatus(c.status), c.verdict == StatusVerdict::Redirect) << c.status;
    }
}

// The rows also fix which rule wins when several apply. Past the limit the verdict is Failed even
// for a step from https to https. A target that could not be split is Failed even where the scheme
// says Http on a secure chain, which would otherwise be Insecure.
TEST(TransferPlan, RedirectsStayWithinTenAndNeverLeaveHttps)
{
    using S = RedirectScheme;
    using V = RedirectVerdict;
    // number counts from 1 and includes the redirect being judged, so kMaxRedirects itself is
    // still followed and kMaxRedirects + 1 is not. secureSoFar tells whether the chain has reached
    // https; Http is then a downgrade, while before that it is followed.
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
    // What the URL in hand gave so far, and the bytes on disk.
    struct FileOnDisk {
        std::uint64_t bytesWritten;
        bool fullSizeKnown;
        std::uint64_t fullSize;
        bool validatorKnown;
        bool rangesRefused;
    };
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
        FileSoFar soFar;
        soFar.bodyBegun = true;
        soFar.fullSizeKnown = c.file.fullSizeKnown;
        soFar.fullSize = c.file.fullSize;
        soFar.validator = c.file.validatorKnown ? "\"v1\"" : "";
        soFar.rangesRefused = c.file.rangesRefused;
        EXPECT_EQ(ResumeOffset(soFar, c.file.bytesWritten), c.offset) << c.label;
    }
}

// The request behind every row is the same: go on at byte 4096 of a 10000-byte file. An acceptable
// answer must therefore start at 4096, end at 9999, name 10000 as the total, announce a length of
// 5904 and carry the validator that was sent.
TEST(TransferPlan, TakesAPartOnlyWhenItIsTheRestAskedFor)
{
    // Both ends of a byte range are inclusive, so this one holds 9999 - 4096 + 1 = 5904 bytes.
    const char kRest[] = "bytes 4096-9999/10000";
    // With a date as validator the part's date decides: the row with a weak tag passes because its
    // date is equal, and a later date fails.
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
        // A new request is built for each row, differing just in its validator, which is either a
        // quoted tag or the date.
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

TEST(TransferPlan, AConnectionThatClosedUnansweredIsABrokenOne)
{
    using F = TransferFailure;
    for (const TransferFailure failure : {F::ClosedBeforeAnswer, F::EmptyAnswer}) {
        EXPECT_TRUE(IsClosedUnanswered(failure)) << static_cast<int>(failure);
    }
    for (const TransferFailure failure : {F::None, F::Silence, F::ConnectFailed, F::ConnectionBroken, F::SecureChannel,
                                          F::Certificate, F::HttpStatus, F::NoValidResponse}) {
        EXPECT_FALSE(IsClosedUnanswered(failure)) << static_cast<int>(failure);
    }
}

// The rows name the first client's codes, as its transport maps them.
TEST(TransferPlan, GoesOnThroughTheSecondClientOnlyForHttpsItCannotNegotiate)
{
    const ClientFailureCodes wininet = {12002, 12157, {12030, 12031, 12152},
                                        {12037, 12038, 12044, 12045, 12055, 12056, 12057, 12169, 12170}};
    const std::size_t kFirst = 0;
    const std::size_t kSecond = 1;
    const std::size_t kCount = 2;
    struct Case {
        std::size_t current;
        bool allowed;
        bool secure;
        unsigned long error;
        std::size_t next;
        bool impossible;
    } const cases[] = {
        {kFirst, true, true, 12157, kSecond, false},
        {kFirst, false, true, 12157, kFirst, false}, // the plain calls: WinINet only
        {kFirst, true, false, 12157, kFirst, false}, // plain http never switches
        {kFirst, true, true, 12029, kFirst, false},  // cannot connect at all
        {kFirst, true, true, 12045, kFirst, false},  // an untrusted certificate
        {kFirst, true, true, 12037, kFirst, false},
        {kFirst, true, true, 12038, kFirst, false},
        {kFirst, true, true, 12002, kFirst, false},
        {kFirst, true, true, 0, kFirst, false},
        {kSecond, true, true, 12157, kSecond, true}, // both failed: never back again
        {kSecond, true, true, 12175, kSecond, false},
        {kSecond, true, true, 12029, kSecond, false},
        {kSecond, true, false, 12157, kSecond, false},
    };
    for (const Case& c : cases) {
        const TransferFailure failure = SendFailureOf(wininet, static_cast<std::uint32_t>(c.error));
        EXPECT_EQ(NextTransport(c.current, kCount, c.allowed, c.secure, failure), c.next)
            << c.current << c.allowed << c.secure << " " << c.error;
        EXPECT_EQ(IsSecureConnectionImpossible(c.current, c.secure, failure), c.impossible)
            << c.current << c.secure << " " << c.error;
    }
    // A third transport is tried only once there is one.
    const TransferFailure tls = TransferFailure::SecureChannel;
    EXPECT_EQ(NextTransport(kSecond, 3, true, true, tls), 2u);
    EXPECT_EQ(NextTransport(2, 3, true, true, tls), 2u);
    EXPECT_TRUE(IsSecureConnectionImpossible(2, true, tls));
}

} // namespace

// What a download that is tried again asks for, and what it accepts as the rest of its file.
#include "resume_request.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(ResumeRequest, RetryDelaysDoubleUpToHalfAMinute)
{
    // The delay is 2^(retry - 1) seconds until the cap: the fifth retry waits 16 seconds, and the
    // sixth would wait 32 but is held to 30.
    const unsigned expected[] = {1, 2, 4, 8, 16, 30, 30, 30, 30, 30};
    // Retries are counted from 1, hence the shifted index into the table.
    for (int retry = 1; retry <= 10; ++retry) {
        EXPECT_EQ(RetryDelaySeconds(retry), expected[retry - 1]) << "retry " << retry;
    }
}

// The two dates are exactly 60 seconds apart, the smallest gap at which a Last-Modified date
// counts as strong. Moving either one changes the outcome of many rows below.
const char kModified[] = "Tue, 01 Dec 2026 10:00:00 GMT";
const char kMinuteLater[] = "Tue, 01 Dec 2026 10:01:00 GMT";

TEST(ResumeRequest, ChoosesAValidatorARangeCanDependOn)
{
    // A strong entity tag is taken first, and then the Last-Modified date if IsStrongDate accepts
    // it against the Date. If neither will do, the validator is empty. A weak tag does not promise
    // identical bytes, so joining two parts under it could mix two versions of a file. Values with
    // a line break are dropped because the validator is later written into a request header line.
    struct Case {
        const char* label;
        const char* entityTag;
        const char* lastModified;
        const char* date;
        const char* validator;
    } const cases[] = {
        {"strong tag", "\"v1\"", kModified, kMinuteLater, "\"v1\""},
        {"strong tag, no date", "\"v1\"", "", "", "\"v1\""},
        {"weak tag: the strong date instead", "W/\"v1\"", kModified, kMinuteLater, kModified},
        {"weak tag, the date without a Date", "W/\"v1\"", kModified, "", ""},
        {"weak tag, the date too recent", "W/\"v1\"", kModified, "Tue, 01 Dec 2026 10:00:59 GMT", ""},
        {"weak tag and no date", "W/\"v1\"", "", kMinuteLater, ""},
        {"unquoted tag", "v1", "", "", ""},
        {"strong date only", "", kModified, kMinuteLater, kModified},
        {"date only, no Date", "", kModified, "", ""},
        {"neither", "", "", "", ""},
        {"blanks around the tag", "  \"v1\" ", "", "", "\"v1\""},
        {"a line break in the tag", "\"v1\"\r\nX-Injected: 1", "", "", ""},
        {"a line break in the date", "", "Tue\r\nX: 1", kMinuteLater, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResumeValidator(c.entityTag, c.lastModified, c.date), c.validator) << c.label;
    }
}

TEST(ResumeRequest, ADateIsStrongOnlyAMinuteBeforeTheAnswersDate)
{
    // The gap is worked out over the calendar, not within one day. From 28 Feb 2026 23:59:59 to 1
    // Mar 00:00:58 is 59 seconds, one too few, and from 29 Feb 2028 23:59:59 to 1 Mar 00:00:59 is
    // 60. Text that is not in the one fixed form, ending in GMT and with an hour below 24, makes
    // the date weak instead of being guessed at. Blanks around it are ignored.
    struct Case {
        const char* lastModified;
        const char* date;
        bool strong;
    } const cases[] = {
        {kModified, kMinuteLater, true},
        {kModified, "Tue, 01 Dec 2026 10:00:59 GMT", false},
        {kModified, kModified, false},
        {kMinuteLater, kModified, false},                       // modified after it was sent
        {kModified, "Wed, 02 Dec 2026 00:00:00 GMT", true},     // across a day
        {"Fri, 31 Dec 1999 23:59:30 GMT", "Sat, 01 Jan 2000 00:00:30 GMT", true}, // across a year
        {"Sat, 28 Feb 2026 23:59:59 GMT", "Sun, 01 Mar 2026 00:00:58 GMT", false}, // 59 s, no 29 Feb
        {"Tue, 29 Feb 2028 23:59:59 GMT", "Wed, 01 Mar 2028 00:00:59 GMT", true},   // leap year
        {kModified, "", false},                                 // no Date: weak
        {"", kMinuteLater, false},
        {"Tuesday, 01-Dec-26 10:00:00 GMT", kMinuteLater, false}, // an older form is not taken
        {"Tue Dec  1 10:00:00 2026", kMinuteLater, false},
        {"Tue, 01 Dec 2026 10:00:00 UTC", kMinuteLater, false},
        {"Tue, 01 Dex 2026 10:00:00 GMT", kMinuteLater, false},
        {"Tue, 01 Dec 2026 24:00:00 GMT", kMinuteLater, false},
        {"Tue, 1x Dec 2026 10:00:00 GMT", kMinuteLater, false},
        {" Tue, 01 Dec 2026 10:00:00 GMT ", kMinuteLater, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsStrongDate(c.lastModified, c.date), c.strong) << c.lastModified << " / " << c.date;
    }
}

TEST(ResumeRequest, APartIsTheSameVersionOnlyUnderTheValidatorSent)
{
    // The validator that was sent decides which field is compared: a quoted tag against the entity
    // tag, a date against Last-Modified. The other field cannot stand in, so a matching date does
    // not help when the tag is gone. An empty validator matches nothing, not even empty fields.
    struct Case {
        const char* label;
        const char* validator;
        const char* entityTag;
        const char* lastModified;
        bool same;
    } const cases[] = {
        {"the same tag", "\"v1\"", "\"v1\"", "", true},
        {"the same tag, blanks", "\"v1\"", " \"v1\" ", "", true},
        {"another tag", "\"v1\"", "\"v2\"", "", false},
        {"the tag made weak", "\"v1\"", "W/\"v1\"", "", false},
        {"no tag", "\"v1\"", "", kModified, false},
        {"the same date", kModified, "W/\"v1\"", kModified, true},
        {"another date", kModified, "", kMinuteLater, false},
        {"no date", kModified, "\"v1\"", "", false},
        {"nothing was sent", "", "", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSameVersion(c.validator, c.entityTag, c.lastModified), c.same) << c.label;
    }
}

TEST(ResumeRequest, RangesAreRefusedOnlyByNone)
{
    // The word is matched in any case and with blanks around it. A missing field, passed as an
    // empty text, is not a refusal, so a range may still be tried.
    EXPECT_TRUE(RangesRefused("none"));
    EXPECT_TRUE(RangesRefused(" None "));
    EXPECT_FALSE(RangesRefused("bytes"));
    EXPECT_FALSE(RangesRefused(""));
}

TEST(ResumeRequest, AsksForTheRestOfTheSameVersion)
{
    // Byte positions start at 0, so the number of bytes already held is also the first position to
    // ask for, and the open end asks for everything after it. If-Range makes a server whose file
    // has changed send the whole new file instead of a part. Both fields end in a line break, so
    // further header lines can follow directly.
    EXPECT_EQ(RangeRequestFields(26843545, "\"v1\""), "Range: bytes=26843545-\r\nIf-Range: \"v1\"\r\n");
}

TEST(ResumeRequest, AcceptsOnlyTheRestOfTheFileItAskedFor)
{
    // The part must start at the offset, end at total - 1 and name the same total: with 400 of
    // 1000 bytes held, that is 400-999/1000. Anything else, appended to the bytes on disk, would
    // leave a gap, an overlap or a mix of two files. The last row's total is 2^64, which has to
    // fail as a number instead of wrapping to 0.
    struct Case {
        const char* contentRange;
        std::uint64_t offset;
        std::uint64_t total;
        bool accepted;
    } const cases[] = {
        {"bytes 400-999/1000", 400, 1000, true},
        {"Bytes 400-999/1000", 400, 1000, true},
        {"bytes 0-999/1000", 400, 1000, false},     // starts elsewhere
        {"bytes 400-998/1000", 400, 1000, false},   // stops short of the end
        {"bytes 400-1999/2000", 400, 1000, false},  // another total: another file
        {"bytes 400-999/*", 400, 1000, false},      // total unknown
        {"bytes */1000", 400, 1000, false},         // an unsatisfied range
        {"bytes 400-999/1000x", 400, 1000, false},
        {"bytes 400-999", 400, 1000, false},
        {"", 400, 1000, false},
        {"bytes 400-999/18446744073709551616", 400, 1000, false}, // past 64 bits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsRestOfFile(c.contentRange, c.offset, c.total), c.accepted) << c.contentRange;
    }
}

// The three forms of a Content-Range, as the resumed download and the queue's sizing read it.
TEST(ResumeRequest, ReadsAContentRange)
{
    struct Case {
        const char* text;
        bool read;
        bool satisfied;
        std::uint64_t first;
        std::uint64_t last;
        bool totalKnown;
        std::uint64_t total;
    } const cases[] = {
        {"bytes 0-0/1048576", true, true, 0, 0, true, 1048576},
        {" BYTES 400-999/1000 ", true, true, 400, 999, true, 1000},
        {"bytes 0-0/*", true, true, 0, 0, false, 0},
        {"bytes */0", true, false, 0, 0, true, 0},
        {"bytes */6442450944", true, false, 0, 0, true, 6442450944},
        {"bytes */*", false, false, 0, 0, false, 0},
        {"bytes 5-4/10", false, false, 0, 0, false, 0},   // ends before it starts
        {"bytes 0-10/10", false, false, 0, 0, false, 0},  // ends past its total
        {"bytes 0-0/0", false, false, 0, 0, false, 0},
        {"bytes 0 - 0/10", false, false, 0, 0, false, 0},
        {"bytes -5/10", false, false, 0, 0, false, 0},
        {"bytes 0-0/10/", false, false, 0, 0, false, 0},
        {"items 0-0/10", false, false, 0, 0, false, 0},
        {"bytes 0-0/18446744073709551616", false, false, 0, 0, false, 0},
        {"", false, false, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        ContentRange range;
        EXPECT_EQ(ReadContentRange(c.text, range), c.read) << c.text;
        EXPECT_EQ(range.satisfied, c.satisfied) << c.text;
        EXPECT_EQ(range.first, c.first) << c.text;
        EXPECT_EQ(range.last, c.last) << c.text;
        EXPECT_EQ(range.totalKnown, c.totalKnown) << c.text;
        EXPECT_EQ(range.total, c.total) << c.text;
    }
}

} // namespace

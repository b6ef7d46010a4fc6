// What a download that is tried again asks for, and what it accepts as the rest of its file.
#include "resume_request.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(ResumeRequest, RetryDelaysDoubleUpToHalfAMinute)
{
    const unsigned expected[] = {1, 2, 4, 8, 16, 30, 30, 30, 30, 30};
    for (int retry = 1; retry <= 10; ++retry) {
        EXPECT_EQ(RetryDelaySeconds(retry), expected[retry - 1]) << "retry " << retry;
    }
}

TEST(ResumeRequest, ChoosesAValidatorARangeCanDependOn)
{
    struct Case {
        const char* label;
        const char* entityTag;
        const char* lastModified;
        const char* validator;
    } const cases[] = {
        {"strong tag", "\"v1\"", "Tue, 01 Dec 2026 10:00:00 GMT", "\"v1\""},
        {"weak tag: the date instead", "W/\"v1\"", "Tue, 01 Dec 2026 10:00:00 GMT", "Tue, 01 Dec 2026 10:00:00 GMT"},
        {"weak tag and no date", "W/\"v1\"", "", ""},
        {"unquoted tag", "v1", "", ""},
        {"date only", "", "Tue, 01 Dec 2026 10:00:00 GMT", "Tue, 01 Dec 2026 10:00:00 GMT"},
        {"neither", "", "", ""},
        {"blanks around the tag", "  \"v1\" ", "", "\"v1\""},
        {"a line break in the tag", "\"v1\"\r\nX-Injected: 1", "", ""},
        {"a line break in the date", "", "Tue\r\nX: 1", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResumeValidator(c.entityTag, c.lastModified), c.validator) << c.label;
    }
}

TEST(ResumeRequest, RangesAreRefusedOnlyByNone)
{
    EXPECT_TRUE(RangesRefused("none"));
    EXPECT_TRUE(RangesRefused(" None "));
    EXPECT_FALSE(RangesRefused("bytes"));
    EXPECT_FALSE(RangesRefused(""));
}

TEST(ResumeRequest, AsksForTheRestOfTheSameVersion)
{
    EXPECT_EQ(RangeRequestFields(26843545, "\"v1\""), "Range: bytes=26843545-\r\nIf-Range: \"v1\"\r\n");
}

TEST(ResumeRequest, AcceptsOnlyTheRestOfTheFileItAskedFor)
{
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

} // namespace

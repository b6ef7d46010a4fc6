// A queued file's size before its first body: what is asked, and what an answer tells.
#include "queue_size.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using K = SizeVerdict::Kind;

TEST(QueueSize, AsksNothingOfAFileThereOrAGivenSize)
{
    EXPECT_EQ(StartSizing(true, true), SizingStart::AlreadyThere);
    EXPECT_EQ(StartSizing(true, false), SizingStart::AlreadyThere);
    EXPECT_EQ(StartSizing(false, true), SizingStart::Given);
    EXPECT_EQ(StartSizing(false, false), SizingStart::AskHead);
}

struct AnswerCase {
    const char* label;
    unsigned status;
    std::vector<std::string> contentLengths;
    std::vector<std::string> transferCodings;
    std::string contentRange;
    K kind;
    std::uint64_t size;
};

SizeAnswer AnswerOf(const AnswerCase& c)
{
    SizeAnswer answer;
    answer.status = c.status;
    answer.contentLengths = c.contentLengths;
    answer.transferCodings = c.transferCodings;
    answer.contentRange = c.contentRange;
    return answer;
}

TEST(QueueSize, TakesAHeadsLengthOnlyWhenItFramesABody)
{
    const AnswerCase cases[] = {
        {"a length", 200, {"1048576"}, {}, "", K::Known, 1048576},
        {"a length past 4 GiB", 200, {"6442450944"}, {}, "", K::Known, 6442450944},
        {"the same length twice", 200, {"10", "10"}, {}, "", K::Known, 10},
        {"a HEAD's 0 is no size", 200, {"0"}, {}, "", K::AskRange, 0},
        {"no length", 200, {}, {}, "", K::AskRange, 0},
        {"chunked: no length", 200, {"10"}, {"chunked"}, "", K::AskRange, 0},
        {"two lengths", 200, {"10", "11"}, {}, "", K::AskRange, 0},
        {"no number", 200, {"ten"}, {}, "", K::AskRange, 0},
        {"a sign", 200, {"+10"}, {}, "", K::AskRange, 0},
        {"past 64 bits", 200, {"18446744073709551616"}, {}, "", K::AskRange, 0},
        {"no HEAD here", 404, {"10"}, {}, "", K::AskRange, 0},
        {"HEAD not allowed", 405, {}, {}, "", K::AskRange, 0},
        {"HEAD not implemented", 501, {}, {}, "", K::AskRange, 0},
        {"an address signed for GET only", 403, {}, {}, "", K::AskRange, 0},
        {"a server that mishandles HEAD", 500, {}, {}, "", K::AskRange, 0},
        {"a bad request", 400, {}, {}, "", K::AskRange, 0},
        {"no content", 204, {}, {}, "", K::AskRange, 0},
        {"credentials: the transfer asks", 401, {}, {}, "", K::Unknown, 0},
        {"proxy credentials", 407, {}, {}, "", K::Unknown, 0},
        {"a redirect not followed", 302, {}, {}, "", K::Unknown, 0},
        {"a permanent redirect not followed", 308, {}, {}, "", K::Unknown, 0},
        {"no answer at all", 0, {}, {}, "", K::Unknown, 0},
    };
    for (const AnswerCase& c : cases) {
        const SizeVerdict verdict = JudgeHeadAnswer(AnswerOf(c));
        EXPECT_EQ(verdict.kind, c.kind) << c.label;
        EXPECT_EQ(verdict.size, c.size) << c.label;
    }
}

TEST(QueueSize, AsksForTheFirstByteAlone)
{
    EXPECT_EQ(SizeRangeField(), "Range: bytes=0-0\r\n");
}

TEST(QueueSize, ReadsTheTotalOfTheFirstByte)
{
    const AnswerCase cases[] = {
        {"the first byte of a total", 206, {"1"}, {}, "bytes 0-0/1048576", K::Known, 1048576},
        {"more than the first byte", 206, {"1024"}, {}, "bytes 0-1023/1048576", K::Known, 1048576},
        {"a one-byte file", 206, {"1"}, {}, "bytes 0-0/1", K::Known, 1},
        {"in any case, blanks around", 206, {}, {}, " Bytes 0-0/77 ", K::Known, 77},
        {"a total past 4 GiB", 206, {}, {}, "bytes 0-0/6442450944", K::Known, 6442450944},
        {"a total not known", 206, {"1"}, {}, "bytes 0-0/*", K::Unknown, 0},
        {"another first byte", 206, {"1"}, {}, "bytes 5-5/100", K::Unknown, 0},
        {"no Content-Range", 206, {"1"}, {}, "", K::Unknown, 0},
        {"a range past its total", 206, {"1"}, {}, "bytes 0-10/10", K::Unknown, 0},
        {"another unit", 206, {"1"}, {}, "items 0-0/10", K::Unknown, 0},
        {"a total past 64 bits", 206, {}, {}, "bytes 0-0/18446744073709551616", K::Unknown, 0},
        {"ranges ignored: the whole file's length", 200, {"5000"}, {}, "", K::Known, 5000},
        {"ranges ignored: an empty file", 200, {"0"}, {}, "", K::Known, 0},
        {"ranges ignored, no length", 200, {}, {}, "", K::Unknown, 0},
        {"ranges ignored, in chunks", 200, {"5000"}, {"chunked"}, "", K::Unknown, 0},
        {"an empty file has no first byte", 416, {}, {}, "bytes */0", K::Known, 0},
        {"not satisfiable for a file that has bytes", 416, {}, {}, "bytes */10", K::Unknown, 0},
        {"not satisfiable, no Content-Range", 416, {}, {}, "", K::Unknown, 0},
        {"refused", 404, {"10"}, {}, "", K::Unknown, 0},
        {"credentials", 401, {}, {}, "", K::Unknown, 0},
        {"no answer at all", 0, {}, {}, "", K::Unknown, 0},
    };
    for (const AnswerCase& c : cases) {
        const SizeVerdict verdict = JudgeRangeAnswer(AnswerOf(c));
        EXPECT_EQ(verdict.kind, c.kind) << c.label;
        EXPECT_EQ(verdict.size, c.size) << c.label;
    }
}

} // namespace

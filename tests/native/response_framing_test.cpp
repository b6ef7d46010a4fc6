// The length of a response's body from its Content-Length and Transfer-Encoding fields, the
// status line, and whether a body the client ended is the whole of it.
#include "response_framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct FramingCase {
    const char* label;
    std::vector<std::string> contentLengths;
    std::vector<std::string> transferCodings;
    BodyFraming::Kind kind;
    std::uint64_t length;
};

const std::vector<std::string> kNone;
const std::vector<std::string> kChunked = {"chunked"};

TEST(ResponseFraming, FollowsHttpMessageFraming)
{
    const FramingCase cases[] = {
        {"no field", {}, kNone, BodyFraming::UntilEnd, 0},
        {"a length", {"20000"}, kNone, BodyFraming::Announced, 20000},
        {"zero", {"0"}, kNone, BodyFraming::Announced, 0},
        {"blanks around it", {" \t42 "}, kNone, BodyFraming::Announced, 42},
        {"largest 64-bit value", {"18446744073709551615"}, kNone, BodyFraming::Announced, UINT64_MAX},
        {"past 64 bits", {"18446744073709561616"}, kNone, BodyFraming::Invalid, 0},
        {"negative", {"-1"}, kNone, BodyFraming::Invalid, 0},
        {"a sign", {"+5"}, kNone, BodyFraming::Invalid, 0},
        {"no digits", {"abc"}, kNone, BodyFraming::Invalid, 0},
        {"empty", {""}, kNone, BodyFraming::Invalid, 0},
        {"digits then text", {"12abc"}, kNone, BodyFraming::Invalid, 0},
        {"two numbers in one value", {"1 2"}, kNone, BodyFraming::Invalid, 0},
        {"the same twice", {"100", "100"}, kNone, BodyFraming::Announced, 100},
        {"the same as a list", {"100, 100"}, kNone, BodyFraming::Announced, 100},
        {"two different fields", {"100", "200"}, kNone, BodyFraming::Invalid, 0},
        {"two different in a list", {"100,200"}, kNone, BodyFraming::Invalid, 0},
        {"an empty list element", {"100,"}, kNone, BodyFraming::Invalid, 0},
        {"chunked beside a larger length", {"50000"}, kChunked, BodyFraming::Chunked, 0},
        {"chunked beside an invalid length", {"-1"}, kChunked, BodyFraming::Chunked, 0},
        {"chunked alone", {}, kChunked, BodyFraming::Chunked, 0},
        {"chunked in capitals", {}, {" Chunked "}, BodyFraming::Chunked, 0},
        {"chunked after another coding", {}, {"gzip, chunked"}, BodyFraming::Chunked, 0},
        {"chunked in the last of two fields", {}, {"gzip", "chunked"}, BodyFraming::Chunked, 0},
        {"another coding last", {"100"}, {"chunked, gzip"}, BodyFraming::UntilEnd, 0},
        {"another coding alone", {"100"}, {"gzip"}, BodyFraming::UntilEnd, 0},
        {"an empty coding", {"100"}, {""}, BodyFraming::UntilEnd, 0},
        {"a word that contains chunked", {}, {"xchunked"}, BodyFraming::UntilEnd, 0},
    };
    for (const FramingCase& c : cases) {
        const BodyFraming framing = DecideBodyFraming(c.contentLengths, c.transferCodings);
        EXPECT_EQ(framing.kind, c.kind) << c.label;
        EXPECT_EQ(framing.length, c.length) << c.label;
    }
}

TEST(ResponseHead, OnlyARealHttp1StatusLineCounts)
{
    struct HeadCase {
        const char* label;
        std::string head;
        bool real;
    };
    const HeadCase cases[] = {
        {"HTTP/1.1 with fields", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", true},
        {"HTTP/1.1 with no field", "HTTP/1.1 200 OK\r\n\r\n", true},
        {"HTTP/1.0 with a field", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\n", true},
        {"no reason phrase", "HTTP/1.1 200\r\n\r\n", true},
        {"what the client makes of a text file", "HTTP/1.0 200 OK\r\n\r\n", false},
        {"a closed connection", "\r\n", false},
        {"empty", "", false},
        {"HTTP/2", "HTTP/2 200\r\n\r\n", false},
        {"HTTP/0.9 banner", "SSH-2.0-x\r\n\r\n", false},
        {"two-digit status", "HTTP/1.1 20 OK\r\n\r\n", false},
        {"four-digit status", "HTTP/1.1 2000 OK\r\n\r\n", false},
        {"status out of range", "HTTP/1.1 600 OK\r\nServer: x\r\n\r\n", false},
    };
    for (const HeadCase& c : cases) {
        EXPECT_EQ(IsHttp1ResponseHead(c.head), c.real) << c.label;
    }
}

TEST(ResponseHead, TheStatusIsTheStatusLinesThreeDigits)
{
    struct StatusCase {
        const char* head;
        unsigned status;
    } const cases[] = {
        {"HTTP/1.1 200 OK\r\n\r\n", 200},
        {"HTTP/1.1 404 Not Found\r\nServer: x\r\n\r\n", 404},
        {"HTTP/1.0 302 Found\r\n\r\n", 302},
        {"HTTP/1.1 503\r\n\r\n", 503},
        {"HTTP/1.1 401", 401},
        {"HTTP/1.1 100 Continue\r\n\r\n", 100},
        {"HTTP/1.1 599 Last\r\n\r\n", 599},
        // What is no status: the answer is no HTTP answer.
        {"HTTP/1.1 4010 Not Found\r\n\r\n", 0},
        {"HTTP/1.1 40 Not Found\r\n\r\n", 0},
        {"HTTP/1.1 4O4 Not Found\r\n\r\n", 0},
        {"HTTP/1.1 404Not Found\r\n\r\n", 0},
        {"HTTP/1.1  404 Not Found\r\n\r\n", 0},
        {"HTTP/1.1 -40 Not Found\r\n\r\n", 0},
        {"HTTP/1.1 000 Zero\r\n\r\n", 0},
        {"HTTP/1.1 099 Low\r\n\r\n", 0},
        {"HTTP/1.1 600 High\r\n\r\n", 0},
        {"HTTP/1.1 999 High\r\n\r\n", 0},
        {"HTTP/1.1\r\n\r\n", 0},
        {"HTTP/2 200\r\n\r\n", 0},
        {"HTTP/1.x 200 OK\r\n\r\n", 0},
        {"http/1.1 200 OK\r\n\r\n", 0},
        {" HTTP/1.1 200 OK\r\n\r\n", 0},
        {"\r\n", 0},
        {"", 0},
    };
    for (const StatusCase& c : cases) {
        EXPECT_EQ(StatusLineCode(c.head), c.status) << '"' << c.head << '"';
    }
}

TEST(ResponseFraming, NoResponseAtAllIsAnEmptyHead)
{
    struct Case {
        const char* head;
        bool nothing;
    } const cases[] = {
        {"", true},
        {"\r\n", true},
        {"\r\n\r\n", true},
        {"HTTP/1.0 200 OK\r\n\r\n", false},
        {"HTTP/1.1 0\r\n\r\n", false},
        {" \r\n", false},
        {"SSH-2.0-OpenSSH_9.2p1\r\n", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNoResponseAtAll(c.head), c.nothing) << '"' << c.head << '"';
    }
}

TEST(ChunkedBody, AConnectionThatClosesThoughItWasToBeKeptCutTheBody)
{
    using E = ChunkedEnd;
    struct Case {
        const char* label;
        bool persistent;
        bool closeComplete;
        bool closed;
        ChunkedEnd end;
    } const cases[] = {
        {"kept after the close", true, true, false, E::LastChunk},
        {"closed by the client", true, true, true, E::ConnectionEnd},
        {"closed, the close still running", true, false, true, E::ConnectionEnd},
        {"the close still running", true, false, false, E::Unknown},
        {"to close anyway, closed", false, true, true, E::Unknown},
        {"to close anyway, kept", false, true, false, E::Unknown},
        {"to close anyway, the close still running", false, false, false, E::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChunkedEndFromConnection(c.persistent, c.closeComplete, c.closed), c.end) << c.label;
    }
}

TEST(ChunkedBody, OnlyTheWholeOfWhatWasFramedIsTheFile)
{
    using F = BodyFraming;
    using E = ChunkedEnd;
    struct Case {
        const char* label;
        BodyEnd end;
        bool whole;
    } const cases[] = {
        {"all of a length", {F::Announced, 5000, 5000, E::Unknown}, true},
        {"short of a length", {F::Announced, 5000, 4999, E::Unknown}, false},
        {"nothing of a length", {F::Announced, 5000, 0, E::Unknown}, false},
        {"an empty length", {F::Announced, 0, 0, E::Unknown}, true},
        {"chunks to the last", {F::Chunked, 0, 5000, E::LastChunk}, true},
        {"chunks cut inside a chunk", {F::Chunked, 0, 5000, E::ConnectionEnd}, false},
        {"chunks cut on a chunk's end", {F::Chunked, 0, 4000, E::ConnectionEnd}, false},
        {"chunks cut before any", {F::Chunked, 0, 0, E::ConnectionEnd}, false},
        {"chunks, nothing tells", {F::Chunked, 0, 5000, E::Unknown}, true},
        {"to the connection's end", {F::UntilEnd, 0, 5000, E::ConnectionEnd}, true},
        {"to the connection's end, empty", {F::UntilEnd, 0, 0, E::Unknown}, true},
        {"invalid", {F::Invalid, 0, 0, E::LastChunk}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsWholeBody(c.end), c.whole) << c.label;
    }
}

} // namespace

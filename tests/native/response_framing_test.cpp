// The length of a response's body from its Content-Length and Transfer-Encoding fields.
#include "response_framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every string in contentLengths is the value of one Content-Length field, so a repeated field
// gives several strings and a comma list gives one. An empty vector means that the field is
// absent, which is not the same as a field with an empty value.
struct FramingCase {
    const char* label;
    std::vector<std::string> contentLengths;
    bool hasTransferEncoding;
    BodyFraming::Kind kind;
    std::uint64_t length;
};

TEST(ResponseFraming, FollowsHttpMessageFraming)
{
    // A Transfer-Encoding field decides first: the length beside it is ignored, even an invalid
    // one. Otherwise every listed value must be plain digits and all must agree, so "100, 100"
    // counts as 100 and "100,200" is refused. The value past 64 bits is 2^64 + 10000 and would
    // come out as a believable 10000 if the sum were allowed to wrap.
    const FramingCase cases[] = {
        {"no field", {}, false, BodyFraming::UntilEnd, 0},
        {"a length", {"20000"}, false, BodyFraming::Announced, 20000},
        {"zero", {"0"}, false, BodyFraming::Announced, 0},
        {"blanks around it", {" \t42 "}, false, BodyFraming::Announced, 42},
        {"largest 64-bit value", {"18446744073709551615"}, false, BodyFraming::Announced, UINT64_MAX},
        {"past 64 bits", {"18446744073709561616"}, false, BodyFraming::Invalid, 0},
        {"negative", {"-1"}, false, BodyFraming::Invalid, 0},
        {"a sign", {"+5"}, false, BodyFraming::Invalid, 0},
        {"no digits", {"abc"}, false, BodyFraming::Invalid, 0},
        {"empty", {""}, false, BodyFraming::Invalid, 0},
        {"digits then text", {"12abc"}, false, BodyFraming::Invalid, 0},
        {"two numbers in one value", {"1 2"}, false, BodyFraming::Invalid, 0},
        {"the same twice", {"100", "100"}, false, BodyFraming::Announced, 100},
        {"the same as a list", {"100, 100"}, false, BodyFraming::Announced, 100},
        {"two different fields", {"100", "200"}, false, BodyFraming::Invalid, 0},
        {"two different in a list", {"100,200"}, false, BodyFraming::Invalid, 0},
        {"an empty list element", {"100,"}, false, BodyFraming::Invalid, 0},
        {"chunked beside a larger length", {"50000"}, true, BodyFraming::UntilEnd, 0},
        {"chunked beside an invalid length", {"-1"}, true, BodyFraming::UntilEnd, 0},
        {"chunked alone", {}, true, BodyFraming::UntilEnd, 0},
    };
    for (const FramingCase& c : cases) {
        const BodyFraming framing = DecideBodyFraming(c.contentLengths, c.hasTransferEncoding);
        EXPECT_EQ(framing.kind, c.kind) << c.label;
        // The length means something only for Announced. It is 0 for the other kinds too, so a
        // caller has to look at the kind to tell an empty body from one of unknown length.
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
    // A bare "HTTP/1.0 200 OK" without any field is refused because the client itself produces
    // that head for a reply that had none. One field, as in the "Server: x" row, is enough to make
    // a 1.0 head count, and a 1.1 head needs no field. The status must have exactly three digits.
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
    };
    for (const HeadCase& c : cases) {
        EXPECT_EQ(IsHttp1ResponseHead(c.head), c.real) << c.label;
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

} // namespace

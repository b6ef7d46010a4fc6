// The author's request headers: which a download takes, the lines its requests carry, where
// they go, and what a refusal may show of them (never a value). Through the download's
// option table too, as the DLL and the plugin read /header and /nobox.
#include "call_options.h"
#include "download_options.h"
#include "request_header.h"
#include "string_ids.h"
#include "unpack_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char kSecret[] = "s3cret";

TEST(RequestHeaders, AreTakenOnlyAsOneLineNameValue)
{
    struct Case {
        const char* label;
        std::vector<std::string> given;
        HeaderVerdict verdict;
        std::string lines;       // when taken
        std::string refusedName; // when refused
    };
    const Case cases[] = {
        {"none", {}, HeaderVerdict::Taken, "", ""},
        {"one", {"X-Token: abc"}, HeaderVerdict::Taken, "X-Token: abc\r\n", ""},
        {"no blank after the colon", {"X-Token:abc"}, HeaderVerdict::Taken, "X-Token:abc\r\n", ""},
        {"blanks around the value, as HTTP allows", {"X-Token:   a b  "}, HeaderVerdict::Taken,
         "X-Token:   a b  \r\n", ""},
        {"a bearer token", {"Authorization: Bearer eyJ0.e-y_J~9+/="}, HeaderVerdict::Taken,
         "Authorization: Bearer eyJ0.e-y_J~9+/=\r\n", ""},
        {"every token character in a name", {"!#$%&'*+-.^_`|~09azAZ: v"}, HeaderVerdict::Taken,
         "!#$%&'*+-.^_`|~09azAZ: v\r\n", ""},
        {"a colon in the value", {"X-Time: 12:30"}, HeaderVerdict::Taken, "X-Time: 12:30\r\n", ""},
        {"two, in order", {"X-B: 2", "X-A: 1"}, HeaderVerdict::Taken, "X-B: 2\r\nX-A: 1\r\n", ""},
        {"a name that only holds an owned one", {"X-Host: h"}, HeaderVerdict::Taken, "X-Host: h\r\n", ""},
        {"CR LF", {"X-Token: a\r\nHost: evil"}, HeaderVerdict::NotPrintable, "", ""},
        {"LF", {"X-Token: a\nHost: evil"}, HeaderVerdict::NotPrintable, "", ""},
        {"CR at the end", {"X-Token: a\r"}, HeaderVerdict::NotPrintable, "", ""},
        {"NUL", {std::string("X-Token: a\0b", 12)}, HeaderVerdict::NotPrintable, "", ""},
        {"tab", {"X-Token: a\tb"}, HeaderVerdict::NotPrintable, "", ""},
        {"DEL", {"X-Token: a\x7F"}, HeaderVerdict::NotPrintable, "", ""},
        {"CR LF in the name", {"X\r\nHost: evil"}, HeaderVerdict::NotPrintable, "", ""},
        {"beyond ASCII", {"X-Name: M\xFCller"}, HeaderVerdict::NotPrintable, "", ""},
        {"UTF-8", {"X-Name: M\xC3\xBCller"}, HeaderVerdict::NotPrintable, "", ""},
        {"empty", {""}, HeaderVerdict::NotNameValue, "", ""},
        {"no colon", {"X-Token abc"}, HeaderVerdict::NotNameValue, "", ""},
        {"no name", {": abc"}, HeaderVerdict::NotNameValue, "", ""},
        {"a blank in the name", {"X Token: abc"}, HeaderVerdict::NotNameValue, "", ""},
        {"a blank before the colon", {"X-Token : abc"}, HeaderVerdict::NotNameValue, "", ""},
        {"a separator in the name", {"X(y): abc"}, HeaderVerdict::NotNameValue, "", ""},
        {"no value", {"X-Token:"}, HeaderVerdict::NotNameValue, "", ""},
        {"only blanks for a value", {"X-Token:   "}, HeaderVerdict::NotNameValue, "", ""},
        {"Host", {"Host: evil.example"}, HeaderVerdict::OwnedByDownload, "", "Host"},
        {"host in lower case", {"host: evil.example"}, HeaderVerdict::OwnedByDownload, "", "host"},
        {"Range", {"RANGE: bytes=0-"}, HeaderVerdict::OwnedByDownload, "", "RANGE"},
        {"If-Range", {"If-Range: \"v1\""}, HeaderVerdict::OwnedByDownload, "", "If-Range"},
        {"Content-Length", {"content-length: 0"}, HeaderVerdict::OwnedByDownload, "", "content-length"},
        {"Transfer-Encoding", {"Transfer-Encoding: chunked"}, HeaderVerdict::OwnedByDownload, "",
         "Transfer-Encoding"},
        {"Connection", {"Connection: close"}, HeaderVerdict::OwnedByDownload, "", "Connection"},
        {"User-Agent", {"User-agent: other"}, HeaderVerdict::OwnedByDownload, "", "User-agent"},
        {"owned after one taken", {"X-Token: a", "Host: b"}, HeaderVerdict::OwnedByDownload, "", "Host"},
        {"a name twice, in another case", {"X-Token: a", "x-token: b"}, HeaderVerdict::GivenTwice, "", "x-token"},
    };
    for (const Case& c : cases) {
        std::string lines = "before";
        std::string refusedName = "before";
        EXPECT_EQ(ReadRequestHeaders(c.given, lines, refusedName), c.verdict) << c.label;
        EXPECT_EQ(lines, c.lines) << c.label;
        EXPECT_EQ(refusedName, c.refusedName) << c.label;
    }
}

// A header given for one address goes to that origin only: scheme, host and port.
TEST(RequestHeaders, GoOnlyToTheOriginOfTheAddressGiven)
{
    const unsigned long http = 3;
    const unsigned long https = 0x100B;
    struct Case {
        RequestOrigin target;
        bool carries;
    };
    const RequestOrigin given{http, "files.example", 8080};
    const Case cases[] = {
        {{http, "files.example", 8080}, true},
        {{http, "FILES.Example", 8080}, true},
        {{http, "cdn.example", 8080}, false},
        {{http, "files.example.evil", 8080}, false},
        {{http, "files.example", 8081}, false},
        {{https, "files.example", 8080}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CarriesGivenHeaders(given, c.target), c.carries) << c.target.host << ":" << c.target.port;
    }
}

TEST(RequestHeaders, AreShownInAWordByTheirNameAlone)
{
    struct Case {
        std::string word;
        std::string shown;
    };
    const Case cases[] = {
        {"/header=X-Token: s3cret", "/header=X-Token: ..."},
        {"/HEADER=\"X-Token: s3cret", "/HEADER=\"X-Token: ..."},
        {"/header=X-Token: s3cret\r\nHost: x", "/header=X-Token: ..."},
        {"/header=s3cret", "/header=..."},
        {"/header=Bearer s3cret: x", "/header=..."},
        {"/header=", "/header=..."},
        {"/header", "/header"},
        {"/title=s3cret", "/title=s3cret"},
        {"/headers=X: s3cret", "/headers=X: s3cret"},
        {"header=X: s3cret", "header=X: s3cret"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShownOptionWord(c.word), c.shown) << c.word;
    }
}

std::vector<std::string> HeaderWords(int count)
{
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i) {
        words.push_back("/header=X-Number-" + std::to_string(i) + ": s3cret");
    }
    return words;
}

// /header through the download's table, as the plugin's words and an extended call's text
// give it: up to 16, each checked, and no problem's word or text ever holds a value.
TEST(HeaderOption, IsReadAndCheckedWithoutShowingAValue)
{
    struct Case {
        const char* label;
        std::vector<std::string> words;
        OptionProblem::Kind problem;
        unsigned textId;
        std::string word;
        std::string lines;
    };
    const Case cases[] = {
        {"one", {"/header=X-Token: s3cret value"}, OptionProblem::None, 0, "", "X-Token: s3cret value\r\n"},
        {"quoted, in an extended call's text", SplitOptionText("/Header=\"X-Token: s3cret\" /header=\"X-B: 2\""),
         OptionProblem::None, 0, "", "X-Token: s3cret\r\nX-B: 2\r\n"},
        {"sixteen", HeaderWords(16), OptionProblem::None, 0, "", ""},
        {"seventeen", HeaderWords(17), OptionProblem::Refused, IDS_HEADER_TOO_MANY, "", ""},
        {"CR LF", {"/header=X-Token: s3cret\r\nHost: evil"}, OptionProblem::Refused, IDS_HEADER_NOT_PRINTABLE, "", ""},
        {"CR LF in a text", SplitOptionText("/header=\"X-Token: s3cret\r\nHost: evil\""), OptionProblem::Refused,
         IDS_HEADER_NOT_PRINTABLE, "", ""},
        {"beyond ASCII", {"/header=X-Token: s3cret\xE9"}, OptionProblem::Refused, IDS_HEADER_NOT_PRINTABLE, "", ""},
        {"no colon", {"/header=s3cret"}, OptionProblem::Refused, IDS_HEADER_NOT_NAME_VALUE, "", ""},
        {"owned", {"/header=transfer-encoding: s3cret"}, OptionProblem::Refused, IDS_HEADER_OWNED,
         "transfer-encoding", ""},
        {"twice", {"/header=X-Token: s3cret", "/header=X-TOKEN: s3cret"}, OptionProblem::Refused, IDS_HEADER_TWICE,
         "X-TOKEN", ""},
        {"no value at all", {"/header"}, OptionProblem::BadValue, 0, "/header", ""},
        {"an empty value", {"/header="}, OptionProblem::BadValue, 0, "/header=...", ""},
        {"no closing quote", SplitOptionText("/header=\"X-Token: s3cret"), OptionProblem::BadValue, 0,
         "/header=\"X-Token: ...", ""},
        {"too long", {"/header=X-Token: s3cret" + std::string(4096, 'x')}, OptionProblem::BadValue, 0,
         "/header=X-Token: ...", ""},
        {"another option's problem first", {"/bogus", "/header=X-Token: s3cret\r\n"}, OptionProblem::Unknown, 0,
         "/bogus", ""},
    };
    for (const Case& c : cases) {
        DownloadOptions options;
        const OptionProblem problem = ReadDownloadOptions(c.words, options);
        EXPECT_EQ(problem.kind, c.problem) << c.label;
        EXPECT_EQ(problem.textId, c.textId) << c.label;
        EXPECT_EQ(problem.word, c.word) << c.label;
        EXPECT_EQ(problem.word.find(kSecret), std::string::npos) << c.label;
        if (c.problem == OptionProblem::None && !c.lines.empty()) {
            EXPECT_EQ(options.headerLines, c.lines) << c.label;
        }
    }
    DownloadOptions sixteen;
    ASSERT_EQ(ReadDownloadOptions(HeaderWords(16), sixteen).kind, OptionProblem::None);
    EXPECT_EQ(sixteen.headerLines.rfind("X-Number-0: s3cret\r\n", 0), 0u);
    EXPECT_NE(sixteen.headerLines.find("X-Number-15: s3cret\r\n"), std::string::npos);
}

TEST(NoBoxOption, IsAFlagOfBothCalls)
{
    DownloadOptions download;
    EXPECT_FALSE(download.noBox);
    ASSERT_EQ(ReadDownloadOptions({"/NoBox"}, download).kind, OptionProblem::None);
    EXPECT_TRUE(download.noBox);
    EXPECT_FALSE(download.silent);
    UnpackOptions unpack;
    ASSERT_EQ(ReadUnpackOptions(SplitOptionText("/folders /nobox"), unpack).kind, OptionProblem::None);
    EXPECT_TRUE(unpack.noBox);
    EXPECT_FALSE(unpack.silent);

    DownloadOptions other;
    EXPECT_EQ(ReadDownloadOptions({"/nobox=yes"}, other).kind, OptionProblem::BadValue);
    EXPECT_EQ(ReadDownloadOptions({"/nobox", "/NOBOX"}, other).kind, OptionProblem::Twice);
    UnpackOptions unpackOther;
    EXPECT_EQ(ReadUnpackOptions({"/header=X-Token: a"}, unpackOther).kind, OptionProblem::Unknown);
}

} // namespace

// Tries after a broken connection (/retries): each waits a second longer than the one
// before, says so in the status line, continues the file with a conditional range request
// where the server names its version, and starts over where it cannot; Cancel ends the
// wait at once. Through the DLL loaded by name against a scripted server on 127.0.0.1.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_expect.h"
#include "download_run.h"
#include "extended_call.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

const char kRetryingIn4[] = "The connection broke; trying again in 4 sec";
const char kLastModified[] = "Tue, 01 Dec 2026 10:00:00 GMT";
// The time of every answer: a Last-Modified date is a validator only when it is a minute or
// more before the answer's own Date.
const char kAnswerDate[] = "Thu, 24 Dec 2026 10:00:00 GMT";

enum class Validator { EntityTag, LastModified, None };
enum class LaterAnswers { Ranges, WholeFileAgain, ChangedVersion };
enum class Break { Close, Silence };

// A file whose answer number i breaks off at byte cuts[i] of the file (or at once, when a
// range starts there or later); answers past the list are whole. The server honours a
// range request only as `later` says, and only when its If-Range names the version it has.
class CFlakyFile {
public:
    CFlakyFile(std::string body, std::vector<std::size_t> cuts, Validator validator, LaterAnswers later, Break how)
        : m_body(std::move(body)), m_newBody(PatternBody(m_body.size() + 7000).substr(3)), m_cuts(std::move(cuts)),
          m_validator(validator), m_later(later), m_break(how)
    {
    }

    const std::string& Body() const { return m_body; }
    const std::string& NewBody() const { return m_newBody; }
    std::size_t BodyBytesSent() const { return m_bytesSent.load(); }

    HttpHandler Handler()
    {
        return [this](CHttpExchange& exchange) { Answer(exchange); };
    }

private:
    void Answer(CHttpExchange& exchange)
    {
        const int answer = m_answers++;
        const bool changed = m_later == LaterAnswers::ChangedVersion && answer > 0;
        const std::string& file = changed ? m_newBody : m_body;
        const std::string validator = Validated(changed ? "\"v2\"" : "\"v1\"");

        std::vector<std::string> fields;
        if (m_validator == Validator::EntityTag) {
            fields.push_back("ETag: " + validator);
        } else if (m_validator == Validator::LastModified) {
            fields.push_back(std::string("Last-Modified: ") + validator);
        }
        fields.push_back("Accept-Ranges: bytes");
        fields.push_back(std::string("Date: ") + kAnswerDate);

        std::size_t from = 0;
        const std::string range = exchange.Request().Header("Range");
        const bool honoured = m_later != LaterAnswers::WholeFileAgain && !range.empty() &&
                              exchange.Request().Header("If-Range") == validator &&
                              range.compare(0, 6, "bytes=") == 0;
        std::string head;
        if (honoured) {
            from = std::stoul(range.substr(6));
            head = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(from) + "-" +
                   std::to_string(file.size() - 1) + "/" + std::to_string(file.size()) + "\r\n";
        } else {
            head = "HTTP/1.1 200 OK\r\n";
        }
        head += "Content-Length: " + std::to_string(file.size() - from) + "\r\n";
        for (const std::string& field : fields) {
            head += field + "\r\n";
        }
        head += "\r\n";

        std::size_t until = file.size();
        const bool cut = answer < static_cast<int>(m_cuts.size());
        if (cut) {
            until = m_cuts[answer] > from ? m_cuts[answer] : from;
        }
        const std::string part = file.substr(from, until - from);
        if (!exchange.Send(head + part)) {
            return;
        }
        m_bytesSent += part.size();
        if (cut) {
            if (m_break == Break::Silence) {
                exchange.Wait(m_never);
            }
            exchange.CloseAfter();
        }
    }

    std::string Validated(const char* tag) const
    {
        return m_validator == Validator::LastModified ? kLastModified : tag;
    }

    const std::string m_body;
    const std::string m_newBody;
    const std::vector<std::size_t> m_cuts;
    const Validator m_validator;
    const LaterAnswers m_later;
    const Break m_break;
    std::atomic<int> m_answers{0};
    std::atomic<std::size_t> m_bytesSent{0};
    CGate m_never;
};

struct ResumeCase {
    const char* label;
    Validator validator;
    LaterAnswers later;
    Break how;
    bool rangeAsked;     // the second request asks for the rest
    bool newVersion;     // the file ends up as the server's new version
};

void PrintTo(const ResumeCase& c, std::ostream* out)
{
    *out << c.label;
}

class ResumedDownload : public ::testing::TestWithParam<ResumeCase> {};

TEST_P(ResumedDownload, EndsWithTheWholeFileAndFetchesNoByteTwiceWhereItCan)
{
    const ResumeCase& c = GetParam();
    const std::size_t size = 1000000;
    const std::size_t cutAt = 400000; // 40 %
    CFlakyFile file(PatternBody(size), {cutAt}, c.validator, c.later, c.how);
    CHttpTestServer server;
    server.On("/file", file.Handler());
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    const std::string& expected = c.newVersion ? file.NewBody() : file.Body();
    std::string options = "/silent /retries=1";
    if (!c.newVersion) {
        options += " /sha256=" + Sha256Of(expected);
    }
    if (c.how == Break::Silence) {
        options += " /timeout=1";
    }

    const ExCall call = DownloadEx(server.Url("/file"), dest, options);
    EXPECT_EQ(call.result, 0) << call.errorText;
    EXPECT_TRUE(ReadWholeFile(dest) == expected) << "the file differs from what the server has";

    const std::vector<HttpRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].HasHeader("Range"));
    if (c.rangeAsked) {
        EXPECT_EQ(requests[1].Header("Range"), "bytes=400000-");
        EXPECT_EQ(requests[1].Header("If-Range"),
                  c.validator == Validator::LastModified ? std::string(kLastModified) : std::string("\"v1\""));
    } else {
        EXPECT_FALSE(requests[1].HasHeader("Range"));
        EXPECT_FALSE(requests[1].HasHeader("If-Range"));
    }
    if (c.rangeAsked && c.later == LaterAnswers::Ranges) {
        EXPECT_EQ(file.BodyBytesSent(), size);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResumedDownload,
    ::testing::Values(
        ResumeCase{"RangeAfterCut", Validator::EntityTag, LaterAnswers::Ranges, Break::Close, true, false},
        ResumeCase{"RangeAfterSilence", Validator::EntityTag, LaterAnswers::Ranges, Break::Silence, true, false},
        ResumeCase{"RangeOnLastModified", Validator::LastModified, LaterAnswers::Ranges, Break::Close, true, false},
        ResumeCase{"ServerSendsAllAgain", Validator::EntityTag, LaterAnswers::WholeFileAgain, Break::Close, true,
                   false},
        ResumeCase{"VersionChanged", Validator::EntityTag, LaterAnswers::ChangedVersion, Break::Close, true, true},
        ResumeCase{"NoValidator", Validator::None, LaterAnswers::Ranges, Break::Close, false, false}),
    [](const ::testing::TestParamInfo<ResumeCase>& row) { return std::string(row.param.label); });

TEST(DownloadRetries, ExhaustedIsAFailureAfterAsManyTriesAsAsked)
{
    CFlakyFile file(PatternBody(100000), {40000, 40000, 40000}, Validator::None, LaterAnswers::Ranges, Break::Close);
    CHttpTestServer server;
    server.On("/file", file.Handler());
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    const ExCall call = DownloadEx(server.Url("/file"), dest, "/silent /retries=2");
    EXPECT_EQ(call.result, 1);
    EXPECT_FALSE(FileExists(dest));
    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_EQ(call.errorText, "An error occurred while downloading the file, Error:12030");
    // The waits were 1 and 2 seconds.
    EXPECT_GE(call.seconds, 2.9);
}

TEST(DownloadRetries, AreShownAndCancelEndsTheWaitAtOnce)
{
    // The second try gets to 50 %, the later ones nothing more.
    CFlakyFile file(PatternBody(100000), {40000, 50000, 50000, 50000, 50000, 50000}, Validator::EntityTag,
                    LaterAnswers::Ranges, Break::Close);
    CHttpTestServer server;
    server.On("/file", file.Handler());
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    CDownloadRun run(server.Url("/file"), dest, HostCall{true, "/retries=5", false});
    ASSERT_TRUE(run.WaitForText(kStatusLine, kRetryingIn4));
    EXPECT_TRUE(run.Saw(kStatusLine, "The connection broke; trying again in 1 sec"));
    EXPECT_TRUE(run.Saw(kStatusLine, "The connection broke; trying again in 2 sec"));
    // The second try went on from 40 %: the caption never fell back, and ended at 50 %.
    int lastPercent = 0;
    bool sawForty = false;
    for (const std::string& caption : run.TextsOf(kDialogCaption)) {
        const std::size_t mark = caption.find("% of ");
        if (mark == std::string::npos) {
            continue;
        }
        const int percent = std::stoi(caption.substr(0, mark));
        EXPECT_GE(percent, lastPercent) << "a try started over: " << caption;
        sawForty = sawForty || percent == 40;
        lastPercent = percent;
    }
    EXPECT_TRUE(sawForty);
    EXPECT_EQ(lastPercent, 50);

    const auto clicked = std::chrono::steady_clock::now();
    run.ClickCancel();
    EXPECT_EQ(run.Result(), 1);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count(), 1.0);
    EXPECT_FALSE(FileExists(dest));
    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_TRUE(run.Boxes().empty());
    EXPECT_EQ(file.BodyBytesSent(), 50000u);
}

// A server whose answers number 0 .. failures - 1 are `failing` and whose later ones are
// `answer`.
HttpHandler FailingFirst(int failures, HttpHandler failing, HttpHandler answer)
{
    auto answers = std::make_shared<std::atomic<int>>(0);
    return [=](CHttpExchange& exchange) { (answers->fetch_add(1) < failures ? failing : answer)(exchange); };
}

// A connection that closes before a single byte of an answer is a broken one, on the
// first try as on any other: tried again with the usual waits, and reported as before when
// no try is left.
TEST(DownloadRetries, AConnectionClosedBeforeAnyAnswerIsTriedAgain)
{
    const std::string body = PatternBody(30000);
    CHttpTestServer server;
    server.On("/file", FailingFirst(2, ServeRaw(""), ServeBody(body)));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    CDownloadRun run(server.Url("/file"), dest, HostCall{true, "/retries=2", false});
    EXPECT_EQ(run.Result(), 0) << AsciiOf(run.ErrorText());
    EXPECT_TRUE(ReadWholeFile(dest) == body) << FileState(dest);
    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_TRUE(run.Saw(kStatusLine, "The connection broke; trying again in 1 sec"));
    EXPECT_TRUE(run.Saw(kStatusLine, "The connection broke; trying again in 2 sec"));
    EXPECT_TRUE(run.Boxes().empty()) << BoxTexts(run.Boxes());
}

TEST(DownloadRetries, AConnectionClosedBeforeAnyAnswerEveryTimeEndsAsBefore)
{
    CHttpTestServer server;
    server.On("/file", ServeRaw(""));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    const ExCall call = DownloadEx(server.Url("/file"), dest, "/silent /retries=1");
    EXPECT_EQ(call.result, 1);
    EXPECT_EQ(call.errorText, "Failed to receive a valid HTTP response from the server");
    EXPECT_EQ(server.Requests().size(), 2u);
    EXPECT_FALSE(FileExists(dest));
}

// A body in chunks that the connection cut (inside a chunk, or on a chunk's end) is a
// broken transfer: the next try asks for the whole file again, since such a body names
// no length to go on from.
class CutChunksRetried : public ::testing::TestWithParam<std::size_t> {};

TEST_P(CutChunksRetried, GiveTheWholeFileOnTheNextTry)
{
    const std::string body = PatternBody(100000);
    CHttpTestServer server;
    server.On("/file", FailingFirst(1, ServeCutChunked(body, 4000, GetParam()), ServeChunked(body, 4000)));
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");

    const ExCall call = DownloadEx(server.Url("/file"), dest, "/silent /retries=1");
    EXPECT_EQ(call.result, 0) << call.errorText;
    EXPECT_TRUE(ReadWholeFile(dest) == body) << FileState(dest);
    const std::vector<HttpRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[1].HasHeader("Range"));
}

INSTANTIATE_TEST_SUITE_P(Cuts, CutChunksRetried, ::testing::Values(5000, 4000),
                         [](const ::testing::TestParamInfo<std::size_t>& row) {
                             return row.param == 5000 ? std::string("InsideAChunk") : std::string("OnAChunkBoundary");
                         });

// ---- A resumed file is one version of the file, or nothing -----------------------------

const std::size_t kPartFileSize = 100000;
const std::size_t kPartCut = 40000;
const std::string kPartBody = PatternBody(kPartFileSize);
const std::string kRest = kPartBody.substr(kPartCut);
const char kRestRange[] = "Content-Range: bytes 40000-99999/100000\r\n";

// A version that a server may have put in the file's place between two tries.
std::string OtherBytes(std::size_t size)
{
    return std::string(size, 'v');
}

std::string Head(const std::string& statusLine, const std::string& fields)
{
    return "HTTP/1.1 " + statusLine + "\r\n" + fields + "\r\n";
}

// The rest as one part of a multipart/byteranges body of exactly the rest's length, under a
// top-level Content-Range as if it were the rest itself.
std::string MultipartRest(const std::string& fields)
{
    const std::string partHead = "--SEP\r\nContent-Type: application/octet-stream\r\nContent-Range: bytes "
                                 "40000-99999/100000\r\n\r\n";
    const std::string end = "\r\n--SEP--\r\n";
    const std::string body = partHead + kRest.substr(0, kRest.size() - partHead.size() - end.size()) + end;
    return Head("206 Partial Content", fields + kRestRange + "Content-Type: multipart/byteranges; boundary=SEP\r\n" +
                                           "Content-Length: " + std::to_string(body.size()) + "\r\n") +
           body;
}

struct PartCase {
    const char* label;
    std::string version;             // the version fields of every whole answer
    const char* ifRange;             // what the second request's If-Range is; null: it asks for all again
    std::vector<std::string> parts;  // the answers to range requests, in order: sent as they are, then the close
    int result;                      // 0: the file is the first version whole; 1: no file
};

void PrintTo(const PartCase& c, std::ostream* out)
{
    *out << c.label;
}

// Answer 1 is the whole first version, cut at 40 %; a request with a Range gets the row's
// next part; a request without one gets the whole file.
class CPartServer {
public:
    explicit CPartServer(const PartCase& c) : m_case(c) {}

    HttpHandler Handler()
    {
        return [this](CHttpExchange& exchange) { Answer(exchange); };
    }

private:
    void Answer(CHttpExchange& exchange)
    {
        const std::string whole = Head("200 OK", m_case.version + "Accept-Ranges: bytes\r\nContent-Length: " +
                                                     std::to_string(kPartFileSize) + "\r\n");
        if (m_answers++ == 0) {
            exchange.Send(whole + kPartBody.substr(0, kPartCut));
        } else if (exchange.Request().HasHeader("Range") && m_parts < m_case.parts.size()) {
            exchange.Send(m_case.parts[m_parts++]);
        } else {
            exchange.Send(whole + kPartBody);
        }
        exchange.CloseAfter();
    }

    const PartCase& m_case;
    std::atomic<int> m_answers{0};
    std::size_t m_parts = 0;
};

class ResumedPart : public ::testing::TestWithParam<PartCase> {};

TEST_P(ResumedPart, IsTakenOnlyAsTheExactRestOfTheSameVersion)
{
    const PartCase& c = GetParam();
    CPartServer file(c);
    CHttpTestServer server;
    server.On("/file", file.Handler());
    CScratchFolder scratch;
    const std::string dest = scratch.Path("file.bin");
    HostCall call;
    call.extended = true;
    call.options = "/silent /retries=2";

    const Clock::time_point started = Clock::now();
    CDownloadRun run(server.Url("/file"), dest, call);
    AwaitReturn(run, started, HangCap(),
                [&] { return std::to_string(server.Requests().size()) + " requests; " + FileState(dest); });
    const std::vector<HttpRequest> requests = server.Requests();
    PrintFigures("returned after " + std::to_string(MsSince(started)) + " ms, result " + std::to_string(run.Result()) +
                 ", " + std::to_string(requests.size()) + " requests, " + FileState(dest) + ", error text \"" +
                 AsciiOf(run.ErrorText()) + "\"");

    EXPECT_EQ(run.Result(), c.result) << AsciiOf(run.ErrorText());
    if (c.result == 0) {
        EXPECT_TRUE(ReadWholeFile(dest) == kPartBody) << "the file is not the first version: " << FileState(dest);
    } else {
        EXPECT_FALSE(FileExists(dest)) << FileState(dest);
    }
    ASSERT_GE(requests.size(), 2u);
    if (c.ifRange != nullptr) {
        EXPECT_EQ(requests[1].Header("Range"), "bytes=40000-");
        EXPECT_EQ(requests[1].Header("If-Range"), c.ifRange);
    } else {
        EXPECT_FALSE(requests[1].HasHeader("Range"));
        EXPECT_FALSE(requests[1].HasHeader("If-Range"));
    }
}

const std::string kStrong = "ETag: \"v1\"\r\n";
const std::string kWeakDated = std::string("ETag: W/\"v1\"\r\nLast-Modified: ") + kLastModified + "\r\n";
const std::string kRestFields = kStrong + kRestRange;

INSTANTIATE_TEST_SUITE_P(
    Parts, ResumedPart,
    ::testing::Values(
        // The rest, exact: appended.
        PartCase{"ExactRest", kStrong, "\"v1\"",
                 {Head("206 Partial Content", kRestFields + "Content-Length: 60000\r\n") + kRest}, 0},
        // No length: a part could run past the file's end. Refused.
        PartCase{"ChunkedPastTheEnd", kStrong, "\"v1\"",
                 {Head("206 Partial Content", kRestFields + "Transfer-Encoding: chunked\r\n") +
                  ChunkedBody(kRest + OtherBytes(5000), 4096)},
                 1},
        PartCase{"CloseDelimitedPastTheEnd", kStrong, "\"v1\"",
                 {Head("206 Partial Content", kRestFields) + kRest + OtherBytes(5000)}, 1},
        PartCase{"CloseDelimitedExact", kStrong, "\"v1\"", {Head("206 Partial Content", kRestFields) + kRest}, 1},
        // Another version's bytes, or a part that does not say whose it is. Refused.
        PartCase{"OtherEntityTag", kStrong, "\"v1\"",
                 {Head("206 Partial Content", std::string("ETag: \"v2\"\r\n") + kRestRange +
                                                  "Content-Length: 60000\r\n") +
                  OtherBytes(60000)},
                 1},
        PartCase{"NoEntityTag", kStrong, "\"v1\"",
                 {Head("206 Partial Content", std::string(kRestRange) + "Content-Length: 60000\r\n") + OtherBytes(60000)},
                 1},
        PartCase{"MultipartByteranges", kStrong, "\"v1\"", {MultipartRest(kStrong)}, 1},
        // A weak tag is never a validator; a date is one only a minute or more before the
        // answer's Date.
        PartCase{"WeakTagAndNoDate", kWeakDated, nullptr, {}, 0},
        PartCase{"WeakTagAndDateTooRecent", kWeakDated + "Date: Tue, 01 Dec 2026 10:00:30 GMT\r\n", nullptr, {}, 0},
        PartCase{"WeakTagAndOlderDate", kWeakDated + "Date: Tue, 01 Dec 2026 10:01:00 GMT\r\n", kLastModified,
                 {Head("206 Partial Content", kWeakDated + kRestRange + "Content-Length: 60000\r\n") + kRest}, 0},
        PartCase{"OtherDate", kWeakDated + "Date: Tue, 01 Dec 2026 10:01:00 GMT\r\n", kLastModified,
                 {Head("206 Partial Content", std::string("Last-Modified: Wed, 02 Dec 2026 10:00:00 GMT\r\n") +
                                                  kRestRange + "Content-Length: 60000\r\n") +
                  OtherBytes(60000)},
                 1},
        // A try that gets no answer at all broke like any other: the next one asks again.
        PartCase{"NoAnswerThenTheRest", kStrong, "\"v1\"",
                 {"", Head("206 Partial Content", kRestFields + "Content-Length: 60000\r\n") + kRest}, 0}),
    [](const ::testing::TestParamInfo<PartCase>& row) { return std::string(row.param.label); });

} // namespace

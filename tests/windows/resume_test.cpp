// Tries after a broken connection (/retries): each waits a second longer than the one
// before, says so in the status line, continues the file with a conditional range request
// where the server names its version, and starts over where it cannot; Cancel ends the
// wait at once. Through the DLL loaded by name against a scripted server on 127.0.0.1.
// winsock2.h (through the server) must come before windows.h.
#include "http_test_server.h"
#include "download_run.h"
#include "extended_call.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace {

const char kRetryingIn4[] = "The connection broke; trying again in 4 sec";
const char kLastModified[] = "Tue, 01 Dec 2026 10:00:00 GMT";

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

} // namespace

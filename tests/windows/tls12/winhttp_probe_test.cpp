// What the system's WinHTTP does in a prefix whose TLS 1.2 is off by default: which
// protocol settings get the file from a TLS-1.2-only server, how refused certificates are
// reported, what the response fields look like, and whether the user's proxy settings can
// be read. Each row prints what it measured ("[ FIGURES  ]").
#include "tls12_setup.h"
#include "winhttp_fetch.h"

#include "stuck_call.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

const DWORD kTls12 = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
const DWORD kTls13 = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;

struct ProtocolRow {
    const char* name;
    const char* listener;
    DWORD protocols;       // 0: the client's default
    DWORD setOptionError;  // what WinHttpSetOption gives for them
    DWORD error;           // 0: the file arrives
};

void PrintTo(const ProtocolRow& row, std::ostream* out)
{
    *out << row.name;
}

void CheckProtocolRow(const ProtocolRow& row)
{
    const std::string origin = ListenerOrigin(row.listener);
    const std::string expected = ExpectedFile();
    if (origin.empty() || expected.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    WinHttpAsk ask;
    ask.url = origin + "/file.bin";
    ask.protocols = row.protocols;
    const WinHttpAnswer answer = FetchWithWinHttp(ask);
    PrintFigures(std::string("WinHTTP, ") + row.name + ": " + WinHttpOutcome(answer));
    EXPECT_EQ(answer.setOptionError, row.setOptionError);
    EXPECT_EQ(answer.error, row.error);
    if (row.error == 0) {
        EXPECT_EQ(answer.status, 200u);
        EXPECT_TRUE(answer.body == expected) << "the file differs from the one served";
    }
}

class WinHttpTls12Off : public ::testing::TestWithParam<ProtocolRow> {};
class WinHttpTls12On : public ::testing::TestWithParam<ProtocolRow> {};

TEST_P(WinHttpTls12Off, ProtocolsGetTheFileOrFailWith)
{
    CheckProtocolRow(GetParam());
}

TEST_P(WinHttpTls12On, ProtocolsGetTheFileOrFailWith)
{
    CheckProtocolRow(GetParam());
}

// 12157 ERROR_WINHTTP_SECURE_CHANNEL_ERROR. The TLS 1.3 flag is accepted, but Wine's
// secure channel does not offer TLS 1.3: no row reaches the TLS-1.3-only listener.
INSTANTIATE_TEST_SUITE_P(
    Protocols, WinHttpTls12Off,
    ::testing::Values(
        ProtocolRow{"DefaultsOnTls12", "GOOD", 0, 0, ERROR_WINHTTP_SECURE_CHANNEL_ERROR},
        ProtocolRow{"Tls12OnTls12", "GOOD", kTls12, 0, 0},
        ProtocolRow{"Tls12And13OnTls12", "GOOD", kTls12 | kTls13, 0, 0},
        ProtocolRow{"Tls13OnTls12", "GOOD", kTls13, 0, ERROR_WINHTTP_SECURE_CHANNEL_ERROR},
        ProtocolRow{"Tls12And13OnTls13", "TLS13_ONLY", kTls12 | kTls13, 0, ERROR_WINHTTP_SECURE_CHANNEL_ERROR},
        ProtocolRow{"DefaultsOnTls13", "TLS13_ONLY", 0, 0, ERROR_WINHTTP_SECURE_CHANNEL_ERROR},
        ProtocolRow{"DefaultsOnTls10", "TLS10_ONLY", 0, 0, 0},
        ProtocolRow{"Tls12OnTls10", "TLS10_ONLY", kTls12, 0, ERROR_WINHTTP_SECURE_CHANNEL_ERROR}),
    [](const ::testing::TestParamInfo<ProtocolRow>& param) { return param.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Protocols, WinHttpTls12On,
    ::testing::Values(ProtocolRow{"DefaultsOnTls12", "GOOD", 0, 0, 0},
                      ProtocolRow{"Tls12And13OnTls13", "TLS13_ONLY", kTls12 | kTls13, 0,
                                  ERROR_WINHTTP_SECURE_CHANNEL_ERROR}),
    [](const ::testing::TestParamInfo<ProtocolRow>& param) { return param.param.name; });

// Certificates WinHTTP refuses by default, with TLS 1.2 asked for. Windows fails the send
// with 12175 ERROR_WINHTTP_SECURE_FAILURE after a SECURE_FAILURE status with the reason's
// flags; Wine 8 verifies the certificate (its trace says "cert verify failed: 12037" for
// the expired one) but fails the send with 12157, reports no SECURE_FAILURE and keeps no
// certificate on the request. Either way the certificate is refused: that is what is
// checked, and the codes are printed.
class WinHttpCertificateTls12Off : public ::testing::TestWithParam<const char*> {};
class WinHttpCertificateTls12On : public ::testing::TestWithParam<const char*> {};

void CheckRefused(const char* listener)
{
    const std::string origin = ListenerOrigin(listener);
    if (origin.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    WinHttpAsk ask;
    ask.url = origin + "/file.bin";
    ask.protocols = kTls12;
    const WinHttpAnswer answer = FetchWithWinHttp(ask);
    PrintFigures(std::string("WinHTTP, ") + listener + ": " + WinHttpOutcome(answer));
    EXPECT_TRUE(answer.error == ERROR_WINHTTP_SECURE_FAILURE || answer.error == ERROR_WINHTTP_SECURE_CHANNEL_ERROR)
        << answer.error;
    EXPECT_EQ(answer.failedStep, 1u) << "not refused at the send";
    EXPECT_EQ(answer.status, 0u);
    EXPECT_TRUE(answer.body.empty());
}

TEST_P(WinHttpCertificateTls12Off, IsRefused)
{
    CheckRefused(GetParam());
}

TEST_P(WinHttpCertificateTls12On, IsRefused)
{
    CheckRefused(GetParam());
}

std::string ListenerName(const ::testing::TestParamInfo<const char*>& param)
{
    return param.param;
}

INSTANTIATE_TEST_SUITE_P(Certificates, WinHttpCertificateTls12Off,
                         ::testing::Values("EXPIRED", "OTHER_HOST", "UNTRUSTED"), ListenerName);
INSTANTIATE_TEST_SUITE_P(Certificates, WinHttpCertificateTls12On,
                         ::testing::Values("EXPIRED", "OTHER_HOST", "UNTRUSTED"), ListenerName);

// The response fields a transfer reads, as WinHttpQueryHeaders gives them; printed for the
// record, with the values the server is known to send checked.
std::string FieldText(const WinHttpField& field)
{
    return field.present ? "\"" + field.text + "\"" : "absent (error " + std::to_string(field.error) + ")";
}

WinHttpAnswer FetchAndPrint(const std::string& url, const std::wstring& headers, bool followRedirects,
                            const std::vector<std::pair<const char*, DWORD>>& fields,
                            std::vector<WinHttpField>& found)
{
    WinHttpAsk ask;
    ask.url = url;
    ask.protocols = kTls12;
    ask.headers = headers;
    ask.followRedirects = followRedirects;
    std::string figures = url.substr(url.find('/', 8)) + ":";
    WinHttpAnswer answer = FetchWithWinHttp(ask, [&](HINTERNET request) {
        for (const auto& [name, query] : fields) {
            found.push_back(QueryField(request, query));
            figures += std::string(" ") + name + " " + FieldText(found.back()) + ";";
        }
        WinHttpField second = QueryField(request, WINHTTP_QUERY_CONTENT_LENGTH, 1);
        figures += " second Content-Length " + FieldText(second) + ";";
        std::string head = RawHead(request);
        for (std::size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at)) {
            head.replace(at, 2, " | ");
        }
        figures += " head \"" + head + "\"";
    });
    PrintFigures(figures + " -> " + WinHttpOutcome(answer));
    return answer;
}

const std::vector<std::pair<const char*, DWORD>> kFields = {
    {"status", WINHTTP_QUERY_STATUS_CODE},          {"Content-Length", WINHTTP_QUERY_CONTENT_LENGTH},
    {"Transfer-Encoding", WINHTTP_QUERY_TRANSFER_ENCODING}, {"Location", WINHTTP_QUERY_LOCATION},
    {"ETag", WINHTTP_QUERY_ETAG},                   {"Content-Range", WINHTTP_QUERY_CONTENT_RANGE},
    {"Accept-Ranges", WINHTTP_QUERY_ACCEPT_RANGES},
};

class WinHttpHeadTls12Off : public ::testing::Test {};

TEST_F(WinHttpHeadTls12Off, FieldsOfAWholeFileARangeAChunkedBodyAndARedirect)
{
    const std::string origin = ListenerOrigin("GOOD");
    const std::string expected = ExpectedFile();
    if (origin.empty() || expected.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    std::vector<WinHttpField> whole, range, chunked, redirect;
    FetchAndPrint(origin + "/file.bin", L"", true, kFields, whole);
    EXPECT_EQ(whole[1].text, std::to_string(expected.size()));
    EXPECT_FALSE(whole[3].present);
    const WinHttpAnswer ranged = FetchAndPrint(origin + "/file.bin", L"Range: bytes=1000-\r\n", true, kFields, range);
    EXPECT_EQ(ranged.status, 206u);
    const std::string size = std::to_string(expected.size());
    EXPECT_EQ(range[5].text, "bytes 1000-" + std::to_string(expected.size() - 1) + "/" + size);
    EXPECT_TRUE(ranged.body == expected.substr(1000));
    const WinHttpAnswer chunks = FetchAndPrint(origin + "/chunked/file.bin", L"", true, kFields, chunked);
    EXPECT_FALSE(chunked[1].present);
    EXPECT_TRUE(chunks.body == expected) << "the chunked body differs";
    const std::string target = origin + "/file.bin";
    const WinHttpAnswer moved = FetchAndPrint(origin + "/redirect?to=" + target, L"", false, kFields, redirect);
    EXPECT_EQ(moved.status, 302u);
    EXPECT_EQ(redirect[3].text, target);
}

TEST_F(WinHttpHeadTls12Off, TwoContentLengthFields)
{
    const std::string origin = ListenerOrigin("GOOD");
    const std::string expected = ExpectedFile();
    if (origin.empty() || expected.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    std::vector<WinHttpField> same, differing;
    const std::string length = std::to_string(expected.size());
    FetchAndPrint(origin + "/lengths/file.bin?a=" + length + "&b=" + length, L"", true, kFields, same);
    const WinHttpAnswer answer =
        FetchAndPrint(origin + "/lengths/file.bin?a=1000&b=" + length, L"", true, kFields, differing);
    // The first field is the one that counts.
    EXPECT_EQ(differing[1].text, "1000");
    EXPECT_EQ(answer.body.size(), 1000u);
}

} // namespace

namespace {

// A body cut off once in the middle (the connection closed after half of it), then the rest
// asked for with a range that depends on the ETag: what the cut read gives, and that the
// two parts make the file. The wrong-hash body differs from the file in its first byte.
class WinHttpResumeTls12Off : public ::testing::Test {};

TEST_F(WinHttpResumeTls12Off, CutBodyThenTheRestByRange)
{
    const std::string origin = ListenerOrigin("GOOD");
    const std::string expected = ExpectedFile();
    if (origin.empty() || expected.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    WinHttpAsk ask;
    ask.url = origin + "/cut/file.bin?id=resume-row";
    ask.protocols = kTls12;
    std::string etag;
    const WinHttpAnswer cut =
        FetchWithWinHttp(ask, [&](HINTERNET request) { etag = QueryField(request, WINHTTP_QUERY_ETAG).text; });
    const std::string got = cut.body;
    ask.headers = L"Range: bytes=" + std::to_wstring(got.size()) + L"-\r\nIf-Range: " + Widen(etag) + L"\r\n";
    const WinHttpAnswer rest = FetchWithWinHttp(ask);
    PrintFigures("cut: " + WinHttpOutcome(cut) + " with " + std::to_string(got.size()) + " bytes read; rest: " +
                 WinHttpOutcome(rest));
    EXPECT_EQ(cut.status, 200u);
    EXPECT_LT(got.size(), expected.size());
    EXPECT_EQ(rest.status, 206u);
    EXPECT_TRUE(got + rest.body == expected) << "the two parts do not make the file";

    ask.url = origin + "/wrong-hash/file.bin";
    ask.headers.clear();
    const WinHttpAnswer wrong = FetchWithWinHttp(ask);
    EXPECT_EQ(wrong.body.size(), expected.size());
    EXPECT_TRUE(wrong.body != expected && wrong.body.substr(1) == expected.substr(1));
}

} // namespace

namespace {

// A redirect from https to plain http with the client's default redirect policy: whether
// WinHTTP follows it on its own.
TEST(WinHttpRedirectTls12Off, HttpsToPlainHttpWithTheDefaultPolicy)
{
    const std::string origin = ListenerOrigin("GOOD");
    const std::string plain = ListenerOrigin("PLAIN");
    const std::string expected = ExpectedFile();
    if (origin.empty() || plain.empty() || expected.empty()) {
        FAIL() << kNeedsTls12Server;
    }
    const std::string target = "http://127.0.0.1:" + plain.substr(plain.rfind(':') + 1) + "/file.bin";
    WinHttpAsk ask;
    ask.url = origin + "/redirect?to=" + target;
    ask.protocols = kTls12;
    const WinHttpAnswer answer = FetchWithWinHttp(ask);
    PrintFigures("to " + target + ": " + WinHttpOutcome(answer));
    EXPECT_FALSE(answer.error == 0 && answer.body == expected) << "followed to plain http";
}

} // namespace

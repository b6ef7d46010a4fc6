// The URL split the download dialog starts with: which URLs are refused, and the service,
// server, object and port that the connection and the request get from the others. It
// runs on the system's own URL canonicaliser and cracker, so it runs under Wine.
#include "url_split.h"
#include "wide_url.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <string>
#include <vector>

namespace {

struct SplitCase {
    const char* url;
    bool split;
    DWORD service; // kServiceUnknown for a refused URL: it was not cracked, or named no host
    const char* server;
    const char* object;
    std::uint16_t port;
};

std::string Describe(const UrlParts& parts)
{
    return "service " + std::to_string(parts.serviceType) + ", server \"" + parts.server + "\", object \"" +
           parts.object + "\", port " + std::to_string(parts.port);
}

void ExpectEach(const std::vector<SplitCase>& cases)
{
    for (const SplitCase& c : cases) {
        UrlParts parts;
        const bool split = SplitUrl(c.url, parts);
        EXPECT_EQ(split, c.split) << c.url << ": " << Describe(parts);
        EXPECT_EQ(parts.serviceType, c.service) << c.url;
        if (c.split && split) {
            EXPECT_EQ(parts.server, c.server) << c.url;
            EXPECT_EQ(parts.object, c.object) << c.url;
            EXPECT_EQ(parts.port, c.port) << c.url;
        }
    }
}

TEST(UrlSplit, PortIsANumberFrom1To65535)
{
    ExpectEach({
        {"http://example.test/file", true, kServiceHttp, "example.test", "/file", 80},
        {"http://example.test:0/file", false, kServiceUnknown, "", "", 0},
        {"http://example.test:1/file", true, kServiceHttp, "example.test", "/file", 1},
        {"http://example.test:8080/file", true, kServiceHttp, "example.test", "/file", 8080},
        {"http://example.test:65535/file", true, kServiceHttp, "example.test", "/file", 65535},
        // The cracker alone would wrap these into ports 0 and 34463.
        {"http://example.test:65536/file", false, kServiceUnknown, "", "", 0},
        {"http://example.test:99999/file", false, kServiceUnknown, "", "", 0},
        {"http://example.test:4294967377/file", false, kServiceUnknown, "", "", 0},
        {"http://example.test:00080/file", true, kServiceHttp, "example.test", "/file", 80},
        {"http://example.test:000000000000000000080/file", true, kServiceHttp, "example.test", "/file", 80},
        {"http://example.test:80x/file", false, kServiceUnknown, "", "", 0},
        {"http://example.test:-1/file", false, kServiceUnknown, "", "", 0},
        {"http://example.test:+80/file", false, kServiceUnknown, "", "", 0},
        {"http://example.test:80.0/file", false, kServiceUnknown, "", "", 0},
        {"https://example.test:0/file", false, kServiceUnknown, "", "", 0},
        {"http://user:secret@example.test:99999/file", false, kServiceUnknown, "", "", 0},
        // The port may end the URL or come before a query or a fragment. Without a path
        // the object is empty or only the query: HttpOpenRequest puts the "/" in front.
        {"http://example.test:8080", true, kServiceHttp, "example.test", "/", 8080},
        {"http://example.test:8080?q=1", true, kServiceHttp, "example.test", "?q=1", 8080},
        {"http://example.test:8080#part", true, kServiceHttp, "example.test", "", 8080},
    });
}

TEST(UrlSplit, NoPortGivesTheSchemesPort)
{
    ExpectEach({
        {"http://example.test/file", true, kServiceHttp, "example.test", "/file", 80},
        {"https://example.test/file", true, kServiceHttps, "example.test", "/file", 443},
        {"ftp://example.test/file", true, kServiceFtp, "example.test", "/file", 21},
        // An empty port text is no port: 0, which asks InternetConnect for the default.
        {"http://example.test:/file", true, kServiceHttp, "example.test", "/file", 0},
    });
}

TEST(UrlSplit, QueryIsKeptAndFragmentLeftOut)
{
    ExpectEach({
        {"http://example.test/a?b=c&d=e", true, kServiceHttp, "example.test", "/a?b=c&d=e", 80},
        {"http://example.test/a?", true, kServiceHttp, "example.test", "/a?", 80},
        {"http://example.test/a#part", true, kServiceHttp, "example.test", "/a", 80},
        {"http://example.test/a?b=c#part", true, kServiceHttp, "example.test", "/a?b=c", 80},
        {"http://example.test/a#part?b=c", true, kServiceHttp, "example.test", "/a", 80},
        {"http://example.test/a#b#c", true, kServiceHttp, "example.test", "/a", 80},
        {"http://example.test/?a#b?c", true, kServiceHttp, "example.test", "/?a", 80},
        {"http://example.test/a?b#", true, kServiceHttp, "example.test", "/a?b", 80},
        {"http://example.test/#", true, kServiceHttp, "example.test", "/", 80},
        // Only the canonicaliser adds the "/" of a bare host; before a fragment it does not.
        {"http://example.test", true, kServiceHttp, "example.test", "/", 80},
        {"http://example.test#part", true, kServiceHttp, "example.test", "", 80},
        // An escaped "#" is part of the path, not a fragment.
        {"http://example.test/a%23b", true, kServiceHttp, "example.test", "/a%23b", 80},
        // Canonical form: a blank escaped, a backslash a separator.
        {"http://example.test/a b#c d", true, kServiceHttp, "example.test", "/a%20b", 80},
        {"http://example.test\\dir\\file", true, kServiceHttp, "example.test", "/dir/file", 80},
    });
}

TEST(UrlSplit, SchemeGivesTheServiceCode)
{
    ExpectEach({
        {"http://example.test/", true, kServiceHttp, "example.test", "/", 80},
        {"HTTP://example.test/", true, kServiceHttp, "example.test", "/", 80},
        {"https://example.test/", true, kServiceHttps, "example.test", "/", 443},
        {"ftp://example.test/", true, kServiceFtp, "example.test", "/", 21},
        {"HTTPS://EXAMPLE.TEST/", true, kServiceHttps, "EXAMPLE.TEST", "/", 443},
        // Wine's cracker knows no default port for these two.
        {"gopher://example.test/", true, kServiceGopher, "example.test", "/", 0},
        {"news://example.test/group", true, kServiceNews, "example.test", "/group", 0},
        {"ftp://user@example.test:2121/dir/f;type=i", true, kServiceFtp, "example.test", "/dir/f;type=i", 2121},
        {"unknown://example.test/", true, kServiceUnknown, "example.test", "/", 0},
    });
}

TEST(UrlSplit, UrlWithoutHostIsRefused)
{
    ExpectEach({
        {"http://", false, kServiceUnknown, "", "", 0},
        {"http:///file", false, kServiceUnknown, "", "", 0},
        {"http://:8080/file", false, kServiceUnknown, "", "", 0},
        {"file:///c:/file", false, kServiceUnknown, "", "", 0},
        {"mailto:someone@example.test", false, kServiceUnknown, "", "", 0},
        {"http:example.test/file", false, kServiceUnknown, "", "", 0},
        {"http:/example.test/file", false, kServiceUnknown, "", "", 0},
        {"//example.test/file", false, kServiceUnknown, "", "", 0},
        {"", false, kServiceUnknown, "", "", 0},
        // No scheme: refused here, and the dialog tries it again with "http://" in front.
        {"example.test/file", false, kServiceUnknown, "", "", 0},
        {"localhost:8080/file", false, kServiceUnknown, "", "", 0},
    });
}

TEST(UrlSplit, UserNameAndPasswordAreNotPartOfTheServer)
{
    ExpectEach({
        {"http://user:secret@example.test/file", true, kServiceHttp, "example.test", "/file", 80},
        {"http://user@example.test:8080/file", true, kServiceHttp, "example.test", "/file", 8080},
    });
}

// The download's own split: blanks around the URL go, a text without a scheme is an http
// URL, and every scheme but http and https is refused without "http://" put in front
// (which would make "ftp://host/f" a request to a host named "ftp").
TEST(DownloadUrlSplit, OnlyHttpAndHttpsAreDownloaded)
{
    struct Case {
        const char* url;
        bool split;
        const char* splitUrl; // the text that replaces the URL
        DWORD service;
        const char* server;
        std::uint16_t port;
    };
    const Case cases[] = {
        {"http://example.test/f", true, "http://example.test/f", kServiceHttp, "example.test", 80},
        {"HTTPS://example.test/f", true, "HTTPS://example.test/f", kServiceHttps, "example.test", 443},
        {" \t http://example.test/f \r\n", true, "http://example.test/f", kServiceHttp, "example.test", 80},
        {"example.test/f", true, "http://example.test/f", kServiceHttp, "example.test", 80},
        {"localhost:8080/f", true, "http://localhost:8080/f", kServiceHttp, "localhost", 8080},
        {" localhost:8080/f ", true, "http://localhost:8080/f", kServiceHttp, "localhost", 8080},
        {"127.0.0.1:8080", true, "http://127.0.0.1:8080", kServiceHttp, "127.0.0.1", 8080},
        {"ftp://127.0.0.1/f", false, "ftp://127.0.0.1/f", kServiceUnknown, "", 0},
        {"  FTP://127.0.0.1/f", false, "FTP://127.0.0.1/f", kServiceUnknown, "", 0},
        {"file:///c:/windows/win.ini", false, "file:///c:/windows/win.ini", kServiceUnknown, "", 0},
        {"gopher://127.0.0.1/f", false, "gopher://127.0.0.1/f", kServiceUnknown, "", 0},
        {"news://127.0.0.1/group", false, "news://127.0.0.1/group", kServiceUnknown, "", 0},
        {"unknown://127.0.0.1/f", false, "unknown://127.0.0.1/f", kServiceUnknown, "", 0},
        {"mailto:setup@127.0.0.1", false, "mailto:setup@127.0.0.1", kServiceUnknown, "", 0},
        {"c:\\setup\\f.bin", false, "c:\\setup\\f.bin", kServiceUnknown, "", 0},
        // Broken http URLs stay broken: no host named "http".
        {"http:/example.test/f", false, "http:/example.test/f", kServiceUnknown, "", 0},
        {"http:example.test/f", false, "http:example.test/f", kServiceUnknown, "", 0},
        {"http://", false, "http://", kServiceUnknown, "", 0},
        {"   ", false, "http://", kServiceUnknown, "", 0},
    };
    for (const Case& c : cases) {
        std::string url = c.url;
        UrlParts parts;
        EXPECT_EQ(SplitDownloadUrl(url, parts), c.split) << c.url << ": " << Describe(parts);
        EXPECT_EQ(url, c.splitUrl) << c.url;
        if (c.split) {
            EXPECT_EQ(parts.serviceType, c.service) << c.url;
            EXPECT_EQ(parts.server, c.server) << c.url;
            EXPECT_EQ(parts.port, c.port) << c.url;
        } else {
            EXPECT_NE(parts.serviceType, kServiceHttp) << c.url;
            EXPECT_NE(parts.serviceType, kServiceHttps) << c.url;
        }
    }
}

// The URL of a wide call in the form its request carries: the host through the system's
// own conversion of international domain names, the rest percent-encoded as UTF-8.
TEST(WideUrl, HostThroughTheSystemsConversionTheRestPercentEncoded)
{
    struct Case {
        const wchar_t* url;
        bool converted;
        const char* ascii;
    };
    const Case cases[] = {
        {L"http://b\u00FCcher.example/\u03A9.txt", true, "http://xn--bcher-kva.example/%CE%A9.txt"},
        {L"https://M\u00FCnchen.example:8443/a?b=\u00E9", true, "https://xn--mnchen-3ya.example:8443/a?b=%C3%A9"},
        {L"http://127.0.0.1:8080/plain?x=1", true, "http://127.0.0.1:8080/plain?x=1"},
        // An unassigned character: no international domain name.
        {L"http://\u0378x.example/", false, ""},
        // Full-width "@" and ":" become delimiters once normalized: no host name may hold them.
        {L"http://trusted.example\uFF20127.0.0.1:8080/", false, ""},
        {L"http://trusted.example\uFF1A8080/", false, ""},
        {L"http://b\u00FCcher.example\uFF0Fpath/", false, ""},
        // An unpaired surrogate is no character: it is not sent as U+FFFD.
        {L"http://127.0.0.1:8080/\xD800.txt", false, ""},
        {L"http://127.0.0.1:8080/a\xDC00", false, ""},
        {L"http://127.0.0.1:8080/\U0001F600.txt", true, "http://127.0.0.1:8080/%F0%9F%98%80.txt"},
        // Blanks around are no part of it, also before a host without a scheme.
        {L" \thttp://b\u00FCcher.example/\u03A9.txt \r\n", true, "http://xn--bcher-kva.example/%CE%A9.txt"},
        {L"  b\u00FCcher.example/f ", true, "xn--bcher-kva.example/f"},
    };
    for (const Case& c : cases) {
        std::string ascii;
        EXPECT_EQ(WideUrlToAscii(c.url, ascii), c.converted) << ascii << " from case " << (&c - cases);
        if (c.converted) {
            EXPECT_EQ(ascii, c.ascii);
        }
    }
}

} // namespace

// The text of a URL before any request: its blanks, its scheme, and Unicode URLs as the
// ASCII that an 8-bit request carries.
#include "url_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Stands for the system's conversion: a known name, or a refusal.
bool FakeHostToAscii(const std::string& host, std::string& ascii)
{
    // The literal is split after \xBC because a hex escape takes every hex digit that follows, and
    // the "c" of "cher" is one.
    if (host == "b\xC3\xBC" "cher.example") {
        ascii = "xn--bcher-kva.example";
        return true;
    }
    // Refuses even plain ASCII hosts, so the rows with example.test or [::1] pass only if
    // UrlToAscii does not need a successful conversion for them.
    return false;
}

// Outside the host each UTF-8 byte beyond ASCII becomes its own %XX, so the two bytes CE A9 give
// %CE%A9, while delimiters such as ? and # stay.
TEST(UrlText, HostByItsAsciiFormTheRestPercentEncoded)
{
    struct Case {
        const char* label;
        std::string url;
        bool converts;
        std::string ascii;
    };
    const Case cases[] = {
        {"plain ASCII", "http://example.test/file.bin?x=1", true, "http://example.test/file.bin?x=1"},
        {"international host", "http://b\xC3\xBC" "cher.example/a", true, "http://xn--bcher-kva.example/a"},
        {"host with port and user", "https://user:pw@b\xC3\xBC" "cher.example:8443/a", true,
         "https://user:pw@xn--bcher-kva.example:8443/a"},
        {"path and query as UTF-8", "http://example.test/\xCE\xA9/f\xC3\xBC.txt?q=\xC3\xA9#\xC3\xA9", true,
         "http://example.test/%CE%A9/f%C3%BC.txt?q=%C3%A9#%C3%A9"},
        {"no scheme", "b\xC3\xBC" "cher.example/\xCE\xA9", true, "xn--bcher-kva.example/%CE%A9"},
        {"an address in brackets", "http://[::1]:8080/\xCE\xA9", true, "http://[::1]:8080/%CE%A9"},
        {"a host the conversion refuses", "http://\xE2\x98\x83.example/", false, ""},
        {"a user name beyond ASCII only", "http://\xC3\xA9@example.test/", true, "http://%C3%A9@example.test/"},
    };
    for (const Case& c : cases) {
        std::string ascii;
        EXPECT_EQ(UrlToAscii(c.url, FakeHostToAscii, ascii), c.converts) << c.label;
        // After a refusal only the return value counts; what ascii then holds is left open.
        if (c.converts) {
            EXPECT_EQ(ascii, c.ascii) << c.label;
        }
    }
}

TEST(UrlText, BlanksAndLineBreaksAroundAreNoPartOfTheUrl)
{
    struct Case {
        std::string url;
        std::string trimmed;
    };
    const Case cases[] = {
        {"http://example.test/f", "http://example.test/f"},
        {"  http://example.test/f", "http://example.test/f"},
        {"http://example.test/f \t", "http://example.test/f"},
        {" \t\r\nhttp://example.test/f\r\n", "http://example.test/f"},
        // Blanks inside stay: the canonicaliser escapes them, as before.
        {" http://example.test/a b ", "http://example.test/a b"},
        {"   ", ""},
        {"", ""},
        // Only ASCII blanks: other control characters and bytes beyond ASCII are no blanks.
        {"\x0Bhttp://example.test/f\x0C", "\x0Bhttp://example.test/f\x0C"},
        {"\xA0http://example.test/f", "\xA0http://example.test/f"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrimmedUrl(c.url), c.trimmed) << "[" << c.url << "]";
    }
}

TEST(UrlText, SchemeIsReadFromTheTextNotGuessed)
{
    struct Case {
        const char* url;
        UrlScheme scheme;
    };
    const Case cases[] = {
        {"http://example.test/f", UrlScheme::Http},
        {"HTTP://example.test/f", UrlScheme::Http},
        {"https://example.test/f", UrlScheme::Https},
        {"HttpS://example.test/f", UrlScheme::Https},
        // A broken http URL is still an http URL, never a host named "http".
        {"http:/example.test/f", UrlScheme::Http},
        {"http:example.test/f", UrlScheme::Http},
        {"http:8080/f", UrlScheme::Http},
        // Every other scheme, known or not, with or without "//".
        {"ftp://127.0.0.1/f", UrlScheme::Other},
        {"FTP://127.0.0.1/f", UrlScheme::Other},
        {"file:///c:/f", UrlScheme::Other},
        {"file:c:/f", UrlScheme::Other},
        {"gopher://127.0.0.1/f", UrlScheme::Other},
        {"unknown://127.0.0.1/f", UrlScheme::Other},
        {"x-made.up+1://127.0.0.1/f", UrlScheme::Other},
        {"mailto:setup@example.test", UrlScheme::Other},
        {"news:group", UrlScheme::Other},
        {"javascript:alert(1)", UrlScheme::Other},
        {"c:\\setup\\f.bin", UrlScheme::Other},
        {"user:password@example.test/f", UrlScheme::Other},
        // A host and a port: no scheme, so an http URL.
        {"localhost:8080/f", UrlScheme::None},
        {"localhost:8080", UrlScheme::None},
        {"localhost:8080?q=1", UrlScheme::None},
        {"localhost:8080#part", UrlScheme::None},
        {"localhost:/f", UrlScheme::None},
        {"localhost:", UrlScheme::None},
        {"xn--bcher-kva.example:8443/f", UrlScheme::None},
        {"example.test:80x/f", UrlScheme::Other},
        // No name before a colon.
        {"example.test/f", UrlScheme::None},
        {"example.test/a:b", UrlScheme::None},
        {"127.0.0.1:8080/f", UrlScheme::None},
        {"1http://example.test/f", UrlScheme::None},
        {"[::1]:8080/f", UrlScheme::None},
        {"://example.test/f", UrlScheme::None},
        {":", UrlScheme::None},
        {"", UrlScheme::None},
        {" http://example.test/f", UrlScheme::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(SchemeOfUrl(c.url)), static_cast<int>(c.scheme)) << c.url;
    }
}

} // namespace

// Unicode URLs as the ASCII that an 8-bit request carries.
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

} // namespace

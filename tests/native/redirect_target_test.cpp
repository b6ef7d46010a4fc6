// Where a redirect leads: reference resolution of the Location against the URL asked for,
// and the limits every target is held to.
#include "redirect_target.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using R = RedirectTargetResult;

// One Location and what must come of it. The target text is compared only for an Ok result, so the
// refused rows leave it empty.
struct ResolveCase {
    const char* location;
    R result;
    const char* target; // when Ok
};

// Checks the result and the output together: an accepted Location must write the whole target, and
// a refused one must leave the caller's string as it was.
void ExpectResolved(const std::string& base, const ResolveCase& c)
{
    // The starting value is not empty, so a resolver that clears its output before refusing fails
    // the comparison as well.
    std::string target = "untouched";
    EXPECT_EQ(ResolveRedirectTarget(base, c.location, target), c.result) << base << " + " << c.location;
    EXPECT_EQ(target, c.result == R::Ok ? std::string(c.target) : std::string("untouched")) << base << " + "
                                                                                             << c.location;
}

// The reference resolution examples of the URI standard, against its base; a fragment is
// never part of a target, and a reference that names no host is no target.
TEST(RedirectTarget, ResolvesTheStandardExamples)
{
    // The part of the base path after its last slash, "d;p", is dropped before a relative path is
    // added. For "../g" that leaves /b/c/, the two dots remove c, and the target is /b/g. Surplus
    // ".." steps stop at the root. A query alone keeps the full base path, and "#s" keeps the
    // base's query too. Dot segments inside a query are plain text. An empty Location is refused
    // here instead of meaning the base itself, and "http:g" is not read as a relative path.
    const ResolveCase cases[] = {
        {"g:h", R::Unusable, ""},
        {"g", R::Ok, "http://a/b/c/g"},
        {"./g", R::Ok, "http://a/b/c/g"},
        {"g/", R::Ok, "http://a/b/c/g/"},
        {"/g", R::Ok, "http://a/g"},
        {"//g", R::Ok, "http://g"},
        {"?y", R::Ok, "http://a/b/c/d;p?y"},
        {"g?y", R::Ok, "http://a/b/c/g?y"},
        {"#s", R::Ok, "http://a/b/c/d;p?q"},
        {"g#s", R::Ok, "http://a/b/c/g"},
        {"g?y#s", R::Ok, "http://a/b/c/g?y"},
        {";x", R::Ok, "http://a/b/c/;x"},
        {"g;x", R::Ok, "http://a/b/c/g;x"},
        {"g;x?y#s", R::Ok, "http://a/b/c/g;x?y"},
        {"", R::Unusable, ""},
        {".", R::Ok, "http://a/b/c/"},
        {"./", R::Ok, "http://a/b/c/"},
        {"..", R::Ok, "http://a/b/"},
        {"../", R::Ok, "http://a/b/"},
        {"../g", R::Ok, "http://a/b/g"},
        {"../..", R::Ok, "http://a/"},
        {"../../", R::Ok, "http://a/"},
        {"../../g", R::Ok, "http://a/g"},
        // The abnormal ones.
        {"../../../g", R::Ok, "http://a/g"},
        {"../../../../g", R::Ok, "http://a/g"},
        {"/./g", R::Ok, "http://a/g"},
        {"/../g", R::Ok, "http://a/g"},
        {"g.", R::Ok, "http://a/b/c/g."},
        {".g", R::Ok, "http://a/b/c/.g"},
        {"g..", R::Ok, "http://a/b/c/g.."},
        {"..g", R::Ok, "http://a/b/c/..g"},
        {"./../g", R::Ok, "http://a/b/g"},
        {"./g/.", R::Ok, "http://a/b/c/g/"},
        {"g/./h", R::Ok, "http://a/b/c/g/h"},
        {"g/../h", R::Ok, "http://a/b/c/h"},
        {"g;x=1/./y", R::Ok, "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", R::Ok, "http://a/b/c/y"},
        {"g?y/./x", R::Ok, "http://a/b/c/g?y/./x"},
        {"g?y/../x", R::Ok, "http://a/b/c/g?y/../x"},
        {"g#s/./x", R::Ok, "http://a/b/c/g"},
        {"g#s/../x", R::Ok, "http://a/b/c/g"},
        {"http:g", R::Unusable, ""},
    };
    for (const ResolveCase& c : cases) {
        ExpectResolved("http://a/b/c/d;p?q", c);
    }
}

TEST(RedirectTarget, ResolvesWhatServersSend)
{
    struct Case {
        const char* base;
        ResolveCase reference;
    };
    // The scheme is matched in any case and written in lower case, while the host keeps its
    // spelling. A base with no path gets a slash before "file.bin" but none before "?v=2". Blanks
    // and non-ASCII bytes of a path or query are percent-encoded, and an existing "%20" is kept,
    // not turned into "%2520". The same bytes in a host make the Location unusable. Control
    // characters are refused, not encoded, since a line break could otherwise begin a new header
    // field. The last two rows show that the base also needs a scheme and a host.
    const Case cases[] = {
        {"http://127.0.0.1:8080/dir/file.bin", {"HTTPS://Mirror.example:8443/x?y#z", R::Ok, "https://Mirror.example:8443/x?y"}},
        {"https://127.0.0.1/a/b", {"//other.example/c", R::Ok, "https://other.example/c"}},
        {"https://127.0.0.1/a/b", {"http://other.example", R::Ok, "http://other.example"}},
        {"http://127.0.0.1", {"file.bin", R::Ok, "http://127.0.0.1/file.bin"}},
        {"http://127.0.0.1", {"?v=2", R::Ok, "http://127.0.0.1?v=2"}},
        {"http://127.0.0.1/a?old", {"b?", R::Ok, "http://127.0.0.1/b?"}},
        {"http://user:pw@127.0.0.1:81/a/b", {"c", R::Ok, "http://user:pw@127.0.0.1:81/a/c"}},
        {"http://[::1]:8080/a/b", {"/c", R::Ok, "http://[::1]:8080/c"}},
        {"http://127.0.0.1/a/b", {"/dir/a b/\xC3\xA9.bin?q=\xC3\xA9 x", R::Ok,
                                  "http://127.0.0.1/dir/a%20b/%C3%A9.bin?q=%C3%A9%20x"}},
        {"http://127.0.0.1/a/b", {"/already%20encoded", R::Ok, "http://127.0.0.1/already%20encoded"}},
        {"http://127.0.0.1/a/b", {"http://ex\xC3\xA4mple.example/", R::Unusable, ""}},
        {"http://127.0.0.1/a/b", {"http://a b/", R::Unusable, ""}},
        {"http://127.0.0.1/a/b", {"/x\r\nSet-Cookie: a=b", R::Unusable, ""}},
        {"http://127.0.0.1/a/b", {"/x\ty", R::Unusable, ""}},
        {"http://127.0.0.1/a/b", {"1http://x/", R::Unusable, ""}},
        {"http://127.0.0.1/a/b", {"http://", R::Unusable, ""}},
        {"http://127.0.0.1/a/b", {"http:///x", R::Unusable, ""}},
        {"http://127.0.0.1/a/b", {"http://user@/x", R::Unusable, ""}},
        {"http://127.0.0.1/a/b", {"http://:80/x", R::Unusable, ""}},
        {"http://127.0.0.1/a/b", {"mailto:a@b.example", R::Unusable, ""}},
        {"127.0.0.1/a/b", {"c", R::Unusable, ""}},
        {"http:/a/b", {"c", R::Unusable, ""}},
    };
    for (const Case& c : cases) {
        ExpectResolved(c.base, c.reference);
    }
}

// Every limit is checked before the target is made; a Location past the limit is refused
// whatever it would resolve to.
TEST(RedirectTarget, HoldsEveryTargetToTheLimits)
{
    const std::string base = "http://127.0.0.1/d/";
    const std::size_t room = kMaxRedirectTargetLength - std::string("http://127.0.0.1/").size();
    // This base has 17 + 5000 + 1 = 5018 characters. The limit applies to the target, not to the
    // base, so such a URL may still be redirected as long as little enough of it goes into the
    // result.
    const std::string longBase = "http://127.0.0.1/" + std::string(5000, 'p') + "/";
    struct Case {
        const char* label;
        std::string base;
        std::string location;
        R result;
        std::size_t length; // of the target, when Ok
    };
    const Case cases[] = {
        {"a target of the longest length", base, "/" + std::string(room, 'x'), R::Ok, kMaxRedirectTargetLength},
        {"one byte longer", base, "/" + std::string(room + 1, 'x'), R::TooLong, 0},
        {"longer once percent-encoded", base, "/" + std::string(room / 3 + 1, '\xC3'), R::TooLong, 0},
        {"longer after the base's folder", base, std::string(room - 1, 'x'), R::TooLong, 0},
        {"the base's folder and the Location just fit", base, std::string(room - 2, 'x'), R::Ok,
         kMaxRedirectTargetLength},
        {"a Location past the limit, though its fragment would go", base,
         "/x#" + std::string(kMaxRedirectTargetLength, 'f'), R::TooLong, 0},
        {"a long URL answered by a short path", longBase, "/file.bin", R::Ok, 25},
        {"a long URL answered by a long Location", longBase, "/" + std::string(2100, 'l'), R::TooLong, 0},
        {"a long URL answered by a relative path", longBase, "file.bin", R::TooLong, 0},
        {"a long URL answered by a query only", longBase, "?v=2", R::TooLong, 0},
        {"a long URL, the way back up", longBase + "x", "../short", R::Ok, 22},
        {"the longest host", base, "http://" + std::string(kMaxRedirectHostLength, 'h') + "/", R::Ok,
         kMaxRedirectHostLength + 8},
        {"a longer host", base, "http://" + std::string(kMaxRedirectHostLength + 1, 'h') + "/", R::TooLong, 0},
        {"a longer host from the base", "http://" + std::string(kMaxRedirectHostLength + 1, 'h') + "/a", "b",
         R::TooLong, 0},
    };
    for (const Case& c : cases) {
        std::string target = "untouched";
        EXPECT_EQ(ResolveRedirectTarget(c.base, c.location, target), c.result) << c.label;
        if (c.result == R::Ok) {
            // Comparing the length is enough here, because the tests above compare the text of
            // targets.
            EXPECT_EQ(target.size(), c.length) << c.label;
        } else {
            EXPECT_EQ(target, "untouched") << c.label;
        }
    }
}

} // namespace

// What a signature binds, against the file that came; the published name of a URL.
#include "signed_facts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SignedFacts, NamesTheFirstFactThatDiffers)
{
    SignedFacts facts;
    facts.fileName = "Setup.exe";
    facts.size = 100;
    facts.sha256.fill(0x5a);
    Sha256Digest other = facts.sha256;
    other[31] ^= 1;
    struct Case {
        const char* label;
        std::string name;
        std::uint64_t size;
        Sha256Digest sha256;
        SignedFactsCheck check;
    };
    const Case cases[] = {
        {"the signed file", "Setup.exe", 100, facts.sha256, SignedFactsCheck::Match},
        {"another name", "Uninstall.exe", 100, facts.sha256, SignedFactsCheck::NameDiffers},
        {"the name in another case", "setup.exe", 100, facts.sha256, SignedFactsCheck::NameDiffers},
        {"the name with a blank", "Setup.exe ", 100, facts.sha256, SignedFactsCheck::NameDiffers},
        {"no name", "", 100, facts.sha256, SignedFactsCheck::NameDiffers},
        {"one byte more", "Setup.exe", 101, facts.sha256, SignedFactsCheck::SizeDiffers},
        {"one byte less", "Setup.exe", 99, facts.sha256, SignedFactsCheck::SizeDiffers},
        {"other bytes", "Setup.exe", 100, other, SignedFactsCheck::HashDiffers},
        {"everything else", "x", 1, other, SignedFactsCheck::NameDiffers},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareSignedFacts(facts, c.name, c.size, c.sha256), c.check) << c.label;
    }
}

TEST(SignedFacts, PublishedNameIsTheLastSegmentOfThePath)
{
    struct Case {
        const char* url;
        const char* name;
    };
    const Case cases[] = {
        {"https://www.example.com/releases/2.0/Setup.exe", "Setup.exe"},
        {"http://127.0.0.1:8080/setup.exe", "setup.exe"},
        {"https://example.com/setup.exe?mirror=3", "setup.exe"},
        {"https://example.com/setup.exe#top", "setup.exe"},
        {"https://example.com/a/setup.exe?next=/b/other.exe", "setup.exe"},
        {"https://example.com/My%20Setup.exe", "My Setup.exe"},
        {"https://example.com/%C3%BCber.exe", "\xC3\xBC" "ber.exe"},
        {"https://example.com/%c3%bcber.exe", "\xC3\xBC" "ber.exe"},
        {"https://example.com/a%2Fb.exe", "a/b.exe"}, // decoded, so no signed name can match it
        {"https://example.com/100%.exe", "100%.exe"},
        {"https://example.com/%G1.exe", "%G1.exe"},
        {"https://example.com/a%2", "a%2"},
        {"https://example.com/a+b.exe", "a+b.exe"},
        {"https://example.com//double//setup.exe", "setup.exe"},
        {"https://user:pw@example.com/setup.exe", "setup.exe"},
        {"https://example.com/releases/", ""},
        {"https://example.com/", ""},
        {"https://example.com", ""},
        {"https://example.com?x=/a.exe", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PublishedNameOfUrl(c.url), c.name) << c.url;
    }
}

TEST(SignedFacts, SignatureUrlIsTheFilesWithSigAdded)
{
    struct Case {
        const char* url;
        const char* signatureUrl;
    };
    const Case cases[] = {
        {"https://www.example.com/releases/Setup.exe", "https://www.example.com/releases/Setup.exe.sig"},
        {"http://127.0.0.1:8080/setup.exe?v=2", "http://127.0.0.1:8080/setup.exe.sig?v=2"},
        {"http://example.com/setup.exe?next=/a.exe#part", "http://example.com/setup.exe.sig?next=/a.exe"},
        {"http://example.com/setup.exe#part?x", "http://example.com/setup.exe.sig"},
        {"http://example.com/My%20Setup.exe", "http://example.com/My%20Setup.exe.sig"},
        {"example.com/setup.exe", "example.com/setup.exe.sig"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SignatureUrlOf(c.url), c.signatureUrl) << c.url;
    }
}

} // namespace

// The private key file of the signing commands: written, read, refused.
#include "key_file.h"

#include <gtest/gtest.h>

#include <string>

namespace {

SigningKey SampleKey()
{
    SigningKey key;
    for (std::size_t i = 0; i < key.privateScalar.size(); ++i) {
        key.privateScalar[i] = static_cast<unsigned char>(0xa0 + i);
    }
    for (std::size_t i = 0; i < key.publicKey.size(); ++i) {
        key.publicKey[i] = static_cast<unsigned char>(i);
    }
    return key;
}

const std::string kSampleText =
    "format installhelper-private-key-1\n"
    "private a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf\n"
    "public 000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"
    "202122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f\n";

TEST(KeyFile, WritesThreeLinesAndReadsThemBack)
{
    EXPECT_EQ(KeyFileText(SampleKey()), kSampleText);
    std::string crlf;
    for (const char c : kSampleText) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    for (const std::string& text : {kSampleText, kSampleText.substr(0, kSampleText.size() - 1), crlf}) {
        SigningKey key;
        std::string problem;
        ASSERT_TRUE(ParseKeyFile(text, key, problem)) << problem << "\n" << text;
        EXPECT_EQ(key.privateScalar, SampleKey().privateScalar);
        EXPECT_EQ(key.publicKey, SampleKey().publicKey);
    }
}

TEST(KeyFile, RefusesWhatIsNoKeyFile)
{
    const std::size_t privateStart = kSampleText.find("\nprivate ") + 1;
    const std::size_t publicStart = kSampleText.find("\npublic ") + 1;
    const std::string privateLine = kSampleText.substr(privateStart, publicStart - privateStart);
    const std::string publicLine = kSampleText.substr(publicStart);
    struct Case {
        const char* label;
        std::string text;
        const char* problem;
    };
    const Case cases[] = {
        {"empty", "", "not a key file of format installhelper-private-key-1"},
        {"a signature file", "format installhelper-signature-1\n" + privateLine + publicLine,
         "not a key file of format installhelper-private-key-1"},
        {"no public line", "format installhelper-private-key-1\n" + privateLine,
         "not a key file of format installhelper-private-key-1"},
        {"a fourth line", kSampleText + "comment x\n", "line 4: one line more than the file may have"},
        {"the lines swapped", "format installhelper-private-key-1\n" + publicLine + privateLine,
         "line 2: not \"private\" and 64 lower-case hexadecimal digits"},
        {"a short scalar", "format installhelper-private-key-1\nprivate a0a1\n" + publicLine,
         "line 2: not \"private\" and 64 lower-case hexadecimal digits"},
        {"upper case", "format installhelper-private-key-1\n" + privateLine + "public " + std::string(128, 'A'),
         "line 3: not \"public\" and 128 lower-case hexadecimal digits"},
        {"too large", kSampleText + std::string(1024, ' '), "larger than a key file"},
    };
    for (const Case& c : cases) {
        SigningKey key;
        std::string problem;
        EXPECT_FALSE(ParseKeyFile(c.text, key, problem)) << c.label;
        EXPECT_EQ(problem, c.problem) << c.label;
    }
}

} // namespace

// The signature file: what is read, what is refused and why, the canonical text.
#include "signature_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kFormatLine = "format installhelper-signature-1\n";
const std::string kSha = "sha256 " + std::string(64, 'a') + "\n";
const std::string kKey = "key 0123456789abcdef\n";
const std::string kSignature = "signature " + std::string(64, '1') + std::string(64, '2') + "\n";

const KeyId kAllowed = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
const KeyId kOther = {1, 2, 3, 4, 5, 6, 7, 8};

std::string FileWith(const std::string& name, const std::string& size)
{
    return kFormatLine + "file " + name + "\nsize " + size + "\n" + kSha + kKey + kSignature;
}

const std::string kGood = FileWith("setup.exe", "1048576");

std::string WithCrLf(std::string text)
{
    std::string out;
    for (const char c : text) {
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return out;
}

TEST(SignatureFile, ReadsEveryFieldOfAWellFormedFile)
{
    const SignatureFile file = ParseSignatureFile(kGood, {kOther, kAllowed});
    ASSERT_EQ(file.status, SignatureFileStatus::Valid) << file.problem;
    EXPECT_EQ(file.facts.fileName, "setup.exe");
    EXPECT_EQ(file.facts.size, 1048576u);
    for (const unsigned char byte : file.facts.sha256) {
        EXPECT_EQ(byte, 0xaa);
    }
    EXPECT_EQ(file.facts.keyId, kAllowed);
    EXPECT_EQ(file.signature[0], 0x11);
    EXPECT_EQ(file.signature[31], 0x11);
    EXPECT_EQ(file.signature[32], 0x22);
    EXPECT_EQ(file.signature[63], 0x22);
    EXPECT_EQ(file.signedText, kGood.substr(0, kGood.find("signature ")));
    EXPECT_EQ(file.problem, "");
}

TEST(SignatureFile, AcceptsTheSpellingsOfLineEndsAndNames)
{
    struct Case {
        const char* label;
        std::string text;
        std::string name;
        std::uint64_t size;
    };
    const Case cases[] = {
        {"LF", kGood, "setup.exe", 1048576},
        {"CR LF", WithCrLf(kGood), "setup.exe", 1048576},
        {"no end after the last line", kGood.substr(0, kGood.size() - 1), "setup.exe", 1048576},
        {"CR LF, no end after the last line", WithCrLf(kGood).substr(0, WithCrLf(kGood).size() - 2), "setup.exe",
         1048576},
        {"LF and CR LF mixed", kFormatLine + "file a.exe\r\nsize 1\n" + kSha + kKey + kSignature, "a.exe", 1},
        {"blanks inside the name", FileWith("My Setup 1.2.exe", "0"), "My Setup 1.2.exe", 0},
        {"a name beyond ASCII", FileWith("\xC3\xBC" "ber\xE2\x82\xAC.exe", "7"), "\xC3\xBC" "ber\xE2\x82\xAC.exe",
         7},
        {"a name of 255 bytes", FileWith(std::string(255, 'n'), "5"), std::string(255, 'n'), 5},
        {"the largest size", FileWith("a", "9223372036854775807"), "a", 9223372036854775807u},
        {"zero", FileWith("a", "0"), "a", 0},
    };
    for (const Case& c : cases) {
        const SignatureFile file = ParseSignatureFile(c.text, {kAllowed});
        EXPECT_EQ(file.status, SignatureFileStatus::Valid) << c.label << ": " << file.problem;
        EXPECT_EQ(file.facts.fileName, c.name) << c.label;
        EXPECT_EQ(file.facts.size, c.size) << c.label;
        // The canonical text does not depend on how the lines ended.
        EXPECT_EQ(file.signedText, CanonicalSignedText(file.facts)) << c.label;
        EXPECT_EQ(file.signedText.find('\r'), std::string::npos) << c.label;
    }
}

TEST(SignatureFile, RefusesEveryOtherSpellingAndSaysWhere)
{
    struct Case {
        const char* label;
        std::string text;
        std::string problem;
    };
    const std::string sig = kSignature;
    const Case cases[] = {
        {"empty", "", "the file has only 0 of the 6 lines"},
        {"five lines", kGood.substr(0, kGood.find("\nsignature ") + 1), "the file has only 5 of the 6 lines"},
        {"a seventh line", kGood + "extra line\n", "line 7: one line more than the file may have"},
        {"a blank line at the end", kGood + "\n", "line 7: one line more than the file may have"},
        {"a byte order mark", "\xEF\xBB\xBF" + kGood, "a byte order mark before the first line"},
        {"larger than 4096 bytes", kGood + std::string(4096, 'x'), "the file is larger than 4096 bytes"},
        {"a lone CR", kFormatLine + "file a\rb\nsize 1\n" + kSha + kKey + sig,
         "line 2: a carriage return that does not end the line"},
        {"a CR at the very end", kGood.substr(0, kGood.size() - 1) + "\r",
         "line 6: a carriage return that does not end the line"},
        {"an empty line", kFormatLine + "\nfile a\nsize 1\n" + kSha + kKey, "line 2: an empty line"},
        {"a line without a space", kFormatLine + "file\nsize 1\n" + kSha + kKey + sig,
         "line 2: not a line \"name value\""},
        {"a line starting with a space", " " + kGood, "line 1: not a line \"name value\""},
        {"lines out of order", kFormatLine + "size 1\nfile a\n" + kSha + kKey + sig,
         "line 2: the line's name is not \"file\""},
        {"a name in upper case", kFormatLine + "FILE a\nsize 1\n" + kSha + kKey + sig,
         "line 2: the line's name is not \"file\""},
        {"a tab for the space", kFormatLine + "file\ta\nsize 1\n" + kSha + kKey + sig,
         "line 2: not a line \"name value\""},
        {"another format", "format installhelper-signature-2\n" + kGood.substr(kFormatLine.size()),
         "line 1: not the format installhelper-signature-1"},
        {"a blank after the format", "format installhelper-signature-1 \n" + kGood.substr(kFormatLine.size()),
         "line 1: not the format installhelper-signature-1"},
        {"an empty name", FileWith("", "1"), "line 2: the published name is empty"},
        {"a name of 256 bytes", FileWith(std::string(256, 'n'), "1"), "line 2: the published name is longer than 255 bytes"},
        {"a path", FileWith("dir/setup.exe", "1"), "line 2: the published name holds a / or \\ (it names one file, no path)"},
        {"a Windows path", FileWith("dir\\setup.exe", "1"),
         "line 2: the published name holds a / or \\ (it names one file, no path)"},
        {"..", FileWith("..", "1"), "line 2: the published name is . or .."},
        {"a space at the start", FileWith(" setup.exe", "1"), "line 2: the published name starts or ends with a space"},
        {"a space at the end", FileWith("setup.exe ", "1"), "line 2: the published name starts or ends with a space"},
        {"a NUL in the name", FileWith(std::string("a\0b", 3), "1"), "line 2: the published name holds a control character"},
        {"a tab in the name", FileWith("a\tb", "1"), "line 2: the published name holds a control character"},
        {"a C1 control in the name", FileWith("a\xC2\x85" "b", "1"), "line 2: the published name holds a control character"},
        {"a name that is no UTF-8", FileWith("\xE9t\xE9.exe", "1"), "line 2: the published name is not UTF-8"},
        {"an overlong slash", FileWith("a\xC0\xAF" "b", "1"), "line 2: the published name is not UTF-8"},
        {"a leading zero", FileWith("a", "01"), "line 3: the size is not a decimal number of bytes below 2^63 without leading zeros"},
        {"a sign", FileWith("a", "+1"), "line 3: the size is not a decimal number of bytes below 2^63 without leading zeros"},
        {"2^63", FileWith("a", "9223372036854775808"),
         "line 3: the size is not a decimal number of bytes below 2^63 without leading zeros"},
        {"beyond 64 bits", FileWith("a", "99999999999999999999"),
         "line 3: the size is not a decimal number of bytes below 2^63 without leading zeros"},
        {"an empty size", FileWith("a", ""), "line 3: the size is not a decimal number of bytes below 2^63 without leading zeros"},
        {"an upper-case digest", kFormatLine + "file a\nsize 1\nsha256 " + std::string(64, 'A') + "\n" + kKey + sig,
         "line 4: the SHA-256 is not 64 lower-case hexadecimal digits"},
        {"a short digest", kFormatLine + "file a\nsize 1\nsha256 " + std::string(63, 'a') + "\n" + kKey + sig,
         "line 4: the SHA-256 is not 64 lower-case hexadecimal digits"},
        {"a key id of 15 digits", kFormatLine + "file a\nsize 1\n" + kSha + "key 0123456789abcde\n" + sig,
         "line 5: the key id is not 16 lower-case hexadecimal digits"},
        {"a key id with a blank", kFormatLine + "file a\nsize 1\n" + kSha + "key 0123456789abcdef \n" + sig,
         "line 5: the key id is not 16 lower-case hexadecimal digits"},
        {"a short signature", kGood.substr(0, kGood.size() - 2) + "\n",
         "line 6: the signature is not 128 lower-case hexadecimal digits"},
        {"a signature in upper case", kGood.substr(0, kGood.find("signature ")) + "signature " + std::string(128, 'F'),
         "line 6: the signature is not 128 lower-case hexadecimal digits"},
    };
    for (const Case& c : cases) {
        const SignatureFile file = ParseSignatureFile(c.text, {kAllowed});
        EXPECT_EQ(file.status, SignatureFileStatus::Malformed) << c.label;
        EXPECT_EQ(file.problem, c.problem) << c.label;
        EXPECT_EQ(file.facts.fileName, "") << c.label << ": nothing of a malformed file is given";
    }
}

TEST(SignatureFile, SaysWhenTheKeyIsNotAllowed)
{
    struct Case {
        const char* label;
        std::vector<KeyId> allowed;
        SignatureFileStatus status;
    };
    const Case cases[] = {
        {"no key allowed", {}, SignatureFileStatus::UnknownKey},
        {"another key", {kOther}, SignatureFileStatus::UnknownKey},
        {"the key", {kAllowed}, SignatureFileStatus::Valid},
        {"the second of two (a key rolled over)", {kOther, kAllowed}, SignatureFileStatus::Valid},
    };
    for (const Case& c : cases) {
        const SignatureFile file = ParseSignatureFile(kGood, c.allowed);
        EXPECT_EQ(file.status, c.status) << c.label;
        EXPECT_EQ(file.facts.keyId, kAllowed) << c.label << ": the id is given for the error text";
        EXPECT_EQ(file.facts.fileName, "setup.exe") << c.label;
    }
}

TEST(SignatureFile, SignersWriteWhatTheReaderReads)
{
    SignedFacts facts;
    facts.fileName = "Setup 2.0.exe";
    facts.size = 1234567890123u;
    for (std::size_t i = 0; i < facts.sha256.size(); ++i) {
        facts.sha256[i] = static_cast<unsigned char>(i * 7);
    }
    facts.keyId = kAllowed;
    SignatureBytes signature;
    for (std::size_t i = 0; i < signature.size(); ++i) {
        signature[i] = static_cast<unsigned char>(255 - i);
    }
    const std::string text = SignatureFileText(facts, signature);
    EXPECT_EQ(CanonicalSignedText(facts), "format installhelper-signature-1\n"
                                          "file Setup 2.0.exe\n"
                                          "size 1234567890123\n"
                                          "sha256 00070e151c232a31383f464d545b626970777e858c939aa1a8afb6bdc4cbd2d9\n"
                                          "key 0123456789abcdef\n");
    EXPECT_EQ(text.substr(CanonicalSignedText(facts).size()),
              "signature fffefdfcfbfaf9f8f7f6f5f4f3f2f1f0efeeedecebeae9e8e7e6e5e4e3e2e1e0"
              "dfdedddcdbdad9d8d7d6d5d4d3d2d1d0cfcecdcccbcac9c8c7c6c5c4c3c2c1c0\n");
    const SignatureFile file = ParseSignatureFile(text, {kAllowed});
    ASSERT_EQ(file.status, SignatureFileStatus::Valid) << file.problem;
    EXPECT_EQ(file.facts.fileName, facts.fileName);
    EXPECT_EQ(file.facts.size, facts.size);
    EXPECT_EQ(file.facts.sha256, facts.sha256);
    EXPECT_EQ(file.signature, signature);
    EXPECT_EQ(file.signedText, CanonicalSignedText(facts));
}

} // namespace

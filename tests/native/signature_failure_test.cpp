// The texts of each failed check of a signed download: the box's text names no value in
// hexadecimal, the error text adds the details that tell the values apart.
#include "builtin_text_source.h"
#include "signature_failure.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

template <std::size_t Count>
void Fill(std::array<unsigned char, Count>& bytes, unsigned char first)
{
    for (std::size_t i = 0; i < Count; ++i) {
        bytes[i] = static_cast<unsigned char>(first + i);
    }
}

// Whether the text holds a run of at least 16 hexadecimal digits.
bool HoldsHexString(const std::string& text)
{
    std::size_t run = 0;
    for (const char c : text) {
        run = std::isxdigit(static_cast<unsigned char>(c)) ? run + 1 : 0;
        if (run >= 16) {
            return true;
        }
    }
    return false;
}

SignedFacts Facts()
{
    SignedFacts facts;
    facts.fileName = "setup-2.0.exe";
    facts.size = 1048576;
    Fill(facts.sha256, 0x10);
    Fill(facts.keyId, 0xa0);
    return facts;
}

const char kUrl[] = "http://127.0.0.1/setup-2.0.exe.sig";

// A verdict of each check, with what it found.
SignatureVerdict Verdict(SignatureProblem problem)
{
    using P = SignatureProblem;
    SignatureVerdict verdict;
    verdict.problem = problem;
    verdict.signatureUrl = kUrl;
    verdict.reason = "line 3: the size is not a decimal number";
    verdict.signedFacts = Facts();
    verdict.publishedName = "setup.exe";
    verdict.size = 1048577;
    Fill(verdict.sha256, 0x20);
    verdict.code = problem == P::Unsigned ? 0x800B0100u : problem == P::Altered ? 0x80096010u : 0x800B010Au;
    verdict.signer = "C=US, O=Other Corp";
    verdict.expected = "O=\"Acme, Inc.\"";
    return verdict;
}

TEST(SignatureFailure, EachCheckHasItsTextsAndItsDetails)
{
    const std::string signedHash = "101112131415161718191a1b1c1d1e1f202122232425262728292a2b2c2d2e2f";
    const std::string cameHash = "202122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e3f";
    const std::string url = kUrl;
    using P = SignatureProblem;
    struct Case {
        P problem;
        std::string box;
        std::string details; // empty: the error text is the box's
    };
    const Case cases[] = {
        {P::FileMissing, "The signature file " + url + " was not found on the server", ""},
        {P::Malformed, "The signature file " + url + " is not a valid signature file",
         "line 3: the size is not a decimal number"},
        {P::UnknownKey, "The file is signed with a key that this installer does not trust", "key a0a1a2a3a4a5a6a7"},
        {P::WrongSignature, "The signature of the downloaded file is not valid", "key a0a1a2a3a4a5a6a7"},
        {P::NameDiffers, "The signature is for the file setup-2.0.exe, not for setup.exe", ""},
        {P::SizeDiffers, "The downloaded file is not the file that was signed: it has another size",
         "signed: 1048576 bytes, downloaded: 1048577 bytes"},
        {P::HashDiffers, "The downloaded file is not the file that was signed",
         "signed: SHA-256 " + signedHash + ", downloaded: " + cameHash},
        {P::Unsigned, "The downloaded file carries no digital signature", "Error:0x800B0100"},
        {P::Altered, "The downloaded file was changed after it was signed", "Error:0x80096010"},
        {P::Refused, "The system does not accept the digital signature of the downloaded file", "Error:0x800B010A"},
        {P::OtherSubject, "The downloaded file is signed by C=US, O=Other Corp, not by the expected publisher",
         "expected: O=\"Acme, Inc.\""},
    };
    const CBuiltInTextSource texts;
    for (const Case& c : cases) {
        const FailureTexts words = SignatureFailureTexts(Verdict(c.problem), texts);
        const auto code = static_cast<unsigned>(c.problem);
        EXPECT_EQ(words.box, c.box) << code;
        EXPECT_EQ(words.error, c.details.empty() ? c.box : c.box + " (" + c.details + ")") << code;
        EXPECT_FALSE(HoldsHexString(words.box)) << code;
    }
}

} // namespace

// The Authenticode check the DLL links (CheckAuthenticode, on WinVerifyTrust) and the
// publisher rule, on programs signed in this run by osslsigncode with certificates made for
// it (run_authenticode_test.sh): the signer's subject, an unsigned, an altered and an
// otherwise-signed file. IH_AUTHENTICODE_WORK is the run's folder. Wine checks the digest,
// not the chain: a self-signed root is accepted here, and would be refused by Windows.
#include "authenticode_check.h"
#include "wide_text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::wstring WorkFile(const char* name)
{
    const char* work = std::getenv("IH_AUTHENTICODE_WORK");
    if (work == nullptr) {
        ADD_FAILURE() << "IH_AUTHENTICODE_WORK is not set: run_authenticode_test.sh runs this program";
        return std::wstring();
    }
    return WideFromAnsi(std::string(work) + "\\" + name);
}

std::vector<NameAttribute> Rule(const char* text)
{
    std::vector<NameAttribute> rule;
    std::string problem;
    EXPECT_TRUE(ParseSubjectRule(text, rule, problem)) << text << ": " << problem;
    return rule;
}

TEST(Authenticode, TellsSignedUnsignedAndAlteredFilesApart)
{
    struct Case {
        const char* file;
        AuthenticodeStatus status;
        LONG code;
        const char* subject;
    };
    const Case cases[] = {
        {"acme.exe", AuthenticodeStatus::Signed, 0, "C=DE, O=\"Acme, Inc.\", CN=Acme Code Signing"},
        {"other.exe", AuthenticodeStatus::Signed, 0, "C=US, O=Other Corp, CN=Other Code Signing"},
        {"unsigned.exe", AuthenticodeStatus::Unsigned, static_cast<LONG>(TRUST_E_NOSIGNATURE), ""},
        {"altered.exe", AuthenticodeStatus::Altered, static_cast<LONG>(TRUST_E_BAD_DIGEST), ""},
        {"text.txt", AuthenticodeStatus::Unsigned, static_cast<LONG>(TRUST_E_SUBJECT_FORM_UNKNOWN), ""},
    };
    for (const Case& c : cases) {
        const AuthenticodeResult result = CheckAuthenticode(WorkFile(c.file), INVALID_HANDLE_VALUE);
        EXPECT_EQ(result.status, c.status) << c.file << ": 0x" << std::hex << result.code;
        EXPECT_EQ(result.code, c.code) << c.file;
        EXPECT_EQ(SubjectText(result.subject), c.subject) << c.file;
    }
}

TEST(Authenticode, TheRuleHoldsForThePublishersFileOnly)
{
    struct Case {
        const char* file;
        const char* rule;
        bool holds;
    };
    const Case cases[] = {
        {"acme.exe", "O=\"Acme, Inc.\"", true},
        {"acme.exe", "CN=Acme Code Signing, O=\"Acme, Inc.\", C=DE", true},
        {"acme.exe", "o=\"Acme, Inc.\", c=DE", true},
        {"acme.exe", "O=Acme", false},
        {"acme.exe", "O=\"acme, inc.\"", false},
        {"acme.exe", "O=\"Acme, Inc.\", C=US", false},
        {"other.exe", "O=\"Acme, Inc.\"", false},
        {"other.exe", "O=Other Corp", true},
    };
    for (const Case& c : cases) {
        const AuthenticodeResult result = CheckAuthenticode(WorkFile(c.file), INVALID_HANDLE_VALUE);
        ASSERT_EQ(result.status, AuthenticodeStatus::Signed) << c.file;
        EXPECT_EQ(SubjectHolds(result.subject, Rule(c.rule)), c.holds) << c.file << " / " << c.rule;
    }
}

// With a handle, the bytes checked are the handle's: an altered file's handle fails under
// the signed file's name.
TEST(Authenticode, ChecksTheBytesOfTheHandleGiven)
{
    struct Case {
        const char* opened;
        AuthenticodeStatus status;
    };
    const Case cases[] = {
        {"acme.exe", AuthenticodeStatus::Signed},
        {"altered.exe", AuthenticodeStatus::Altered},
        {"unsigned.exe", AuthenticodeStatus::Unsigned},
    };
    for (const Case& c : cases) {
        const HANDLE file = ::CreateFileW(WorkFile(c.opened).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << c.opened;
        const AuthenticodeResult result = CheckAuthenticode(WorkFile("acme.exe"), file);
        EXPECT_EQ(result.status, c.status) << c.opened << ": 0x" << std::hex << result.code;
        ::CloseHandle(file);
    }
}

TEST(Authenticode, AFileThatIsNotThereIsRefusedNotSigned)
{
    const AuthenticodeResult result = CheckAuthenticode(WorkFile("missing.exe"), INVALID_HANDLE_VALUE);
    EXPECT_NE(result.status, AuthenticodeStatus::Signed) << "0x" << std::hex << result.code;
    EXPECT_NE(result.code, 0);
    EXPECT_TRUE(result.subject.empty());
}

} // namespace

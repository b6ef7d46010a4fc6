// The signatures that pack.exe, the Linux pack tool and the openssl command made in this
// run (run_signing_test.sh), verified by the signature check the DLL links; and the access
// list of the key file pack.exe wrote. IH_SIGNING_WORK is the run's folder, with
// signers.txt: one line "FOLDER PUBLIC-KEY" per folder of signed files.
#include "hex_text.h"
#include "scratch_folder.h"
#include "sha256.h"
#include "signature_verifier.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string WorkPath(const std::string& relative)
{
    const char* work = std::getenv("IH_SIGNING_WORK");
    if (work == nullptr) {
        ADD_FAILURE() << "IH_SIGNING_WORK is not set: run_signing_test.sh runs this program";
        return std::string();
    }
    return std::string(work) + "\\" + relative;
}

Sha256Digest Sha256Of(const std::string& bytes)
{
    CSha256 hash;
    unsigned char digest[32] = {};
    EXPECT_TRUE(hash.Restart() && hash.Add(bytes.data(), static_cast<DWORD>(bytes.size())) && hash.FinishDigest(digest));
    Sha256Digest result;
    std::copy(digest, digest + 32, result.begin());
    return result;
}

TEST(Signing, EverySignatureOfThisRunVerifies)
{
    std::istringstream signers(ReadWholeFile(WorkPath("signers.txt")));
    std::string folder;
    std::string publicHex;
    int folders = 0;
    while (signers >> folder >> publicHex) {
        ++folders;
        PublicKeyBytes key;
        ASSERT_TRUE(ReadHexBytes(publicHex, HexCase::LowerOnly, key.data(), key.size())) << folder;
        CSignatureVerifier verifier;
        ASSERT_TRUE(verifier.AddKey(key)) << folder;
        for (const char* name : {"data.bin", "Setup 2.0.exe", "empty.bin"}) {
            const std::string path = WorkPath(folder + "\\" + name);
            const std::string data = ReadWholeFile(path);
            const std::string signatureFile = ReadWholeFile(path + ".sig");
            const SignatureCheckResult result = verifier.Check(signatureFile, name, data.size(), Sha256Of(data));
            EXPECT_EQ(result.outcome, SignatureCheck::Valid) << folder << "\\" << name << ": " << result.problem;
            std::string altered = data + "x";
            EXPECT_EQ(verifier.Check(signatureFile, name, altered.size(), Sha256Of(altered)).outcome,
                      SignatureCheck::SizeDiffers)
                << folder << "\\" << name;
        }
    }
    EXPECT_EQ(folders, 5) << "signers.txt names the five folders of the run";
}

// The SID of the process's user.
std::vector<unsigned char> CurrentUserSid()
{
    HANDLE token = nullptr;
    EXPECT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    EXPECT_TRUE(::GetTokenInformation(token, TokenUser, buffer.data(), size, &size));
    ::CloseHandle(token);
    const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    const auto* bytes = static_cast<const unsigned char*>(sid);
    return std::vector<unsigned char>(bytes, bytes + ::GetLengthSid(sid));
}

// Who may do what with pack.exe's key file: only the user (and, as Wine reports every file,
// the system account) is granted anything; Everyone, Users and the like nothing.
TEST(Signing, PackExeKeyFileGrantsItsOwnerAloneAccess)
{
    const std::string path = WorkPath("pack-exe.key");
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(::GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                      &dacl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(dacl, nullptr) << "a file without an access list is open to everyone";
    std::vector<unsigned char> user = CurrentUserSid();
    std::vector<unsigned char> system(SECURITY_MAX_SID_SIZE);
    DWORD systemSize = static_cast<DWORD>(system.size());
    ASSERT_TRUE(::CreateWellKnownSid(WinLocalSystemSid, nullptr, system.data(), &systemSize));
    bool userHasAll = false;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACE_HEADER* header = nullptr;
        ASSERT_TRUE(::GetAce(dacl, i, reinterpret_cast<void**>(&header)));
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            continue;
        }
        auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
        const PSID sid = &ace->SidStart;
        const bool isUser = ::EqualSid(sid, user.data()) != 0;
        EXPECT_TRUE(isUser || ::EqualSid(sid, system.data())) << "entry " << i << " grants another account access";
        userHasAll = userHasAll || (isUser && (ace->Mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS);
    }
    EXPECT_TRUE(userHasAll);
    ::LocalFree(descriptor);
}

} // namespace

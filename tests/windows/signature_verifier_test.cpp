// The signature check the DLL links (CSignatureVerifier, on the system's CNG) against the
// signed fixtures of every signer (tests/signing: the Linux pack tool, pack.exe and the
// openssl command), and the distinct answer of each check that fails.
#include "hex_text.h"
#include "scratch_folder.h"
#include "sha256.h"
#include "signature_verifier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string FixturePath(const std::string& relative)
{
    std::string path = "Z:" + std::string(IH_SIGNING_FIXTURES) + "/" + relative;
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return path;
}

PublicKeyBytes PublicKeyFromHex(const std::string& hex)
{
    PublicKeyBytes key{};
    EXPECT_TRUE(ReadHexBytes(hex, HexCase::LowerOnly, key.data(), key.size())) << hex;
    return key;
}

// The public key of a key file: the line "public HEX".
PublicKeyBytes PublicKeyOfKeyFile(const std::string& relative)
{
    const std::string text = ReadWholeFile(FixturePath(relative));
    const std::size_t line = text.find("\npublic ");
    EXPECT_NE(line, std::string::npos) << relative;
    return PublicKeyFromHex(line == std::string::npos ? std::string() : text.substr(line + 8, 128));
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

struct Signer {
    const char* folder;
    PublicKeyBytes key;
};

std::vector<Signer> Signers()
{
    return {{"linux-pack", PublicKeyOfKeyFile("linux-pack.key")},
            {"pack-exe", PublicKeyOfKeyFile("pack-exe.key")},
            {"openssl", PublicKeyFromHex(ReadWholeFile(FixturePath("openssl/public.hex")).substr(0, 128))}};
}

std::string SignatureOf(const Signer& signer)
{
    return ReadWholeFile(FixturePath(std::string(signer.folder) + "/release.txt.sig"));
}

TEST(SignatureVerifier, AcceptsTheFileOfEverySigner)
{
    const std::string release = ReadWholeFile(FixturePath("release.txt"));
    ASSERT_FALSE(release.empty());
    for (const Signer& signer : Signers()) {
        CSignatureVerifier verifier;
        ASSERT_TRUE(verifier.AddKey(signer.key)) << signer.folder;
        const SignatureCheckResult result =
            verifier.Check(SignatureOf(signer), "release.txt", release.size(), Sha256Of(release));
        EXPECT_EQ(result.outcome, SignatureCheck::Valid) << signer.folder << ": " << result.problem;
        // Each signer made the key id on its own (the openssl one with the openssl command).
        KeyId id;
        ASSERT_TRUE(KeyIdOf(signer.key, id));
        EXPECT_NE(SignatureOf(signer).find("\nkey " + LowerHexText(id.data(), id.size()) + "\n"), std::string::npos)
            << signer.folder;
    }
}

// The fixture of the Linux pack tool with one line's value replaced.
std::string WithLine(const std::string& file, const std::string& name, const std::string& value)
{
    const std::size_t start = file.find("\n" + name + " ") + name.size() + 2;
    const std::size_t end = file.find('\n', start);
    return file.substr(0, start) + value + file.substr(end);
}

TEST(SignatureVerifier, SaysWhichCheckFailed)
{
    const std::vector<Signer> signers = Signers();
    const Signer& linux = signers[0];
    const Signer& packExe = signers[1];
    const std::string release = ReadWholeFile(FixturePath("release.txt"));
    const std::string sig = SignatureOf(linux);
    Sha256Digest otherDigest = Sha256Of(release);
    otherDigest[0] ^= 0x80;
    KeyId packExeId;
    ASSERT_TRUE(KeyIdOf(packExe.key, packExeId));
    const std::string lastDigit = sig.substr(sig.size() - 2, 1) == "0" ? "1" : "0";
    struct Case {
        const char* label;
        std::vector<PublicKeyBytes> keys;
        std::string signatureFile;
        std::string name;
        std::uint64_t size;
        Sha256Digest sha256;
        SignatureCheck outcome;
    };
    const Case cases[] = {
        {"the signed file", {linux.key}, sig, "release.txt", release.size(), Sha256Of(release), SignatureCheck::Valid},
        {"a key rolled over: the old and the new", {packExe.key, linux.key}, sig, "release.txt", release.size(),
         Sha256Of(release), SignatureCheck::Valid},
        {"no key", {}, sig, "release.txt", release.size(), Sha256Of(release), SignatureCheck::UnknownKey},
        {"a key not given", {packExe.key}, sig, "release.txt", release.size(), Sha256Of(release),
         SignatureCheck::UnknownKey},
        {"another name", {linux.key}, sig, "Release.txt", release.size(), Sha256Of(release),
         SignatureCheck::NameDiffers},
        {"another size", {linux.key}, sig, "release.txt", release.size() - 1, Sha256Of(release),
         SignatureCheck::SizeDiffers},
        {"other bytes", {linux.key}, sig, "release.txt", release.size(), otherDigest, SignatureCheck::HashDiffers},
        {"the size line changed, and the file to match", {linux.key}, WithLine(sig, "size", "368"), "release.txt", 368,
         Sha256Of(release), SignatureCheck::WrongSignature},
        {"the name line changed", {linux.key}, WithLine(sig, "file", "other.txt"), "other.txt", release.size(),
         Sha256Of(release), SignatureCheck::WrongSignature},
        {"one digit of the signature", {linux.key}, sig.substr(0, sig.size() - 2) + lastDigit + "\n", "release.txt",
         release.size(), Sha256Of(release), SignatureCheck::WrongSignature},
        {"another allowed key's id", {linux.key, packExe.key},
         WithLine(sig, "key", LowerHexText(packExeId.data(), packExeId.size())), "release.txt", release.size(),
         Sha256Of(release), SignatureCheck::WrongSignature},
        {"cut short", {linux.key}, sig.substr(0, sig.size() / 2), "release.txt", release.size(), Sha256Of(release),
         SignatureCheck::Malformed},
        {"not a signature file", {linux.key}, release, "release.txt", release.size(), Sha256Of(release),
         SignatureCheck::Malformed},
    };
    for (const Case& c : cases) {
        CSignatureVerifier verifier;
        for (const PublicKeyBytes& key : c.keys) {
            ASSERT_TRUE(verifier.AddKey(key)) << c.label;
        }
        const SignatureCheckResult result = verifier.Check(c.signatureFile, c.name, c.size, c.sha256);
        EXPECT_EQ(result.outcome, c.outcome) << c.label << ": " << result.problem;
        if (c.outcome == SignatureCheck::Malformed) {
            EXPECT_FALSE(result.problem.empty()) << c.label;
        } else {
            EXPECT_FALSE(result.signedFacts.fileName.empty()) << c.label << ": what the file says is given";
        }
    }
}

TEST(SignatureVerifier, NoSingleByteChangeOfASignatureFileIsAccepted)
{
    const std::vector<Signer> signers = Signers();
    const std::string release = ReadWholeFile(FixturePath("release.txt"));
    CSignatureVerifier verifier;
    for (const Signer& signer : signers) {
        ASSERT_TRUE(verifier.AddKey(signer.key));
    }
    const std::string sig = SignatureOf(signers[0]);
    ASSERT_EQ(verifier.Check(sig, "release.txt", release.size(), Sha256Of(release)).outcome, SignatureCheck::Valid);
    int accepted = 0;
    for (std::size_t i = 0; i < sig.size(); ++i) {
        for (const int change : {0x01, 0x20, 0x80}) {
            std::string altered = sig;
            altered[i] = static_cast<char>(altered[i] ^ change);
            if (verifier.Check(altered, "release.txt", release.size(), Sha256Of(release)).outcome ==
                SignatureCheck::Valid) {
                ++accepted;
                ADD_FAILURE() << "accepted with byte " << i << " changed by " << static_cast<int>(change);
            }
        }
    }
    EXPECT_EQ(accepted, 0);
}

} // namespace

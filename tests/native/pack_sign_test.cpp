// `pack keygen` and `pack sign`, run in-process: the key file and its mode, the signature
// files and their verification with the system's ECDSA, what is refused; and the fixtures
// of every signer (tests/signing), which must keep verifying.
#include "hex_text.h"
#include "key_file.h"
#include "pack_tool.h"
#include "signature_file.h"
#include "signing_system.h"
#include "unpack_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using namespace unpack_test;

const fs::path kFixtures = IH_SIGNING_FIXTURES;

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

ToolRun RunTool(const std::vector<std::string>& args)
{
    CLineCapture out;
    CLineCapture err;
    ToolRun run;
    run.exitCode = RunPackTool(args, out.stream(), err.stream(), false);
    run.out = out.Text();
    run.err = err.Text();
    return run;
}

Sha256Digest Sha256Of(const std::string& bytes)
{
    CSha256Stream hash;
    Sha256Digest digest{};
    EXPECT_TRUE(hash.Add(bytes.data(), bytes.size()) && hash.Finish(digest));
    return digest;
}

KeyId KeyIdOf(const PublicKeyBytes& key)
{
    const Sha256Digest digest = Sha256Of(std::string(key.begin(), key.end()));
    KeyId id;
    std::copy(digest.begin(), digest.begin() + 8, id.begin());
    return id;
}

SigningKey ReadKey(const fs::path& path)
{
    SigningKey key;
    std::string problem;
    EXPECT_TRUE(ParseKeyFile(ReadFile(path), key, problem)) << path << ": " << problem;
    return key;
}

std::string RandomBytes(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() & 0xff);
    }
    return bytes;
}

// The signature file at `sigPath` is valid by `publicKey` for `data` published as `name`.
void ExpectSignedBy(const fs::path& sigPath, const std::string& data, const std::string& name,
                    const PublicKeyBytes& publicKey)
{
    SCOPED_TRACE(sigPath.string());
    const SignatureFile file = ParseSignatureFile(ReadFile(sigPath), {KeyIdOf(publicKey)});
    ASSERT_EQ(file.status, SignatureFileStatus::Valid) << file.problem;
    EXPECT_EQ(file.facts.fileName, name);
    EXPECT_EQ(file.facts.size, data.size());
    EXPECT_EQ(file.facts.sha256, Sha256Of(data));
    EXPECT_TRUE(VerifyDigest(publicKey, Sha256Of(file.signedText), file.signature));
    SignatureBytes altered = file.signature;
    altered[10] ^= 0x01;
    EXPECT_FALSE(VerifyDigest(publicKey, Sha256Of(file.signedText), altered));
}

class PackSignTest : public testing::Test {
protected:
    fs::path Path(const std::string& name) const { return m_scratch.path() / name; }
    std::string KeyPath() const { return Path("release.key").string(); }

    PublicKeyBytes MakeKey()
    {
        const ToolRun run = RunTool({"keygen", KeyPath()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return ReadKey(KeyPath()).publicKey;
    }

    CScratchDir m_scratch;
};

TEST_F(PackSignTest, KeygenWritesAKeyOnlyItsOwnerCanReadAndPrintsItsPublicKey)
{
    // Even a process that lets everyone read what it creates makes a key file of mode 0600.
    const mode_t previous = ::umask(0);
    const ToolRun run = RunTool({"keygen", KeyPath()});
    ::umask(previous);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    struct stat status = {};
    ASSERT_EQ(::stat(KeyPath().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    const SigningKey key = ReadKey(KeyPath());
    EXPECT_EQ(run.out, LowerHexText(key.publicKey.data(), key.publicKey.size()) + "\n");
    EXPECT_EQ(ReadFile(KeyPath()), KeyFileText(key)) << "the key file is the format's three lines";
}

TEST_F(PackSignTest, KeygenNeverReplacesAFileAndMakesANewKeyEachTime)
{
    WriteFile(KeyPath(), "the only copy of a key\n");
    fs::create_symlink(Path("planted-target"), Path("link.key"));
    for (const std::string& path : {KeyPath(), Path("link.key").string()}) {
        const ToolRun run = RunTool({"keygen", path});
        EXPECT_EQ(run.exitCode, 1) << path;
        EXPECT_EQ(run.out, "") << path;
        EXPECT_EQ(run.err, "pack: " + path + ": exists already; a key file is never overwritten\n");
    }
    EXPECT_EQ(ReadFile(KeyPath()), "the only copy of a key\n");
    EXPECT_FALSE(fs::exists(Path("planted-target"))) << "nothing is written through a link";

    const ToolRun first = RunTool({"keygen", Path("a.key").string()});
    const ToolRun second = RunTool({"keygen", Path("b.key").string()});
    ASSERT_EQ(first.exitCode, 0);
    ASSERT_EQ(second.exitCode, 0);
    EXPECT_NE(first.out, second.out);
    EXPECT_NE(ReadKey(Path("a.key")).privateScalar, ReadKey(Path("b.key")).privateScalar);
}

TEST_F(PackSignTest, SignWritesASignatureFileBesideEachFileThatVerifies)
{
    const PublicKeyBytes publicKey = MakeKey();
    struct Case {
        std::string path; // below the scratch folder
        std::string name; // as signed
        std::string data;
    };
    const std::vector<Case> cases = {
        {"setup.exe", "setup.exe", RandomBytes(1 << 20, 1)},
        {"release/My Setup 1.0.exe", "My Setup 1.0.exe", RandomBytes(5000, 2)},
        {"empty.bin", "empty.bin", ""},
        {"\xC3\xBC" "ber.txt", "\xC3\xBC" "ber.txt", "text\n"},
    };
    std::vector<std::string> args = {"sign", "--key", KeyPath()};
    std::string expectedOut;
    const std::string keyId = LowerHexText(KeyIdOf(publicKey).data(), 8);
    for (const Case& c : cases) {
        fs::create_directories(Path(c.path).parent_path());
        WriteFile(Path(c.path), c.data);
        args.push_back(Path(c.path).string());
        expectedOut += Path(c.path).string() + ".sig: " + std::to_string(c.data.size()) + " bytes, key " + keyId + "\n";
    }
    const ToolRun run = RunTool(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, expectedOut);
    for (const Case& c : cases) {
        ExpectSignedBy(Path(c.path + ".sig"), c.data, c.name, publicKey);
    }
}

TEST_F(PackSignTest, SignReplacesAnEarlierSignatureAndTakesAnotherName)
{
    const PublicKeyBytes publicKey = MakeKey();
    WriteFile(Path("build-1234.exe"), "first build");
    ASSERT_EQ(RunTool({"sign", "--key", KeyPath(), Path("build-1234.exe").string()}).exitCode, 0);
    WriteFile(Path("build-1234.exe"), "second build, longer");
    const ToolRun renamed = RunTool({"sign", "--key", KeyPath(), "--name", "Setup.exe", Path("build-1234.exe").string()});
    ASSERT_EQ(renamed.exitCode, 0) << renamed.err;
    ExpectSignedBy(Path("build-1234.exe.sig"), "second build, longer", "Setup.exe", publicKey);
    EXPECT_FALSE(fs::exists(Path("build-1234.exe.sig.part")));
}

TEST_F(PackSignTest, SignRefusesFilesAndNamesAndGoesOnWithTheOthers)
{
    MakeKey();
    WriteFile(Path("good.bin"), "good");
    fs::create_directories(Path("folder"));
    WriteFile(Path("line\nbreak.bin"), "x");
    WriteFile(Path("caf\xE9.bin"), "x"); // Latin-1, no UTF-8
    const ToolRun run = RunTool({"sign", "--key", KeyPath(), Path("missing.bin").string(), Path("folder").string(),
                                 Path("good.bin").string(), Path("line\nbreak.bin").string(),
                                 Path("caf\xE9.bin").string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "pack: " + Path("missing.bin").string() + ": no such file\n" + "pack: " +
                           Path("folder").string() + ": refused: a directory (name its files)\n" + "pack: " +
                           Path("line\nbreak.bin").string() + ": refused: the published name holds a control character\n" +
                           "pack: " + Path("caf\xE9.bin").string() +
                           ": refused: the published name is not text of the file names' encoding\n");
    EXPECT_TRUE(fs::exists(Path("good.bin.sig")));
    for (const char* refused : {"missing.bin.sig", "folder.sig", "line\nbreak.bin.sig", "caf\xE9.bin.sig"}) {
        EXPECT_FALSE(fs::exists(Path(refused))) << refused;
    }
}

TEST_F(PackSignTest, SignRefusesKeyFilesThatAreNoWholeKeyPair)
{
    WriteFile(Path("file.bin"), "data");
    const PublicKeyBytes otherKey = (RunTool({"keygen", Path("other.key").string()}), ReadKey(Path("other.key")).publicKey);
    MakeKey();
    SigningKey mismatched = ReadKey(KeyPath());
    mismatched.publicKey = otherKey;
    WriteFile(Path("mismatched.key"), KeyFileText(mismatched));
    WriteFile(Path("garbage.key"), "not a key\n");
    struct Case {
        std::string keyPath;
        std::string err;
    };
    const Case cases[] = {
        {Path("missing.key").string(), ": cannot read the key file\n"},
        {Path("garbage.key").string(), ": not a key file: not a key file of format installhelper-private-key-1\n"},
        {Path("mismatched.key").string(), ": the private and the public key in it do not belong together\n"},
        {Path("file.bin.sig").string(), ": cannot read the key file\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool({"sign", "--key", c.keyPath, Path("file.bin").string()});
        EXPECT_EQ(run.exitCode, 1) << c.keyPath;
        EXPECT_EQ(run.err, "pack: " + c.keyPath + c.err);
        EXPECT_FALSE(fs::exists(Path("file.bin.sig"))) << c.keyPath;
    }
}

TEST_F(PackSignTest, CommandLinesThatAreWrong)
{
    struct Case {
        std::vector<std::string> args;
        const char* err;
    };
    const Case cases[] = {
        {{"keygen"}, "pack: keygen takes one key file\n"},
        {{"keygen", "a.key", "b.key"}, "pack: keygen takes one key file\n"},
        {{"sign", "file"}, "pack: sign needs --key KEYFILE\n"},
        {{"sign", "--key"}, "pack: --key needs a value\n"},
        {{"sign", "--key", "k"}, "pack: sign needs a file to sign\n"},
        {{"sign", "--key", "k", "--name", "", "f"}, "pack: --name needs a value\n"},
        {{"sign", "--key", "k", "--name", "n", "f", "g"}, "pack: --name names one file: give one FILE with it\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.err;
        EXPECT_EQ(run.err, std::string(c.err) + "(see pack --help)\n");
    }
    const ToolRun noFolder = RunTool({"keygen", Path("no/such/folder.key").string()});
    EXPECT_EQ(noFolder.exitCode, 1);
    EXPECT_EQ(noFolder.err, "pack: " + Path("no/such/folder.key").string() + ": No such file or directory\n");
}

TEST_F(PackSignTest, TheKeyFilesOfBothToolsSign)
{
    WriteFile(Path("file.bin"), RandomBytes(70000, 3));
    for (const char* keyName : {"linux-pack.key", "pack-exe.key"}) {
        const fs::path keyPath = kFixtures / keyName;
        const ToolRun run = RunTool({"sign", "--key", keyPath.string(), Path("file.bin").string()});
        ASSERT_EQ(run.exitCode, 0) << keyName << ": " << run.err;
        ExpectSignedBy(Path("file.bin.sig"), RandomBytes(70000, 3), "file.bin", ReadKey(keyPath).publicKey);
    }
}

TEST(SigningFixtures, EverySignersFileStillVerifies)
{
    PublicKeyBytes openssl;
    const std::string opensslHex = ReadFile(kFixtures / "openssl" / "public.hex");
    ASSERT_TRUE(ReadHexBytes(opensslHex.substr(0, 128), HexCase::LowerOnly, openssl.data(), openssl.size()));
    const std::string release = ReadFile(kFixtures / "release.txt");
    ExpectSignedBy(kFixtures / "linux-pack" / "release.txt.sig", release, "release.txt",
                   ReadKey(kFixtures / "linux-pack.key").publicKey);
    ExpectSignedBy(kFixtures / "pack-exe" / "release.txt.sig", release, "release.txt",
                   ReadKey(kFixtures / "pack-exe.key").publicKey);
    ExpectSignedBy(kFixtures / "openssl" / "release.txt.sig", release, "release.txt", openssl);
}

} // namespace

#include "sign_commands.h"

#include "file_facts.h"
#include "hex_text.h"
#include "key_file.h"
#include "pack_tool.h"
#include "signature_file.h"
#include "signing_system.h"
#include "text_codec.h"
#include "utf_text.h"

#include <cinttypes>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using CStdioFile = std::unique_ptr<std::FILE, FileCloser>;

int Usage(std::FILE* err, const char* problem)
{
    std::fprintf(err, "pack: %s\n(see pack --help)\n", problem);
    return kPackToolUsage;
}

bool Sha256OfText(const std::string& text, Sha256Digest& digest)
{
    CSha256Stream hash;
    return hash.Add(text.data(), text.size()) && hash.Finish(digest);
}

// Whether the scalar and the point belong together: one signature made and verified. A
// key file damaged or put together from two keys would otherwise sign what nothing verifies.
bool KeyPairHolds(const SigningKey& key)
{
    Sha256Digest digest;
    SignatureBytes signature;
    return Sha256OfText("installhelper key check", digest) && SignDigest(key, digest, signature) &&
           VerifyDigest(key.publicKey, digest, signature);
}

bool KeyIdOfKey(const PublicKeyBytes& publicKey, KeyId& id)
{
    Sha256Digest digest;
    if (!Sha256OfText(std::string(publicKey.begin(), publicKey.end()), digest)) {
        return false;
    }
    std::copy(digest.begin(), digest.begin() + static_cast<std::ptrdiff_t>(id.size()), id.begin());
    return true;
}

// The whole of a small file; false when it cannot be read or is larger than `limit`.
bool ReadSmallFile(const std::string& path, std::size_t limit, std::string& text)
{
    CStdioFile file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return false;
    }
    text.resize(limit + 1);
    const std::size_t count = std::fread(text.data(), 1, text.size(), file.get());
    text.resize(count);
    return std::ferror(file.get()) == 0 && count <= limit;
}

bool LoadKey(const std::string& path, SigningKey& key, std::FILE* err)
{
    std::string text;
    std::string problem;
    if (ReadFileFacts(path).kind != FileKind::Regular || !ReadSmallFile(path, kKeyFileMaxBytes, text)) {
        std::fprintf(err, "pack: %s: cannot read the key file\n", path.c_str());
        return false;
    }
    if (!ParseKeyFile(text, key, problem)) {
        std::fprintf(err, "pack: %s: not a key file: %s\n", path.c_str(), problem.c_str());
        return false;
    }
    if (!KeyPairHolds(key)) {
        std::fprintf(err, "pack: %s: the private and the public key in it do not belong together\n", path.c_str());
        return false;
    }
    return true;
}

// `text`, in the file names' encoding (on Windows the ANSI code page), as UTF-8; false when
// it is no text of that encoding.
bool FileNameAsUtf8(const std::string& text, std::string& utf8)
{
    std::u32string characters;
    if (!DecodeSystemText(SystemText::FileNames, text, characters)) {
        return false;
    }
    utf8.clear();
    for (const char32_t c : characters) {
        AppendUtf8Char(c, utf8);
    }
    return true;
}

// The published name of a file: --name as given, or the path's last component.
bool PublishedName(const std::string& path, const std::string& givenName, std::string& name)
{
    if (!givenName.empty()) {
        return FileNameAsUtf8(givenName, name);
    }
    const std::size_t separator = path.find_last_of(PreferredSeparator() == '\\' ? "/\\" : "/");
    return FileNameAsUtf8(path.substr(separator == std::string::npos ? 0 : separator + 1), name);
}

// The size and SHA-256 of a file, read to its end.
bool DigestFile(const std::string& path, SignedFacts& facts)
{
    CStdioFile file(std::fopen(path.c_str(), "rb"));
    CSha256Stream hash;
    std::vector<char> block(65536);
    facts.size = 0;
    while (file) {
        const std::size_t count = std::fread(block.data(), 1, block.size(), file.get());
        if (count == 0) {
            break;
        }
        facts.size += count;
        if (!hash.Add(block.data(), count)) {
            return false;
        }
    }
    return file && std::ferror(file.get()) == 0 && hash.Finish(facts.sha256);
}

// FILE.sig written whole beside FILE.sig.part, then moved over an earlier one.
bool WriteSignatureFile(const std::string& path, const std::string& text)
{
    const std::string part = path + ".part";
    CStdioFile file(std::fopen(part.c_str(), "wb"));
    bool written = file && std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    written = file && std::fclose(file.release()) == 0 && written;
    if (!written || !ReplaceFileWith(part, path)) {
        std::remove(part.c_str());
        return false;
    }
    return true;
}

struct SignRequest {
    std::string keyPath;
    std::string name; // --name NAME, in the file names' encoding; empty for the file's own
    std::vector<std::string> files;
};

// Signs one file; false, with the message written, when it is refused or fails.
bool SignOneFile(const std::string& path, const SignRequest& request, const SigningKey& key, const KeyId& keyId,
                 std::FILE* out, std::FILE* err)
{
    const FileKind kind = ReadFileFacts(path).kind;
    if (kind != FileKind::Regular) {
        std::fprintf(err, "pack: %s: %s\n", path.c_str(),
                     kind == FileKind::Missing     ? "no such file"
                     : kind == FileKind::Directory ? "refused: a directory (name its files)"
                                                   : "refused: not a regular file");
        return false;
    }
    SignedFacts facts;
    facts.keyId = keyId;
    const char* problem = PublishedName(path, request.name, facts.fileName)
                              ? PublishedNameProblem(facts.fileName)
                              : "the published name is not text of the file names' encoding";
    if (problem != nullptr) {
        std::fprintf(err, "pack: %s: refused: %s\n", path.c_str(), problem);
        return false;
    }
    Sha256Digest digest;
    SignatureBytes signature;
    if (!DigestFile(path, facts)) {
        std::fprintf(err, "pack: %s: cannot read\n", path.c_str());
        return false;
    }
    // Verified before it is written: a signature that does not verify is never published.
    if (!Sha256OfText(CanonicalSignedText(facts), digest) || !SignDigest(key, digest, signature) ||
        !VerifyDigest(key.publicKey, digest, signature)) {
        std::fprintf(err, "pack: %s: the system could not sign\n", path.c_str());
        return false;
    }
    const std::string sigPath = path + ".sig";
    if (!WriteSignatureFile(sigPath, SignatureFileText(facts, signature))) {
        std::fprintf(err, "pack: %s: cannot write\n", sigPath.c_str());
        return false;
    }
    std::fprintf(out, "%s: %" PRIu64 " bytes, key %s\n", sigPath.c_str(), facts.size,
                 LowerHexText(keyId.data(), keyId.size()).c_str());
    return true;
}

// The words after "sign"; answers kPackToolOk or the exit code of a usage error.
int ReadSignRequest(const std::vector<std::string>& args, SignRequest& request, std::FILE* err)
{
    std::size_t next = 1;
    while (next < args.size() && (args[next] == "--key" || args[next] == "--name")) {
        if (next + 1 >= args.size() || args[next + 1].empty()) {
            return Usage(err, (args[next] + " needs a value").c_str());
        }
        (args[next] == "--key" ? request.keyPath : request.name) = args[next + 1];
        next += 2;
    }
    request.files.assign(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
    if (request.keyPath.empty()) {
        return Usage(err, "sign needs --key KEYFILE");
    }
    if (request.files.empty()) {
        return Usage(err, "sign needs a file to sign");
    }
    if (!request.name.empty() && request.files.size() != 1) {
        return Usage(err, "--name names one file: give one FILE with it");
    }
    return kPackToolOk;
}

} // namespace

int RunKeygen(const std::vector<std::string>& args, std::FILE* out, std::FILE* err)
{
    if (args.size() != 2) {
        return Usage(err, "keygen takes one key file");
    }
    const std::string& path = args[1];
    SigningKey key;
    std::string problem;
    if (!GenerateSigningKey(key) || !KeyPairHolds(key)) {
        std::fprintf(err, "pack: the system could not make a key pair\n");
        return kPackToolFailed;
    }
    if (!WriteOwnerOnlyFile(path, KeyFileText(key), problem)) {
        std::fprintf(err, "pack: %s: %s\n", path.c_str(), problem.c_str());
        return kPackToolFailed;
    }
    std::fprintf(out, "%s\n", LowerHexText(key.publicKey.data(), key.publicKey.size()).c_str());
    return kPackToolOk;
}

int RunSign(const std::vector<std::string>& args, std::FILE* out, std::FILE* err)
{
    SignRequest request;
    const int refused = ReadSignRequest(args, request, err);
    if (refused != kPackToolOk) {
        return refused;
    }
    SigningKey key;
    KeyId keyId;
    if (!LoadKey(request.keyPath, key, err)) {
        return kPackToolFailed;
    }
    if (!KeyIdOfKey(key.publicKey, keyId)) {
        std::fprintf(err, "pack: the system could not hash\n");
        return kPackToolFailed;
    }
    int failures = 0;
    for (const std::string& path : request.files) {
        failures += SignOneFile(path, request, key, keyId, out, err) ? 0 : 1;
    }
    return failures == 0 ? kPackToolOk : kPackToolFailed;
}

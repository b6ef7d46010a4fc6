// ECDSA P-256 and SHA-256 of signing_system.h through the system's CNG (bcrypt.dll): keys
// pass as the system's ECC key blobs (a header, then X, Y and, for a private key, d: the
// key file's own byte order), signatures are r || s as the signature files have them.
#include "signing_system.h"

#include "ecdsa_p256.h"
#include "sha256.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstring>

namespace {

bool Succeeded(NTSTATUS status)
{
    return status >= 0;
}

// The provider and one key of it, closed together.
class CEcdsaKey {
public:
    CEcdsaKey()
    {
        if (!Succeeded(::BCryptOpenAlgorithmProvider(&m_algorithm, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0))) {
            m_algorithm = nullptr;
        }
    }
    ~CEcdsaKey()
    {
        if (m_key != nullptr) {
            ::BCryptDestroyKey(m_key);
        }
        if (m_algorithm != nullptr) {
            ::BCryptCloseAlgorithmProvider(m_algorithm, 0);
        }
    }
    CEcdsaKey(const CEcdsaKey&) = delete;
    CEcdsaKey& operator=(const CEcdsaKey&) = delete;

    bool Generate()
    {
        return m_algorithm != nullptr && Succeeded(::BCryptGenerateKeyPair(m_algorithm, &m_key, 256, 0)) &&
               Succeeded(::BCryptFinalizeKeyPair(m_key, 0));
    }
    bool ImportPrivate(PUCHAR blob, ULONG size)
    {
        return m_algorithm != nullptr &&
               Succeeded(::BCryptImportKeyPair(m_algorithm, nullptr, BCRYPT_ECCPRIVATE_BLOB, &m_key, blob, size, 0));
    }
    BCRYPT_KEY_HANDLE get() const { return m_key; }

private:
    BCRYPT_ALG_HANDLE m_algorithm = nullptr;
    BCRYPT_KEY_HANDLE m_key = nullptr;
};

// A private key blob: the header, X, Y, d. Cleared when it goes.
struct CPrivateBlob {
    ~CPrivateBlob() { ::SecureZeroMemory(bytes, sizeof bytes); }
    unsigned char bytes[sizeof(BCRYPT_ECCKEY_BLOB) + 96];
};

} // namespace

bool GenerateSigningKey(SigningKey& key)
{
    CEcdsaKey generated;
    CPrivateBlob blob;
    ULONG size = 0;
    if (!generated.Generate() || !Succeeded(::BCryptExportKey(generated.get(), nullptr, BCRYPT_ECCPRIVATE_BLOB,
                                                              blob.bytes, sizeof blob.bytes, &size, 0)) ||
        size != sizeof blob.bytes) {
        return false;
    }
    BCRYPT_ECCKEY_BLOB header;
    std::memcpy(&header, blob.bytes, sizeof header);
    if (header.dwMagic != BCRYPT_ECDSA_PRIVATE_P256_MAGIC || header.cbKey != 32) {
        return false;
    }
    std::memcpy(key.publicKey.data(), blob.bytes + sizeof header, 64);
    std::memcpy(key.privateScalar.data(), blob.bytes + sizeof header + 64, 32);
    return true;
}

bool SignDigest(const SigningKey& key, const Sha256Digest& digest, SignatureBytes& signature)
{
    CPrivateBlob blob;
    const BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PRIVATE_P256_MAGIC, 32};
    std::memcpy(blob.bytes, &header, sizeof header);
    std::memcpy(blob.bytes + sizeof header, key.publicKey.data(), 64);
    std::memcpy(blob.bytes + sizeof header + 64, key.privateScalar.data(), 32);
    CEcdsaKey pair;
    if (!pair.ImportPrivate(blob.bytes, sizeof blob.bytes)) {
        return false;
    }
    // The system only reads the digest, whatever its prototype says.
    ULONG size = 0;
    return Succeeded(::BCryptSignHash(pair.get(), nullptr, const_cast<PUCHAR>(digest.data()), digest.size(),
                                      signature.data(), signature.size(), &size, 0)) &&
           size == signature.size();
}

bool VerifyDigest(const PublicKeyBytes& publicKey, const Sha256Digest& digest, const SignatureBytes& signature)
{
    CEcdsaP256PublicKey key;
    return key.Import(publicKey.data()) && key.Verify(digest.data(), signature.data());
}

struct CSha256Stream::State {
    CSha256 hash;
    bool good = hash.Restart();
};

CSha256Stream::CSha256Stream() : m_state(std::make_unique<State>()) {}

CSha256Stream::~CSha256Stream() = default;

bool CSha256Stream::Add(const void* data, std::size_t size)
{
    m_state->good = m_state->good && m_state->hash.Add(data, static_cast<DWORD>(size));
    return m_state->good;
}

bool CSha256Stream::Finish(Sha256Digest& digest)
{
    unsigned char bytes[32];
    const bool finished = m_state->good && m_state->hash.FinishDigest(bytes);
    m_state->good = false;
    std::memcpy(digest.data(), bytes, sizeof bytes);
    return finished;
}

#include "ecdsa_p256.h"

#include <bcrypt.h>

#include <cstring>
#include <utility>

namespace {

bool Succeeded(NTSTATUS status)
{
    return status >= 0;
}

} // namespace

CEcdsaP256PublicKey::~CEcdsaP256PublicKey()
{
    Close();
}

void CEcdsaP256PublicKey::Close() noexcept
{
    if (m_key != nullptr) {
        ::BCryptDestroyKey(static_cast<BCRYPT_KEY_HANDLE>(m_key));
        m_key = nullptr;
    }
    if (m_algorithm != nullptr) {
        ::BCryptCloseAlgorithmProvider(static_cast<BCRYPT_ALG_HANDLE>(m_algorithm), 0);
        m_algorithm = nullptr;
    }
}

bool CEcdsaP256PublicKey::Import(const unsigned char* point) noexcept
{
    Close();
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!Succeeded(::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0))) {
        return false;
    }
    m_algorithm = algorithm;
    // The blob is the header and X, Y as the format has them.
    unsigned char blob[sizeof(BCRYPT_ECCKEY_BLOB) + kEcdsaP256PointSize];
    BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, kEcdsaP256PointSize / 2};
    std::memcpy(blob, &header, sizeof header);
    std::memcpy(blob + sizeof header, point, kEcdsaP256PointSize);
    BCRYPT_KEY_HANDLE key = nullptr;
    if (!Succeeded(::BCryptImportKeyPair(algorithm, nullptr, BCRYPT_ECCPUBLIC_BLOB, &key, blob, sizeof blob, 0))) {
        Close();
        return false;
    }
    m_key = key;
    return true;
}

bool CEcdsaP256PublicKey::Verify(const unsigned char* digest, const unsigned char* signature) const noexcept
{
    if (m_key == nullptr) {
        return false;
    }
    // The system only reads both buffers, whatever its prototype says.
    auto* hash = const_cast<PUCHAR>(digest);
    auto* rs = const_cast<PUCHAR>(signature);
    return ::BCryptVerifySignature(static_cast<BCRYPT_KEY_HANDLE>(m_key), nullptr, hash, kSha256DigestSize, rs,
                                   kEcdsaP256SignatureSize, 0) == 0;
}

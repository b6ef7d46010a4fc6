// An ECDSA P-256 public key and the check of a signature with it, by the system's own
// cryptography (CNG). The key is X then Y, 32 bytes each, big-endian; a signature is r then
// s, 32 bytes each, big-endian, over a SHA-256 digest. CNG has done this since Vista.
#ifndef INSTALLHELPER_ECDSA_P256_H
#define INSTALLHELPER_ECDSA_P256_H

#include <windows.h>

constexpr DWORD kEcdsaP256PointSize = 64;     // X || Y
constexpr DWORD kEcdsaP256SignatureSize = 64; // r || s
constexpr DWORD kSha256DigestSize = 32;

class CEcdsaP256PublicKey {
public:
    CEcdsaP256PublicKey() = default;
    ~CEcdsaP256PublicKey();
    CEcdsaP256PublicKey(const CEcdsaP256PublicKey&) = delete;
    CEcdsaP256PublicKey& operator=(const CEcdsaP256PublicKey&) = delete;

    // Takes the 64 bytes X || Y; false when the system has no ECDSA P-256 or refuses the
    // point (Windows refuses a point that is not on the curve; Wine 8 takes it, and then no
    // signature verifies with it).
    bool Import(const unsigned char* point) noexcept;
    bool IsImported() const { return m_key != nullptr; }

    // Whether `signature` (r || s) is a valid signature of `digest` (SHA-256) by this key.
    // False for a wrong signature and for every failure: nothing is valid unless the
    // system said so.
    bool Verify(const unsigned char* digest, const unsigned char* signature) const noexcept;

private:
    void Close() noexcept;

    void* m_algorithm = nullptr; // BCRYPT_ALG_HANDLE
    void* m_key = nullptr;       // BCRYPT_KEY_HANDLE
};

#endif

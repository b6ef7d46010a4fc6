#include "sha256.h"

#include <bcrypt.h>

namespace {

const DWORD kDigestSize = 32;

bool Succeeded(NTSTATUS status)
{
    return status >= 0;
}

} // namespace

CSha256::CSha256() noexcept
{
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (Succeeded(::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
        m_algorithm = algorithm;
    }
}

CSha256::~CSha256()
{
    Close();
    if (m_algorithm != nullptr) {
        ::BCryptCloseAlgorithmProvider(static_cast<BCRYPT_ALG_HANDLE>(m_algorithm), 0);
    }
}

void CSha256::Close() noexcept
{
    if (m_hash != nullptr) {
        ::BCryptDestroyHash(static_cast<BCRYPT_HASH_HANDLE>(m_hash));
        m_hash = nullptr;
    }
}

bool CSha256::Restart() noexcept
{
    Close();
    if (m_algorithm == nullptr) {
        return false;
    }
    // The system keeps the hash's state itself (no object buffer of ours).
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (!Succeeded(::BCryptCreateHash(static_cast<BCRYPT_ALG_HANDLE>(m_algorithm), &hash, nullptr, 0, nullptr, 0, 0))) {
        return false;
    }
    m_hash = hash;
    return true;
}

bool CSha256::Add(const void* data, DWORD length) noexcept
{
    if (m_hash == nullptr) {
        return false;
    }
    // The system only reads the bytes, whatever its prototype says.
    auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data));
    if (!Succeeded(::BCryptHashData(static_cast<BCRYPT_HASH_HANDLE>(m_hash), bytes, length, 0))) {
        Close();
        return false;
    }
    return true;
}

bool CSha256::FinishDigest(unsigned char (&digest)[32]) noexcept
{
    const bool finished =
        m_hash != nullptr &&
        Succeeded(::BCryptFinishHash(static_cast<BCRYPT_HASH_HANDLE>(m_hash), digest, kDigestSize, 0));
    Close();
    return finished;
}

// SHA-256 of a stream of bytes, computed by the system's own cryptography (CNG).
#ifndef INSTALLHELPER_SHA256_H
#define INSTALLHELPER_SHA256_H

#include <windows.h>

#include <string>

class CSha256 {
public:
    CSha256() noexcept;
    ~CSha256();
    CSha256(const CSha256&) = delete;
    CSha256& operator=(const CSha256&) = delete;

    // Starts over with no bytes; false when the system cannot hash.
    bool Restart() noexcept;
    // Adds bytes; false when the system failed (the digest is then worthless).
    bool Add(const void* data, DWORD length) noexcept;
    // The digest of every byte added since the start, as its 32 bytes; false on failure.
    // Ends the stream: Restart before adding more.
    bool FinishDigest(unsigned char (&digest)[32]) noexcept;

private:
    void Close() noexcept;

    void* m_algorithm = nullptr; // BCRYPT_ALG_HANDLE
    void* m_hash = nullptr;      // BCRYPT_HASH_HANDLE
};

#endif

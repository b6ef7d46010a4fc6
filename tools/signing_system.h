// What the signing commands ask of the system: ECDSA P-256 and SHA-256, and a file only its
// owner can read. OpenSSL's libcrypto on Linux (posix/openssl_signing.cpp,
// posix/owner_only_file.cpp), the system's own on Windows (win/cng_signing.cpp with CNG,
// win/owner_only_file.cpp): the tool carries no cryptography of its own.
#ifndef INSTALLHELPER_SIGNING_SYSTEM_H
#define INSTALLHELPER_SIGNING_SYSTEM_H

#include "key_file.h"
#include "signature_file.h"

#include <cstddef>
#include <memory>
#include <string>

// A new key pair from the system's random source; false when the system cannot make one.
bool GenerateSigningKey(SigningKey& key);

// The signature (r || s) of a SHA-256 digest; false when the system refuses the key.
bool SignDigest(const SigningKey& key, const Sha256Digest& digest, SignatureBytes& signature);

// Whether `signature` is a valid signature of `digest` by `publicKey`.
bool VerifyDigest(const PublicKeyBytes& publicKey, const Sha256Digest& digest, const SignatureBytes& signature);

// SHA-256 of a stream of bytes.
class CSha256Stream {
public:
    CSha256Stream();
    ~CSha256Stream();
    CSha256Stream(const CSha256Stream&) = delete;
    CSha256Stream& operator=(const CSha256Stream&) = delete;

    // False when the system failed; the digest is then worthless.
    bool Add(const void* data, std::size_t size);
    // The digest of every byte added; false on failure. Ends the stream.
    bool Finish(Sha256Digest& digest);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Writes `bytes` into a new file at `path` that only its owner may read and write: mode
// 0600 on Linux; on Windows an access list of one entry, the current user's, that inherits
// nothing from the folder. Never replaces a file: an existing one is an error. False with
// `problem` saying why; a file left half written is removed.
bool WriteOwnerOnlyFile(const std::string& path, const std::string& bytes, std::string& problem);

#endif
